// Built-in control classes: widgets whose input goes through their window procedures first.
//
// A control's Qt input events are queued as messages for the control (so filters, dialog
// navigation and subclass relays see them); when a message reaches the control's default
// handling, the event is handed back to the widget.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <memory>
#include <strings.h>

#include "platform/os_window_qt.h"

extern const os_control_kind os_control_button;
extern const os_control_kind os_control_edit;
extern const os_control_kind os_control_static;
extern const os_control_kind os_control_combobox;
extern const os_control_kind os_control_listbox;
extern const os_control_kind os_control_scrollbar;
extern const os_control_kind os_control_trackbar;

namespace {

// The kinds of control the program can create. Each entry names its class, makes its widget and
// gives the procedure that turns messages into widget calls.
const os_control_kind* const kinds[] = {
    &os_control_button,
    &os_control_edit,
    &os_control_static,
    &os_control_combobox,
    &os_control_listbox,
    &os_control_scrollbar,
    &os_control_trackbar,
};

// Events waiting to be handed back, oldest first, with the message each became. A key that makes a
// character is handed back with its character message (where a claimed character stops it);
// other keys with their key-down message.
struct Pending {
    os_hwnd window;
    uint32_t message;
    uint32_t character;
    std::unique_ptr<QEvent> event;
    QPointer<QObject> target;  // the widget it was meant for (the control or a widget inside it)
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

uint32_t character_of(const QKeyEvent* key)
{
    QString text = key->text();
    if (text.isEmpty() || key->type() != QEvent::KeyPress) return 0;
    uint32_t character = text.toUcs4().value(0);
    return character == 0x7F ? 0 : character;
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
            pending.push_back(Pending{window, message_of(event), character_of(key),
                                      std::unique_ptr<QEvent>(key->clone()), object});
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!os_input_mouse(window, widget, mouse)) return false;
            pending.push_back(Pending{window, message_of(event), 0, std::unique_ptr<QEvent>(mouse->clone()), object});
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

void os_control_attach_inner(os_hwnd window, QWidget* widget)
{
    (void)window;  // found again through the control's widget above it
    widget->installEventFilter(filter());
}

// Hands EVENT to the widget it was meant for (else the control's) without queueing it again.
static void deliver(os_hwnd window, QEvent* event, QObject* target = nullptr)
{
    os_window* record = os_window_record(window);
    if (!record || !record->client) return;
    os_input_set_replaying(true);
    QCoreApplication::sendEvent(target ? target : record->client.data(), event);
    os_input_set_replaying(false);
}

bool os_control_replay(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    (void)lparam;
    bool character_message = message == WM_CHAR || message == WM_SYSCHAR;
    while (!pending.empty() && !os_is_window(pending.front().window)) pending.pop_front();
    for (size_t i = 0; i < pending.size(); ++i) {
        const Pending& entry = pending[i];
        if (entry.window != window) continue;
        bool match = character_message ? entry.message == WM_KEYDOWN && entry.character != 0
                                       : same_family(entry.message, message);
        if (!match) continue;
        // The key of a character waits for its character message.
        if (!character_message && entry.message == WM_KEYDOWN && entry.character != 0) return false;
        std::unique_ptr<QEvent> event = std::move(pending[i].event);
        QPointer<QObject> target = pending[i].target;
        // Earlier events of this control never came back: something claimed their messages.
        std::deque<Pending> rest;
        for (size_t j = 0; j < pending.size(); ++j)
            if (j > i || pending[j].window != window) rest.push_back(std::move(pending[j]));
        pending.swap(rest);
        deliver(window, event.get(), target.data());
        return true;
    }
    if (character_message && wparam) {
        // A character the program sent itself: typed as if from the keyboard.
        uint32_t character = static_cast<uint32_t>(wparam);
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier,
                      QString::fromUcs4(reinterpret_cast<const char32_t*>(&character), 1));
        deliver(window, &key);
        return true;
    }
    return false;
}
