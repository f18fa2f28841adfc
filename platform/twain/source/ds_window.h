// A data source's window: closing it by its title bar or with Escape does what its Cancel
// button does (the source decides whether that cancels a scan or asks to close).
#pragma once
#include <QCloseEvent>
#include <QDialog>
#include <functional>

class DsWindow : public QDialog {
public:
    std::function<void()> on_cancel;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        if (on_cancel) on_cancel();
    }
    void reject() override
    {
        if (on_cancel) on_cancel();
    }
};
