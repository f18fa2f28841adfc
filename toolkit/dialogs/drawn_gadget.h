// Gadgets the program draws itself: a graph, a colour disc, a palette grid. The gadget's painting
// goes to a function of ours, and the left button's press and the pointer's moves while it is held
// go to another, in the gadget's own client pixels; everything else (clicks, drags and their
// reports to the dialogue) stays with the gadget.
#pragma once
#include <cstdint>

#include "platform/os_dc.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"

// Paints the whole gadget (WIDTH x HEIGHT client pixels, y downwards) on DC.
using tk_gadget_paint_fn = void (*)(void* ref, os_hwnd window, int32_t gadget, os_dc dc, int32_t width, int32_t height);
// The left button went down at (X, Y) (PRESSED true), or the pointer moved there with it held
// (PRESSED false); client pixels of the gadget, which may lie outside it while the button is held.
// SHIFT: whether Shift is down.
using tk_gadget_pointer_fn = tk_err (*)(void* ref, os_hwnd window, int32_t gadget, int32_t x, int32_t y, bool pressed,
                                        bool shift);

struct tk_gadget_drawing {
    tk_gadget_paint_fn paint;      // may be null: the gadget draws itself
    tk_gadget_pointer_fn pointer;  // may be null
};

// Gives gadget GADGET of WINDOW to DRAWING (static, with REF) until tk_gadget_drawn_end; the
// gadget is redrawn at once.
tk_err tk_gadget_drawn(os_hwnd window, int32_t gadget, const tk_gadget_drawing* drawing, void* ref);
tk_err tk_gadget_drawn_end(os_hwnd window, int32_t gadget, const tk_gadget_drawing* drawing, void* ref);
// Asks for the gadget to be painted again (nothing when WINDOW has no such gadget).
void tk_gadget_redraw(os_hwnd window, int32_t gadget);
// Shows or hides the gadget (a hidden one takes no input).
tk_err tk_show_gadget(os_hwnd window, int32_t gadget, bool show);
// The gadget's client size in pixels; false when there is no such gadget.
bool tk_gadget_size(os_hwnd window, int32_t gadget, int32_t* out_width, int32_t* out_height);
