// Built-in control classes: widgets whose input goes through their window procedures first.
//
// A control's Qt input events are queued as messages for the control (so filters, dialog
// navigation and subclass relays see them); when a message reaches the control's default
// handling, the event is handed back to the widget.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <deque>
#include <memory>
#include <strings.h>

#include "platform/os_window_qt.h"

namespace {

// The kinds of control the program can create. Each entry names its class, makes its widget and
// gives the procedure that turns messages into widget calls.
const os_control_kind* const kinds[] = {
    nullptr,
};

// Events waiting to be handed back, oldest first, with the message each became.
struct Pending {
    os_hwnd window;
    uint32_t message;
    std::unique_ptr<QEvent> event;
};
std::deque<Pending> pending;

uint32_t message_of(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: return WM_KEYDOWN;
    case QEvent::KeyRelease: return WM_KEYUP;
    case QEvent::MouseButtonPress: return WM_LBUTTONDOWN;
    case QEvent::MouseButtonRelease: return WM_LBUTTONUP;
    case QEvent::MouseButtonDblClick: return WM_LBUTTONDBLCLK;
    case QEvent::MouseMove: return WM_MOUSEMOVE;
    default: return 0;
    }
}

class ControlFilter : public QObject {
public:
    explicit ControlFilter(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (os_input_replaying()) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        os_hwnd window = widget ? os_window_of_widget(widget) : nullptr;
        if (!window) return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride: event->accept(); return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!os_input_key(window, key)) return false;
            pending.push_back(Pending{window, message_of(event), std::unique_ptr<QEvent>(key->clone())});
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!os_input_mouse(window, widget, mouse)) return false;
            pending.push_back(Pending{window, message_of(event), std::unique_ptr<QEvent>(mouse->clone())});
            return true;
        }
        case QEvent::FocusIn: os_focus_changed(window, nullptr); return false;
        case QEvent::FocusOut: os_focus_changed(nullptr, window); return false;
        default: return false;
        }
    }
};

ControlFilter* filter()
{
    static ControlFilter* instance = new ControlFilter(QCoreApplication::instance());
    return instance;
}

bool same_family(uint32_t queued, uint32_t message)
{
    auto family = [](uint32_t m) -> uint32_t {
        switch (m) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: return WM_KEYDOWN;
        case WM_KEYUP:
        case WM_SYSKEYUP: return WM_KEYUP;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: return WM_LBUTTONDOWN;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: return WM_LBUTTONUP;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: return WM_LBUTTONDBLCLK;
        default: return m;
        }
    };
    return family(queued) == family(message);
}

}  // namespace

const os_control_kind* os_control_kind_find(const char* class_name)
{
    if (!class_name) return nullptr;
    for (const os_control_kind* kind : kinds)
        if (kind && strcasecmp(kind->class_name, class_name) == 0) return kind;
    return nullptr;
}

void os_control_attach(os_hwnd window, QWidget* widget)
{
    widget->setProperty("os_window", QVariant::fromValue(reinterpret_cast<quintptr>(window)));
    widget->installEventFilter(filter());
}

bool os_control_replay(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    (void)wparam;
    (void)lparam;
    // Events of this control that were dropped on the way (a filter claimed them) are skipped.
    while (!pending.empty() && !os_is_window(pending.front().window)) pending.pop_front();
    for (size_t i = 0; i < pending.size(); ++i) {
        if (pending[i].window != window || !same_family(pending[i].message, message)) continue;
        std::unique_ptr<QEvent> event = std::move(pending[i].event);
        // Earlier events of this control never came back: something claimed their messages.
        std::deque<Pending> rest;
        for (size_t j = 0; j < pending.size(); ++j)
            if (j > i || pending[j].window != window) rest.push_back(std::move(pending[j]));
        pending.swap(rest);
        os_window* record = os_window_record(window);
        if (!record || !record->client) return false;
        os_input_set_replaying(true);
        QCoreApplication::sendEvent(record->client, event.get());
        os_input_set_replaying(false);
        return true;
    }
    return false;
}
