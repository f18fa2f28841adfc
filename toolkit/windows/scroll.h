// Scroll offsets and extents of toolkit windows: the scroll bars, the re-clamping after size
// changes and the scroll-bar requests.
//
// Each axis has a range, a visible size and a position, in OS units. The horizontal range is the
// extent's [xmin, xmax] and the position the work-area x at the left edge; the vertical range is
// [-ymax, -ymin] and the position minus the work-area y at the top edge (so both grow as the view
// moves right or down). They live in the window's scroll bar, or in its record when it has no bar
// on that axis.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"

enum : int { TK_AXIS_X = 0, TK_AXIS_Y = 1 };

struct tk_scroll_axis {
    int32_t min, max;   // the range
    int32_t page;       // the visible size the range was last given
    int32_t pos;        // the position
    int32_t track;      // where the user drags the thumb to (else the position)
    bool bar;           // kept in a scroll bar (else in the record)
};

// The axis's state. A window without the bar and without a record reads as all zero, as does a bar
// the system cannot read for want of a bar or of a valid request.
tk_err tk_scroll_axis_read(os_hwnd window, int axis, tk_scroll_axis* out_axis);

// The visible size of the client area along the axis, in OS units (0 when it cannot be read).
int32_t tk_scroll_visible(os_hwnd window, int axis);

// Sets the axis's position to POS (OS units) by the toolkit's rule: nothing when the range is
// empty; centred when the window has the centre flag and the range is shorter than the visible
// size; otherwise kept within [min, max - visible]. The content is scrolled by the change.
tk_err tk_scroll_axis_set(os_hwnd window, int axis, int32_t pos);

// Sets the work-area extent (OS units) and re-clamps both axes.
tk_err tk_set_extent(os_hwnd window, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax);

// Re-clamps both axes after a size change. Returns false for a call nested inside another one
// (the outer call then runs once more).
bool tk_scroll_reclamp(os_hwnd window);

// WM_HSCROLL and WM_VSCROLL: works out the new position from the request and, when it moved,
// sets it and calls every EV_OPEN handler of the window.
void tk_scroll_request(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);
