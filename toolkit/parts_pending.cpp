// The toolkit services that are not built yet: each does nothing, or the least that keeps the
// window procedure's contract (see toolkit/parts.h).
#include "platform/os_window.h"
#include "toolkit/parts.h"
#include "toolkit/screen.h"

bool tk_part_reclamp_scroll(os_hwnd) { return true; }
void tk_part_scroll_message(os_hwnd, uint32_t, os_wparam, os_lparam) {}
bool tk_part_mouse_message(os_hwnd, uint32_t, os_wparam, os_lparam) { return false; }
void tk_part_cancel_pointer_states(os_hwnd) {}
void tk_part_fixed_size(os_hwnd, os_lparam) {}

void tk_part_pointer_info(tk_pointer* out_pointer)
{
    os_point point{0, 0};
    os_get_cursor_pos(&point);
    *out_pointer = tk_pointer{tk_px_to_os_x(point.x), tk_screen_px_to_os_y(point.y), 0, -1, -1};
    if (os_get_key_state(VK_LBUTTON))
        out_pointer->buttons = 4;
    else if (os_get_key_state(VK_RBUTTON))
        out_pointer->buttons = 1;
    if (os_hwnd window = os_window_from_point(point)) {
        out_pointer->window = reinterpret_cast<intptr_t>(window);
        if (os_get_parent(window)) {
            out_pointer->gadget = static_cast<int32_t>(os_get_window_id(window));
            out_pointer->window = reinterpret_cast<intptr_t>(os_get_parent(window));
        }
    }
}

void tk_part_help_mode_arm() {}
void tk_part_show_help(os_hwnd, intptr_t, int32_t, const char*, bool) {}

bool tk_part_window_has_menu_bar(os_hwnd) { return false; }
void tk_part_menu_message(os_hwnd, uint32_t, os_wparam, os_lparam) {}
void tk_part_menu_choice(os_hwnd, int32_t) {}

bool tk_part_drop_files(os_hwnd, os_wparam) { return false; }
bool tk_part_clipboard_message(os_hwnd, uint32_t, os_wparam, os_lparam) { return false; }
bool tk_part_dde_message(os_hwnd, uint32_t, os_wparam, os_lparam, os_lresult*) { return false; }

void tk_part_palette_refresh(os_hwnd) {}
void tk_part_palette_realize(os_hwnd) {}
tk_err tk_part_plot_prepare() { return nullptr; }

os_lresult tk_part_abx_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    return os_def_window_proc(window, message, wparam, lparam);
}
