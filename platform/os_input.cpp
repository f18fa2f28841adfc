// Turning Qt's keyboard and mouse events into queued messages.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "platform/os_internal.h"
#include "platform/os_window_qt.h"

namespace {

// While set, each os_input_ function posts nothing and returns false, so live input does not mix
// with replayed messages.
bool replaying = false;

// Folds Qt's modifier and button state into the OS_INPUT_ bits carried by key, mouse and wheel
// messages.
uint32_t input_state(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    uint32_t state = 0;
    if (modifiers & Qt::ShiftModifier) state |= OS_INPUT_SHIFT;
    if (modifiers & Qt::ControlModifier) state |= OS_INPUT_CONTROL;
    if (modifiers & Qt::AltModifier) state |= OS_INPUT_ALT;
    if (modifiers & Qt::MetaModifier) state |= OS_INPUT_WIN;
    if (buttons & Qt::LeftButton) state |= OS_INPUT_LBUTTON;
    if (buttons & Qt::RightButton) state |= OS_INPUT_RBUTTON;
    if (buttons & Qt::MiddleButton) state |= OS_INPUT_MBUTTON;
    return state;
}

os_wparam mouse_key_flags(uint32_t state)
{
    // Alt and Win have no MK_ flag and are dropped.
    os_wparam flags = 0;
    if (state & OS_INPUT_LBUTTON) flags |= MK_LBUTTON;
    if (state & OS_INPUT_RBUTTON) flags |= MK_RBUTTON;
    if (state & OS_INPUT_MBUTTON) flags |= MK_MBUTTON;
    if (state & OS_INPUT_SHIFT) flags |= MK_SHIFT;
    if (state & OS_INPUT_CONTROL) flags |= MK_CONTROL;
    return flags;
}

// The message for a button event: 0 for buttons the program does not hear.
uint32_t button_message(const QMouseEvent* event, bool double_clicks)
{
    // A button's down, up and double-click messages are taken as consecutive values: base, base +
    // 1 and base + 2. Other buttons give 0.
    int base;
    switch (event->button()) {
    case Qt::LeftButton: base = WM_LBUTTONDOWN; break;
    case Qt::RightButton: base = WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: base = WM_MBUTTONDOWN; break;
    default: return 0;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: return static_cast<uint32_t>(base);
    case QEvent::MouseButtonRelease: return static_cast<uint32_t>(base + 1);
    // Without the double-click class style the second press is just a press.
    case QEvent::MouseButtonDblClick: return static_cast<uint32_t>(double_clicks ? base + 2 : base);
    default: return 0;
    }
}

}  // namespace

bool os_input_replaying() { return replaying; }

void os_input_set_replaying(bool value) { replaying = value; }

bool os_input_key(os_hwnd window, const QKeyEvent* event)
{
    if (replaying) return false;
    bool down = event->type() == QEvent::KeyPress;
    QString text = event->text();
    // The first code point of the event's text, or 0 when it has none.
    uint32_t character = text.isEmpty() ? 0 : text.toUcs4().value(0);
    int key = os_virtual_key_from_qt(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0, character);
    if (key == VK_DELETE && character == 0x7F) character = 0;  // Delete makes no character here
    // A key with neither a virtual key nor a character is not posted, and false leaves it to Qt.
    if (key == 0 && character == 0) return false;
    uint32_t state = input_state(event->modifiers(), QGuiApplication::mouseButtons());
    // Alt alone or with a key (but not AltGr, which is Ctrl+Alt) and F10 are system keys.
    bool system = ((state & OS_INPUT_ALT) && !(state & OS_INPUT_CONTROL)) || key == VK_F1 + 9 || key == VK_MENU;
    os_msg message{};
    message.hwnd = window;
    message.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    message.wparam = static_cast<os_wparam>(key);
    // Repeat count 1 goes in the low bits and the scan code's low byte in bits 16 to 23. Bit 29
    // means Alt, bits 30 and 31 mean a release, and bit 30 alone means an auto-repeated press. A
    // release of scan code 0x26 with Alt gives 0xE0260001.
    uint32_t lparam = 1 | ((event->nativeScanCode() & 0xFF) << 16);
    if (state & OS_INPUT_ALT) lparam |= 1u << 29;
    if (!down) lparam |= 3u << 30;
    else if (event->isAutoRepeat()) lparam |= 1u << 30;
    message.lparam = static_cast<int32_t>(lparam);
    message.time = static_cast<uint32_t>(event->timestamp());
    // pt is where the pointer is at posting time, not at the time of the event.
    os_get_cursor_pos(&message.pt);
    message.input = state;
    // The character is carried only on presses.
    message.character = down ? character : 0;
    return os_post_input(&message);
}

bool os_input_mouse(os_hwnd window, const QWidget* source, const QMouseEvent* event)
{
    if (replaying) return false;
    QPoint global = event->globalPosition().toPoint();
    // While the mouse is captured, the capture window gets the message in its own client
    // coordinates, which may be negative or past its size. Otherwise WINDOW gets it.
    os_hwnd target = os_get_capture();
    if (!target) target = window;
    os_window* record = os_window_record(target);
    if (!record || !record->client) return false;
    uint32_t message = event->type() == QEvent::MouseMove
                           ? static_cast<uint32_t>(WM_MOUSEMOVE)
                           : button_message(event, (record->cls.style & CS_DBLCLKS) != 0 || record->control);
    if (message == 0) return false;
    // The window under the pointer chooses the pointer shape, unless the mouse is captured.
    if (!os_get_capture() && (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                              message == WM_MBUTTONDOWN)) {
        // WM_SETCURSOR is sent synchronously and the procedure may destroy the target, so the
        // target is checked again before posting.
        os_window_pointer_moved(window, message);
        if (!os_is_window(target)) return false;
    }
    (void)source;
    QPoint local = record->client->mapFromGlobal(global);
    uint32_t state = input_state(event->modifiers(), event->buttons());
    os_msg posted{};
    posted.hwnd = target;
    posted.message = message;
    posted.wparam = mouse_key_flags(state);
    posted.lparam = os_make_lparam(local.x(), local.y());
    posted.time = static_cast<uint32_t>(event->timestamp());
    posted.pt = os_point{global.x(), global.y()};
    posted.input = state;
    return os_post_input(&posted);
}

// The wheel goes to WINDOW even while the mouse is captured. When both axes move, the vertical one
// wins and the horizontal delta is lost.
bool os_input_wheel(os_hwnd window, const QWheelEvent* event)
{
    if (replaying) return false;
    QPoint global = event->globalPosition().toPoint();
    QPoint delta = event->angleDelta();
    uint32_t state = input_state(event->modifiers(), event->buttons());
    bool horizontal = delta.y() == 0 && delta.x() != 0;
    int amount = horizontal ? delta.x() : delta.y();
    if (amount == 0) return false;
    os_msg posted{};
    posted.hwnd = window;
    posted.message = horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
    // The delta goes into the high word as a signed 16-bit value, with the key flags in the low
    // word; one notch towards the user, -120, becomes 0xFF88. Unlike button messages, lparam here
    // is in screen coordinates.
    posted.wparam = (static_cast<os_wparam>(static_cast<uint16_t>(static_cast<int16_t>(amount))) << 16) |
                    mouse_key_flags(state);
    posted.lparam = os_make_lparam(global.x(), global.y());
    posted.time = static_cast<uint32_t>(event->timestamp());
    posted.pt = os_point{global.x(), global.y()};
    posted.input = state;
    return os_post_input(&posted);
}

void os_window_pointer_moved(os_hwnd window, uint32_t mouse_message)
{
    // The hit test is always HTCLIENT, with the mouse message that caused the call in the high
    // word.
    os_send_message(window, WM_SETCURSOR, reinterpret_cast<os_wparam>(window),
                    os_make_lparam(HTCLIENT, static_cast<int>(mouse_message)));
}
