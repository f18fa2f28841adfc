// Drags: a box, a bar or just the pointer followed by the pointer until a button is released or
// pressed, drawn by exclusive-or so that it can be taken off and put back around redraws and
// scrolls.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"
#include "toolkit/events/blocks.h"

// Drag types.
enum : int32_t {
    TK_DRAG_MOVE_WINDOW = 1,  // the system moves the window
    TK_DRAG_BOX = 5,          // a dotted rectangle of the box's size follows the pointer
    TK_DRAG_POINTER = 7,      // nothing drawn: only the pointer is followed
    TK_DRAG_BAR = 8,          // a 4-pixel bar slides along one axis (vertical when xmin == xmax)
};

struct tk_drag {
    os_hwnd window;
    int32_t type;
    tk_box box;      // screen OS units
    tk_box parent;   // screen OS units; kept, not a limit
};

// Told when the drag ends, with the final box: the box given at the start, except that a bar's
// moved coordinate follows the pointer.
using tk_drag_end_fn = tk_err (*)(void* handle, void* ref, const tk_box* box);
// Told of every pointer move during the drag.
using tk_drag_progress_fn = tk_err (*)(void* handle, void* ref, const tk_mouse* mouse);

// Starts a drag (a drag already running is cancelled first). With null, cancels the running drag
// without calling its end handler.
tk_err tk_drag_box(const tk_drag* drag);
// Names who hears about the drag; either function may be null. Both are forgotten when the drag
// ends or is cancelled.
void tk_set_drag_handlers(void* handle, void* ref, tk_drag_end_fn end_fn, tk_drag_progress_fn progress_fn);

// Whether a drag is running, and its window.
bool tk_drag_running();
os_hwnd tk_drag_window();
// The pointer moved to (X, Y) client pixels of the drag's window: moves the drawing and tells the
// progress handler.
void tk_drag_pointer_moved(int32_t x, int32_t y, const tk_mouse* mouse);
// Ends the drag as a release does: capture released, drawing removed, end handler called.
void tk_drag_end();

// Takes the drawing off WINDOW before it is redrawn or scrolled, and puts it back afterwards
// (nothing when no drag is shown in it).
void tk_drag_box_hide(os_hwnd window);
void tk_drag_box_show(os_hwnd window);
