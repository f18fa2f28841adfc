// The window operations: opening, centring, closing and deleting windows, their outline, scroll
// offsets, forced redraws, backgrounds and size limits. Geometry is in OS units.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"
#include "toolkit/events/blocks.h"

// Positions, sizes and stacks the window so that its client area is BLOCK's visible area, shows it
// without activating it (or hides it for TK_BEHIND_HIDE), then applies the scroll offsets. The
// flags word of a state block is not read.
tk_err tk_open_window(const tk_window_state* block);
tk_err tk_open_window(const tk_open_request* block);

// Opens the window at the screen centre, offset for cascade index N, on top; its size kept.
tk_err tk_open_centred(os_hwnd window, int32_t n);

// The outer rectangle of the window in screen OS units.
tk_err tk_get_window_outline(os_hwnd window, tk_box* out_box);

// Cancels the window's press or drag and hides it; then tells every toolkit window it owns
// through its first EV_OWNER_CLOSED handler (they stay open unless that handler closes them).
tk_err tk_close_window(os_hwnd window);
// Cancels the pointer states of the window and of the toolkit windows it owns, frees their
// records and its own, and destroys the window (which destroys the owned windows too).
tk_err tk_delete_window(os_hwnd window);

// Replaces the window's scroll offsets and opens it again where it is.
tk_err tk_set_scroll(os_hwnd window, int32_t scroll_x, int32_t scroll_y);

// Marks a work-area rectangle, or the whole visible area, for redrawing (erased first).
tk_err tk_force_redraw(os_hwnd window, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax);
tk_err tk_force_redraw_all(os_hwnd window);

// The background code used when the window is erased: 0 the class's, 1 + (palette word & ~0xFF)
// a colour, 2-17 a desktop colour, 18-254 a system colour.
void tk_set_background(os_hwnd window, int32_t code);

// The client pixels of a work-area rectangle at the window's present scroll offsets.
tk_err tk_work_box_to_client(os_hwnd window, const tk_box* box, os_rect* out_rect);

// Calls every EV_OPEN handler of the window with its present state and the message that caused it.
void tk_raise_open(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);

// Applies the window's size limits (a fixed-size window keeps the size of its extent).
void tk_window_apply_size_limits(os_hwnd window);
// WM_GETMINMAXINFO of a fixed-size window: LPARAM points at an os_minmax_info.
void tk_window_fixed_size(os_hwnd window, os_lparam minmax_info);
