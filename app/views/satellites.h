// A view's satellites: its rulers, the program's one toolbox and info palette (which follow the
// current view), the tools that take clicks in a view, the zoom history and the selection.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/process/geometry.h"
#include "app/views/view.h"
#include "toolkit/windows/redraw.h"

// --- tools ---------------------------------------------------------------------------------------

enum : int32_t { TOOL_PLACE = 0, TOOL_PAN = 1, TOOL_FRAME = 2, TOOL_MAGNIFY = 3, TOOL_COUNT = 4 };

// The current tool (TOOL_PLACE at start).
int32_t tool_current();
// Makes TOOL current: the old tool is told it goes, the info palette reopens with the new tool's
// pane, the toolbox marks it, and the new tool is told it comes.
tk_err tool_choose(int32_t tool);
// A click or drag in VIEW (screen OS units) for the current tool.
tk_err tool_click(View* view, const tk_mouse* mouse);
// A key in VIEW for the current tool: the frame tool's arrows move the selection by a screen
// pixel (with Shift its right and bottom edges). Claims what it uses.
tk_err tool_key(View* view, int32_t* key_code);
// Draws the current tool's marks (the selection) over BLOCK of VIEW.
tk_err tool_draw(View* view, const tk_redraw* block);

// --- rulers ----------------------------------------------------------------------------------------

// View > Rulers: shows (ON 1), hides (0) or toggles (-1) the rulers of the current view; the page
// stays where it is on the screen.
tk_err rulers_toggle(int32_t on);
// Creates or deletes VIEW's ruler windows to match its option, and puts them along its edges.
tk_err rulers_place(View* view);
// Redraws both rulers of VIEW.
tk_err rulers_redraw(View* view);
// The tick interval for a ruler in UNIT: *OUT_NUMERATOR / *OUT_DENOMINATOR units between minor
// ticks (labels every tenth), with *OUT_STEP the ticks' distance in OS units, 16.16. Any zoom and
// resolution (even 0) gives a positive interval at least 12 OS units apart.
void ruler_spacing(int32_t unit, int32_t resolution, int32_t multiplier, int32_t divider, int64_t* out_numerator,
                   int64_t* out_denominator, int64_t* out_step);

// --- toolbox and info palette ----------------------------------------------------------------------

// View > Toolbox and View > Info Palette: as rulers_toggle, for the current view.
tk_err toolbox_toggle(int32_t on);
tk_err info_toggle(int32_t on);
// Moves the toolbox and the info palette to VIEW (just made current) as its options ask, or puts
// them back beside it after it moved.
tk_err satellites_follow(View* view);
// VIEW is closing: its satellites go, and the selection when it is VIEW's.
void satellites_view_closing(View* view);
// Refreshes the info palette's figures when it shows VIEW.
tk_err info_update(View* view);
// The toolbox and info palette windows (null while not shown).
os_hwnd toolbox_window();
os_hwnd info_window();

// --- zoom ------------------------------------------------------------------------------------------

// Pushes MULTIPLIER:DIVIDER on VIEW's history (the oldest of 16 goes) and applies it, held within
// 1:10 ... 100:1. A pair that is not positive is refused.
tk_err zoom_set(View* view, int32_t multiplier, int32_t divider);
// Moves back or forward in the history and applies that zoom; nothing at either end.
tk_err zoom_previous(View* view);
tk_err zoom_next(View* view);
// Applies MULTIPLIER:DIVIDER to VIEW without touching its history: scale, extent, display image,
// rulers and info palette.
tk_err zoom_apply(View* view, int32_t multiplier, int32_t divider);

// --- the selection and lengths -----------------------------------------------------------------

// The selection in pixels of VIEW's frame: 1 when there is no usable selection (none, another
// document's, frame not loaded, wholly outside the image), else 0 with *OUT_RECT filled and clipped
// to the image.
int32_t selection_get_pixels(const View* view, PixelRect* out_rect);
// The resolution of VIEW's frame on AXIS (0 x, 1 y), or the default resolution without one.
int32_t view_resolution(const View* view, int32_t axis);
// MILLIPOINTS in VIEW's units (pixels on AXIS of its frame).
void dim_format_for_view(int64_t millipoints, const View* view, int32_t axis, char* text, size_t size);
