// The part both scanner dialogs share: the device list (the device used last at once, the others
// as discovery finds them), the device's options (the usual ones first, all others below, each
// showing the value the device actually took), the preview with the area to scan, the size the
// scan will have, its progress and what went wrong.
#pragma once
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/sane/core/scan_session.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QFormLayout;
class QVBoxLayout;
class QTimer;
class ScanPreview;

class ScanPanel : public QWidget {
public:
    // Control names start with PREFIX ("qx-scan" makes "qx-scan.device", "qx-scan.opt.mode", ...).
    explicit ScanPanel(const QString& prefix, QWidget* parent = nullptr);
    ~ScanPanel() override;

    ScanSession& session() { return *session_; }
    // Whether a device is open and nothing is under way, so that a scan can start.
    bool ready() const;
    // Scans (every page of the feeder with BATCH when the feeder is the source), showing progress;
    // PAGE gets each page, DONE the outcome (already shown in the status line).
    void scan(bool batch, std::function<void(ScanPage&&)> page, std::function<void(const ScanOutcome&)> done);
    // Cancels the scan under way (the status line says so at once).
    void cancel();
    // Shows TEXT in the status line (as an error when ERROR).
    void set_status(const QString& text, bool error = false);
    // Called whenever ready() may have changed.
    std::function<void()> on_state_changed;

private:
    void devices_changed();
    void open_device(const ScanDeviceInfo& device);
    void build_options();
    void refresh_values();
    void option_changed(const std::string& name, const std::string& value);
    void after_change();
    void show_estimate();
    void show_area();
    void start_preview();
    void busy(bool scanning);
    QWidget* make_editor(const ScanOption& option, QWidget* parent);
    void set_editor_value(QWidget* editor, const ScanOption& option);
    std::string structure() const;

    QString prefix_;
    std::unique_ptr<ScanSession> session_;
    QComboBox* devices_ = nullptr;
    QLabel* discovery_ = nullptr;
    QPushButton* rescan_ = nullptr;
    QFormLayout* main_form_ = nullptr;
    QWidget* main_box_ = nullptr;
    QVBoxLayout* more_layout_ = nullptr;
    QWidget* more_box_ = nullptr;
    ScanPreview* preview_ = nullptr;
    QPushButton* preview_button_ = nullptr;
    QLabel* estimate_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* ticker_ = nullptr;
    std::map<std::string, QWidget*> editors_;
    std::map<std::string, QWidget*> rows_;  // what hides with an option of More options
    std::string built_structure_;
    std::string opening_;      // the name of the device being opened
    bool updating_ = false;    // editors are being set from the device, not by the user
    bool scanning_ = false;
    bool cancelling_ = false;
    int listener_ = 0;
    int pending_sets_ = 0;
};
