// The redraw protocol: a window's EV_REDRAW handler asks for the area to draw, draws it through the
// graphics context it is given, and says it has finished. There is one rectangle per redraw.
//
//     tk_redraw redraw{window};
//     int more;
//     TK_TRY(tk_redraw_window(&redraw, &more));
//     while (more) { ...draw what meets redraw.graphics...; TK_TRY(tk_get_rectangle(&redraw, &more)); }
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"
#include "toolkit/events/blocks.h"

struct tk_gc;

struct tk_redraw {
    os_hwnd window;
    tk_box visible;     // the client area relative to its top-left corner: (0, -height, width, 0)
    int32_t scroll_x;   // work-area x at the left edge
    int32_t scroll_y;   // work-area y at the top edge
    tk_box graphics;    // what to draw, relative to the client's top-left corner like VISIBLE
    tk_gc* gc;          // the current graphics context while drawing
};

// Starts redrawing what the window needs redrawn. *MORE is 1 with the block filled and a current
// context whose origin makes work-area points land right; 0 when nothing needs redrawing.
tk_err tk_redraw_window(tk_redraw* block, int* more);
// Starts drawing into the work-area rectangle given in BLOCK's visible area, at once and whatever
// needs redrawing. *MORE is 2 with the block filled as above; 0 when the rectangle is not on show.
tk_err tk_update_window(tk_redraw* block, int* more);
// Ends the drawing started by either: the context put back and freed, the drag box restored.
// *MORE becomes 0.
tk_err tk_get_rectangle(tk_redraw* block, int* more);
