// Where the toolkit window procedure and start-up hand over to the toolkit's other services:
// scrolling and the mouse, menus, help, drops, the clipboard, DDE, the screen palette and the
// drawn gadgets. Each service defines its own functions here; those not built yet do nothing
// (toolkit/events/parts_pending.cpp), and a service moves its functions out of that file as it arrives.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"
#include "toolkit/events/blocks.h"

// Windows and the pointer.
// Recomputes the scroll offsets after a size change; returns false when this is a nested call.
bool tk_part_reclamp_scroll(os_hwnd window);
// Scroll-bar messages (WM_HSCROLL, WM_VSCROLL).
void tk_part_scroll_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);
// Mouse buttons, moves, the wheel and WM_CAPTURECHANGED. Returns true when handled (else the
// default procedure gets the message).
bool tk_part_mouse_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);
// Cancels a press or drag that belongs to the window (closing it).
void tk_part_cancel_pointer_states(os_hwnd window);
// WM_GETMINMAXINFO of a fixed-size window.
void tk_part_fixed_size(os_hwnd window, os_lparam minmax_info);
// Fills the pointer information block for the pointer's present position.
void tk_part_pointer_info(tk_pointer* out_pointer);
// Arms interactive help (Shift+F1).
void tk_part_help_mode_arm();
// Shows a help text for a window's gadget; FN_MISSING when the first handler had no function (the
// text then comes from the help table).
void tk_part_show_help(os_hwnd window, intptr_t ref, int32_t gadget, const char* text, bool fn_missing);

// Menus.
bool tk_part_window_has_menu_bar(os_hwnd window);
void tk_part_menu_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);
void tk_part_menu_choice(os_hwnd window, int32_t command_id);

// Drops, the clipboard and DDE. Each returns true when handled.
bool tk_part_drop_files(os_hwnd window, os_wparam wparam);
bool tk_part_clipboard_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);
bool tk_part_dde_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam,
                         os_lresult* out_result);

// The screen palette (displays of 8 bits per pixel or fewer) and plotting.
void tk_part_palette_refresh(os_hwnd window);
void tk_part_palette_realize(os_hwnd window);
tk_err tk_part_plot_prepare();

// The procedure of the drawn gadgets (class "abx").
os_lresult tk_part_abx_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);
