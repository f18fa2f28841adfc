// The keyboard focus, the active window and the mouse capture.
#include <QApplication>
#include <QWidget>

#include "platform/os_window.h"
#include "platform/os_window_qt.h"

namespace {
// The windows last reported as holding focus, activation and capture. They may outlive their
// windows, so the getters check os_is_window before returning them.
os_hwnd focus = nullptr;
os_hwnd active = nullptr;
os_hwnd capture = nullptr;

os_hwnd window_of_focus_widget()
{
    QWidget* widget = QApplication::focusWidget();
    return widget ? os_window_of_widget(widget) : nullptr;
}
}  // namespace

// Loss is sent before gain. WM_KILLFOCUS carries the window that now holds Qt's focus, or null
// when that is LOST itself, and WM_SETFOCUS carries the window that had focus before.
void os_focus_changed(os_hwnd gained, os_hwnd lost)
{
    if (lost) {
        if (focus == lost) focus = nullptr;
        os_hwnd next = window_of_focus_widget();
        os_send_message(lost, WM_KILLFOCUS, reinterpret_cast<os_wparam>(next == lost ? nullptr : next), 0);
    }
    if (gained) {
        os_hwnd previous = focus;
        focus = gained;
        os_send_message(gained, WM_SETFOCUS, reinterpret_cast<os_wparam>(previous), 0);
    }
}

void os_focus_forget(os_hwnd window)
{
    if (focus == window) focus = nullptr;
    if (active == window) active = nullptr;
}

// WM_NCACTIVATE goes first, and its handler may destroy the window, so WM_ACTIVATE is sent only to
// a window that still exists. On activation its wParam is WA_ACTIVE, with the high word set when
// the window is minimized, and lParam is the previously active window. On deactivation lParam is
// the window Qt now reports as active.
void os_active_changed(os_hwnd window, bool now_active)
{
    if (now_active) {
        os_hwnd previous = active;
        active = window;
        os_send_message(window, WM_NCACTIVATE, 1, 0);
        if (!os_is_window(window)) return;
        int state = WA_ACTIVE | (os_is_iconic(window) ? 0x10000 : 0);
        os_send_message(window, WM_ACTIVATE, static_cast<os_wparam>(state), reinterpret_cast<os_lparam>(previous));
    } else {
        if (active == window) active = nullptr;
        QWidget* next_widget = QApplication::activeWindow();
        os_hwnd next = next_widget ? os_window_of_widget(next_widget) : nullptr;
        os_send_message(window, WM_NCACTIVATE, 0, 0);
        if (!os_is_window(window)) return;
        os_send_message(window, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<os_lparam>(next));
    }
}

// Returns the window that had focus; the focus variable changes only when Qt reports the change
// through os_focus_changed. An unknown window, or one without a client widget, returns null and
// changes nothing. The top-level window is activated first because Qt gives keyboard focus to a
// widget only in the active window.
os_hwnd os_set_focus(os_hwnd window)
{
    os_hwnd previous = focus;
    if (!window) {
        if (QWidget* widget = QApplication::focusWidget()) widget->clearFocus();
        return previous;
    }
    os_window* record = os_window_record(window);
    if (!record || !record->client) return nullptr;
    QWidget* top = record->client->window();
    if (!top->isActiveWindow()) top->activateWindow();
    record->client->setFocus(Qt::OtherFocusReason);
    return previous;
}

os_hwnd os_get_focus() { return os_is_window(focus) ? focus : nullptr; }

os_hwnd os_get_active_window() { return os_is_window(active) ? active : nullptr; }

bool os_set_active_window(os_hwnd window)
{
    os_window* record = os_window_record(window);
    if (!record || !record->frame) return false;
    record->frame->window()->activateWindow();
    return true;
}

// Capture is kept only in this variable. A window that no longer exists leaves it unchanged, and a
// different previous holder gets WM_CAPTURECHANGED naming the new one.
os_hwnd os_set_capture(os_hwnd window)
{
    os_hwnd previous = os_is_window(capture) ? capture : nullptr;
    if (!os_is_window(window)) return previous;
    capture = window;
    if (previous && previous != window)
        os_send_message(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<os_lparam>(window));
    return previous;
}

bool os_release_capture()
{
    os_hwnd previous = os_is_window(capture) ? capture : nullptr;
    capture = nullptr;
    if (previous) os_send_message(previous, WM_CAPTURECHANGED, 0, 0);
    return true;
}

os_hwnd os_get_capture() { return os_is_window(capture) ? capture : nullptr; }

void os_capture_forget(os_hwnd window)
{
    if (capture == window) capture = nullptr;
}
