// The mouse state machine: presses become clicks, movement while pressed becomes a drag start at
// the press position, and a running drag follows the pointer.
#include "toolkit/windows/mouse.h"

#include "platform/os_window.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/handlers.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/drag.h"
#include "toolkit/windows/wheel.h"
#include "toolkit/windows/window.h"

namespace {

bool pressed = false;
tk_mouse press_block;
os_hwnd press_window = nullptr;
os_point press_client{0, 0};
// Set while the toolkit releases the capture itself, so the WM_CAPTURECHANGED that follows is not
// taken for the system taking the mouse away.
bool own_release = false;

void release_capture()
{
    own_release = true;
    os_release_capture();
    own_release = false;
}

void forget_press()
{
    if (!pressed) return;
    pressed = false;
    release_capture();
}

// The direct child of WINDOW under the screen point, as a control id; -1 over the window itself.
int32_t gadget_at(os_hwnd window, os_point screen)
{
    for (os_hwnd each = os_window_from_point(screen); each; each = os_get_parent(each))
        if (os_get_parent(each) == window) return static_cast<int32_t>(os_get_window_id(each));
    return -1;
}

tk_mouse mouse_at(os_hwnd window, os_point client, int32_t buttons)
{
    os_point screen = client;
    os_client_to_screen(window, &screen);
    return tk_mouse{tk_px_to_os_x(screen.x), tk_screen_px_to_os_y(screen.y), buttons, window, gadget_at(window, screen)};
}

void first_click(os_hwnd window, const tk_mouse* mouse)
{
    tk_scan scan;
    tk_handler_entry entry;
    if (!scan.next(EV_CLICK, 0, tk_word_of(window), TK_ANY, &entry)) return;
    auto fn = tk_handler_as<tk_click_fn>(entry.fn);
    tk_report_handler_error(fn(window, reinterpret_cast<void*>(entry.ref), mouse));
}

// A pane that holds the focus hands it to its parent when clicked.
void pass_focus_from_pane(os_hwnd window)
{
    os_hwnd focus = os_get_focus();
    if (!focus || (focus != window && focus != os_get_parent(window))) return;
    if (!(tk_get_window_flags(focus) & TK_WF_PANE)) return;
    if (os_hwnd parent = os_get_parent(focus)) os_set_focus(parent);
}

int32_t held_buttons(os_wparam wparam)
{
    if (wparam & MK_LBUTTON) return TK_BUTTON_SELECT;
    if (wparam & MK_RBUTTON) return TK_BUTTON_ADJUST;
    return 0;
}

void button_down(os_hwnd window, os_point client, int32_t buttons)
{
    if (tk_drag_running()) {
        tk_drag_end();
        return;
    }
    forget_press();
    press_block = mouse_at(window, client, buttons);
    press_window = window;
    press_client = client;
    pressed = true;
    os_set_capture(window);
    first_click(window, &press_block);
}

void pointer_moved(os_hwnd window, os_point client, os_wparam wparam)
{
    if (pressed) {
        // A move message at the very pixel of the press is no movement.
        if (window == press_window && client.x == press_client.x && client.y == press_client.y) return;
        forget_press();
        tk_mouse start = press_block;
        start.buttons = start.buttons == TK_BUTTON_SELECT ? TK_BUTTON_SELECT_DRAG : TK_BUTTON_ADJUST_DRAG;
        first_click(press_window, &start);
        return;
    }
    if (tk_drag_running()) {
        os_hwnd target = tk_drag_window();
        os_point screen = client;
        os_client_to_screen(window, &screen);
        os_point local = screen;
        os_screen_to_client(target, &local);
        tk_mouse mouse = mouse_at(window, client, held_buttons(wparam));
        tk_drag_pointer_moved(local.x, local.y, &mouse);
    }
}

}  // namespace

bool tk_mouse_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    const os_point client{os_signed_low(lparam), os_signed_high(lparam)};
    switch (message) {
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: return tk_wheel_message(window, message, wparam, lparam);
    case WM_CAPTURECHANGED:
        if (own_release) return true;
        if (tk_drag_running() && tk_drag_window() == window) {
            tk_drag_end();
            return true;
        }
        if (pressed && press_window == window) {
            pressed = false;
            return true;
        }
        return false;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        pass_focus_from_pane(window);
        button_down(window, client, message == WM_LBUTTONDOWN ? TK_BUTTON_SELECT : TK_BUTTON_ADJUST);
        return true;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
        pass_focus_from_pane(window);
        // The second press of a double click ends a drag as any press does.
        if (tk_drag_running()) {
            tk_drag_end();
            return true;
        }
        forget_press();
        tk_mouse mouse =
            mouse_at(window, client, message == WM_LBUTTONDBLCLK ? TK_BUTTON_SELECT_DOUBLE : TK_BUTTON_ADJUST_DOUBLE);
        first_click(window, &mouse);
        return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (tk_drag_running()) tk_drag_end();
        pressed = false;
        release_capture();
        return true;
    case WM_MOUSEMOVE: pointer_moved(window, client, wparam); return true;
    default: return false;
    }
}

void tk_pointer_states_cancel(os_hwnd window)
{
    if (pressed && press_window == window) forget_press();
    if (tk_drag_running() && tk_drag_window() == window) tk_drag_end();
}

void tk_mouse_press_forget() { pressed = false; }

int tk_mouse_state()
{
    if (tk_drag_running()) return TK_MOUSE_DRAGGING;
    return pressed ? TK_MOUSE_PRESSED : TK_MOUSE_IDLE;
}
