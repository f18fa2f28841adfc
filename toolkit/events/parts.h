// Where the rooms below hand over to services in the rooms above them: the window procedure and
// the poll loop (windows) to menus, drops, the clipboard, DDE and the drawn gadgets. Each service
// defines its own functions here; those not built yet do nothing (toolkit/events/parts_pending.cpp),
// and a service moves its functions out of that file as it arrives. A caller in a room that may
// include the service calls it directly instead.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"
#include "toolkit/events/blocks.h"

// Menus.
bool tk_part_window_has_menu_bar(os_hwnd window);
void tk_part_menu_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);
void tk_part_menu_choice(os_hwnd window, int32_t command_id);

// Drops, the clipboard and DDE. Each returns true when handled.
bool tk_part_drop_files(os_hwnd window, os_wparam wparam);
bool tk_part_clipboard_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);
bool tk_part_dde_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam,
                         os_lresult* out_result);

// The procedure of the drawn gadgets (class "abx").
os_lresult tk_part_abx_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);
