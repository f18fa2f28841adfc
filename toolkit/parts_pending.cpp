// The toolkit services that are not built yet: each does nothing, or the least that keeps the
// window procedure's contract (see toolkit/parts.h).
#include "platform/os_window.h"
#include "toolkit/parts.h"
#include "toolkit/screen.h"

bool tk_part_window_has_menu_bar(os_hwnd) { return false; }
void tk_part_menu_message(os_hwnd, uint32_t, os_wparam, os_lparam) {}
void tk_part_menu_choice(os_hwnd, int32_t) {}

bool tk_part_clipboard_message(os_hwnd, uint32_t, os_wparam, os_lparam) { return false; }
bool tk_part_dde_message(os_hwnd, uint32_t, os_wparam, os_lparam, os_lresult*) { return false; }

os_lresult tk_part_abx_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    return os_def_window_proc(window, message, wparam, lparam);
}
