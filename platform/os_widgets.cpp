// The Qt widgets of windows of registered classes: a frame placed on the screen or in the parent,
// and the client inside it that shows the backing image and takes the input.
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QWidget>

#include "platform/os_scrollbar_qt.h"
#include "platform/os_window_qt.h"

namespace {

// The live record of the window WIDGET belongs to (the widget keeps the window's handle).
os_window* owner_of(const QWidget* widget)
{
    QVariant value = widget->property("os_window");
    return value.isValid() ? os_window_record(reinterpret_cast<os_hwnd>(value.value<quintptr>())) : nullptr;
}

void keep_handle(QWidget* widget, const os_window* window)
{
    widget->setProperty("os_window", QVariant::fromValue(reinterpret_cast<quintptr>(window->handle)));
}

class Frame : public QWidget {
public:
    Frame(const os_window* window, QWidget* parent, bool top_level)
        : QWidget(parent, top_level ? Qt::Window : Qt::Widget)
    {
        keep_handle(this, window);
        if (top_level && (window->ex_style & WS_EX_TOOLWINDOW)) setWindowFlag(Qt::Tool, true);
        if (top_level && (window->style & WS_CAPTION) == WS_CAPTION) {
            // The title bar shows only the boxes the style asks for.
            Qt::WindowFlags flags = windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                                                      Qt::WindowSystemMenuHint);
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            if (window->style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (window->style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
            if (window->style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
            setWindowFlags(flags);
        }
        // A pop-up with no caption and no border of any kind has no frame at all.
        constexpr uint32_t any_frame = WS_CAPTION | WS_THICKFRAME | WS_DLGFRAME | WS_BORDER;
        if (top_level && (window->style & WS_POPUP) && !(window->style & any_frame))
            setWindowFlag(Qt::FramelessWindowHint, true);
        if (window->ex_style & WS_EX_TOPMOST) setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        os_window* window = owner_of(this);
        if (!window) return;
        os_window_layout(window);
        int kind = isMaximized() ? SIZE_MAXIMIZED : isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED;
        QSize client = window->client ? window->client->size() : size();
        os_send_message(window->handle, WM_SIZE, static_cast<os_wparam>(kind), os_make_lparam(client.width(), client.height()));
    }

    void moveEvent(QMoveEvent*) override
    {
        os_window* window = owner_of(this);
        if (!window || !window->client) return;
        // The client's origin: on the screen for a top-level window, in the parent for a child.
        QPoint origin = isWindow() ? window->client->mapToGlobal(QPoint(0, 0)) : pos();
        os_send_message(window->handle, WM_MOVE, 0, os_make_lparam(origin.x(), origin.y()));
    }

    void closeEvent(QCloseEvent* event) override
    {
        // Closing is the program's decision: the request goes through the queue.
        event->ignore();
        if (os_window* window = owner_of(this)) os_post_message(window->handle, WM_CLOSE, 0, 0);
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ActivationChange && isWindow()) {
            if (os_window* window = owner_of(this)) os_active_changed(window->handle, isActiveWindow());
        }
        QWidget::changeEvent(event);
    }
};

class Client : public QWidget {
public:
    Client(const os_window* window, QWidget* frame) : QWidget(frame)
    {
        keep_handle(this, window);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(QRect(QPoint(0, 0), frame->size()));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        os_window* window = owner_of(this);
        if (!window) return;
        QPainter painter(this);
        painter.drawImage(event->rect(), window->backing, event->rect());
    }

    void resizeEvent(QResizeEvent*) override
    {
        if (os_window* window = owner_of(this)) os_window_sync_backing(window);
    }

    bool event(QEvent* event) override
    {
        os_window* record = owner_of(this);
        if (!record) return QWidget::event(event);
        os_hwnd window = record->handle;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Every key reaches the window as a key message; nothing is taken as a shortcut.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: os_input_key(window, static_cast<QKeyEvent*>(event)); return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: os_input_mouse(window, this, static_cast<QMouseEvent*>(event)); return true;
        case QEvent::Wheel: os_input_wheel(window, static_cast<QWheelEvent*>(event)); return true;
        case QEvent::FocusIn: os_focus_changed(window, nullptr); return true;
        case QEvent::FocusOut: os_focus_changed(nullptr, window); return true;
        default: return QWidget::event(event);
        }
    }

    // Tab belongs to the program's own dialog navigation.
    bool focusNextPrevChild(bool) override { return false; }
};

}  // namespace

QWidget* os_widget_create_frame(const os_window* window, QWidget* parent, bool top_level)
{
    return new Frame(window, parent, top_level);
}

QWidget* os_widget_create_client(const os_window* window, QWidget* frame) { return new Client(window, frame); }

void os_widget_detach(QWidget* widget) { widget->setProperty("os_window", QVariant::fromValue(quintptr(0))); }
