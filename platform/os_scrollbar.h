// Window scroll bars and scrolling a window's client area.
//
// A window created with WS_HSCROLL or WS_VSCROLL has a bar along the bottom or right edge of its
// frame, outside the client area. The bar shows a range, a page and a position that belong to the
// program: using the bar never moves it by itself, it only queues WM_HSCROLL or WM_VSCROLL with a
// request code (SB_...) in the low word of wparam and, for thumb requests, the thumb's position in
// the high word. The program then sets the position it decides on. The bars are always shown; a
// bar with nothing to scroll is disabled, so the client size does not change with the content.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

// Which bar.
enum : int { SB_HORZ = 0, SB_VERT = 1 };

// Request codes of WM_HSCROLL and WM_VSCROLL (left and right share the up and down codes).
enum : int {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};

// Which fields os_set_scroll_info sets.
enum : uint32_t { SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_ALL = 0x7 };

struct os_scroll_info {
    int32_t min, max;    // the range
    int32_t page;        // the visible part of the range
    int32_t pos;         // the position the program set
    int32_t track_pos;   // where the thumb is while the user drags it (else the position)
};

// The bar's state. False with last error ENOENT when the window has no such bar, EINVAL for a
// bad bar number, EBADF for a dead window.
bool os_get_scroll_info(os_hwnd window, int bar, os_scroll_info* out_info);
// Sets the FIELDS (SIF_...) of the bar's state from INFO. The position is kept as given, even
// outside the range (a centred view sits before its start); the thumb shows it within the range.
// Same failures as os_get_scroll_info.
bool os_set_scroll_info(os_hwnd window, int bar, const os_scroll_info* info, uint32_t fields);

// Does what the user does by dragging the bar's thumb to POS and, with RELEASE, letting it go:
// queues SB_THUMBTRACK (or SB_THUMBPOSITION and SB_ENDSCROLL) with the thumb at POS, the position
// itself left to the program. For automation and tests. Same failures as os_get_scroll_info.
bool os_scroll_bar_track(os_hwnd window, int bar, int32_t pos, bool release);

// Flags of os_scroll_window.
enum : uint32_t { SW_SCROLLCHILDREN = 0x1, SW_INVALIDATE = 0x2, SW_ERASE = 0x4 };

// Moves the client area's content by (DX, DY) pixels (positive: right and down). With
// SW_INVALIDATE the strips uncovered are added to the update region (to be erased first with
// SW_ERASE); the update region already there moves with the content. SW_SCROLLCHILDREN moves the
// child windows too. False (EBADF) for a dead window.
bool os_scroll_window(os_hwnd window, int32_t dx, int32_t dy, uint32_t flags);

// The thickness of a vertical bar (its width) and of a horizontal one (its height), in pixels.
int32_t os_scroll_bar_width();
int32_t os_scroll_bar_height();
