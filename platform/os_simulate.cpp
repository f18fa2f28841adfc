// Synthetic input events sent to a window's widget.
#include "platform/os_simulate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/os_internal.h"
#include "platform/os_window_qt.h"

namespace {

// OS_INPUT_ bits other than these four are ignored.
Qt::KeyboardModifiers modifiers_of(uint32_t input)
{
    Qt::KeyboardModifiers modifiers;
    if (input & OS_INPUT_SHIFT) modifiers |= Qt::ShiftModifier;
    if (input & OS_INPUT_CONTROL) modifiers |= Qt::ControlModifier;
    if (input & OS_INPUT_ALT) modifiers |= Qt::AltModifier;
    if (input & OS_INPUT_WIN) modifiers |= Qt::MetaModifier;
    return modifiers;
}

}  // namespace

// sendEvent delivers the press and then the release synchronously to the client widget, with the
// same key, modifiers and text. Returns false for a dead window or one without a client.
bool os_simulate_key(os_hwnd window, int virtual_key, uint32_t character, uint32_t input)
{
    os_window* record = os_window_record(window);
    if (!record || !record->client) return false;
    int key = os_qt_key_from_virtual_key(virtual_key);
    // CHARACTER is read as one UTF-32 code point. A value of 0 gives empty text, as for a key that
    // types nothing.
    QString text = character ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&character), 1) : QString();
    QKeyEvent press(QEvent::KeyPress, key, modifiers_of(input), text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers_of(input), text);
    QCoreApplication::sendEvent(record->client, &press);
    QCoreApplication::sendEvent(record->client, &release);
    return true;
}

bool os_simulate_click(os_hwnd window, int32_t x, int32_t y)
{
    os_window* record = os_window_record(window);
    if (!record || !record->client) return false;
    QPointF local(x, y);
    QPointF global = record->client->mapToGlobal(local);
    // The press reports the left button both as the button and as held. The release reports no
    // buttons held.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(record->client, &press);
    QCoreApplication::sendEvent(record->client, &release);
    return true;
}

bool os_simulate_mouse(os_hwnd window, uint32_t message, int32_t x, int32_t y)
{
    // One set of held buttons is shared by every window and call. A button pressed in one window
    // and released in another is still cleared.
    static Qt::MouseButtons held;
    os_window* record = os_window_record(window);
    if (!record || !record->client) return false;
    QEvent::Type type;
    Qt::MouseButton button = Qt::NoButton;
    switch (message) {
    case WM_MOUSEMOVE: type = QEvent::MouseMove; break;
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
    case WM_RBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::RightButton; break;
    // Any other message is rejected with false, and no event is sent.
    default: return false;
    }
    // A double-click counts as a press, so its button is held until the matching up message.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held |= button;
    if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(button);
    QPointF local(x, y);
    QPointF global = record->client->mapToGlobal(local);
    // The pointer is moved to the event's screen position before the event is sent.
    os_set_cursor_pos(static_cast<int32_t>(global.x()), static_cast<int32_t>(global.y()));
    // A move event has no button of its own, but carries the buttons still held.
    QMouseEvent event(type, local, global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(record->client, &event);
    return true;
}
