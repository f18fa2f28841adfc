// The window procedure's hand-over points for scrolling, the mouse, the pointer, fixed sizes, the
// screen palette and plotting.
#include "toolkit/events/broadcast.h"
#include "toolkit/events/parts.h"
#include "toolkit/graphics/colour.h"
#include "toolkit/windows/help.h"
#include "toolkit/windows/mouse.h"
#include "toolkit/windows/pointer.h"
#include "toolkit/windows/scroll.h"
#include "toolkit/windows/winops.h"

bool tk_part_reclamp_scroll(os_hwnd window) { return tk_scroll_reclamp(window); }

void tk_part_scroll_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    tk_scroll_request(window, message, wparam, lparam);
}

bool tk_part_mouse_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    return tk_mouse_message(window, message, wparam, lparam);
}

void tk_part_cancel_pointer_states(os_hwnd window) { tk_pointer_states_cancel(window); }

void tk_part_fixed_size(os_hwnd window, os_lparam minmax_info) { tk_window_fixed_size(window, minmax_info); }

void tk_part_pointer_info(tk_pointer* out_pointer)
{
    if (tk_err err = tk_get_pointer_info(out_pointer)) {
        *out_pointer = tk_pointer{0, 0, 0, -1, -1};
        tk_report_handler_error(err);
    }
}

void tk_part_palette_refresh(os_hwnd window) { tk_palette_refresh(window); }

void tk_part_palette_realize(os_hwnd window) { tk_palette_realize(window); }

void tk_part_help_mode_arm() { tk_help_mode_arm(); }

void tk_part_show_help(os_hwnd window, intptr_t ref, int32_t gadget, const char* text, bool fn_missing)
{
    tk_help_show(window, ref, gadget, text, fn_missing);
}

// Only palette displays need plotting state made ready; the displays here are true colour.
tk_err tk_part_plot_prepare() { return nullptr; }
