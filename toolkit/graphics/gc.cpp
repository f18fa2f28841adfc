// Graphics contexts and the conversion of OS-unit points to device pixels.
#include "toolkit/graphics/gc.h"

#include "platform/os_draw.h"
#include "toolkit/base/heap.h"
#include "toolkit/graphics/screen.h"

namespace {

// Head of a doubly linked list of every live context, newest first; tk_font_delete walks it.
tk_gc* first = nullptr;
// At most one context is current; freeing it clears this.
tk_gc* current = nullptr;

// The pen, brush and text state a device starts with.
void clear_tools(tk_gc* gc)
{
    gc->pen_colour = 0x000000;
    gc->brush_colour = 0xFFFFFF;
    gc->rop = OS_ROP_COPY;
    gc->font = nullptr;
    gc->font_selected = false;
    gc->text_align = OS_TA_LEFT | OS_TA_TOP;
    gc->update_position = false;
    gc->text_colour = 0x000000;
    gc->text_opaque = true;
    gc->text_background = 0xFFFFFF;
}

// A * B / C with a 64-bit product, truncated towards zero; 0 when C is 0.
int32_t scale(int64_t a, int64_t b, int64_t c) { return c == 0 ? 0 : static_cast<int32_t>(a * b / c); }

}  // namespace

tk_gc* tk_gc_create()
{
    tk_gc* gc = nullptr;
    // An allocation failure gives null; a new context goes to the head of the list but is not made
    // current.
    if (tk_heap_alloc(&gc, sizeof(tk_gc))) return nullptr;
    clear_tools(gc);
    // Scale and resolution are equal, so one OS unit is one pixel in size until tk_gc_set_origin
    // reads the screen.
    gc->scale_x = gc->scale_y = 180;
    gc->dpi_x = gc->dpi_y = 180;
    gc->next = first;
    if (first) first->previous = gc;
    first = gc;
    return gc;
}

void tk_gc_free(tk_gc* gc)
{
    if (!gc) return;
    // Cleared first, so tk_gc_current can never return the freed block.
    if (current == gc) current = nullptr;
    if (gc->previous) gc->previous->next = gc->next;
    if (gc->next) gc->next->previous = gc->previous;
    // Unlinked from both neighbours and from the head before the block is freed.
    if (first == gc) first = gc->next;
    tk_heap_free(&gc);
}

tk_gc* tk_gc_first() { return first; }

void tk_gc_set_origin(tk_gc* gc, int32_t origin_x, int32_t origin_y)
{
    // Resets pen, brush and text state, so any font chosen earlier is no longer selected.
    clear_tools(gc);
    const tk_screen* screen = tk_screen_info();
    gc->origin_x = origin_x;
    gc->origin_y = origin_y;
    gc->scale_x = gc->scale_y = 180;
    // A zero or negative screen resolution falls back to 96.
    gc->dpi_x = screen->dpi_x > 0 ? screen->dpi_x : 96;
    gc->dpi_y = screen->dpi_y > 0 ? screen->dpi_y : 96;
    // The pixel origin's y is negated because pixel y runs opposite to OS-unit y.
    gc->scaled_origin_x = scale(origin_x, gc->scale_x, 180);
    gc->scaled_origin_y = scale(origin_y, gc->scale_y, 180);
    gc->pixel_origin_x = tk_muldiv(origin_x, gc->dpi_x, 180);
    gc->pixel_origin_y = -tk_muldiv(origin_y, gc->dpi_y, 180);
    // Only palette displays need a palette chosen into the device; the displays here have none.
}

// No check that GC is in the list; null works like tk_gc_deselect.
void tk_gc_select(tk_gc* gc) { current = gc; }

void tk_gc_deselect() { current = nullptr; }

tk_gc* tk_gc_current() { return current; }

void tk_gc_restore(tk_gc* gc)
{
    if (!gc) return;
    // Only the drawing tools are reset; the origin and scale stay.
    clear_tools(gc);
}

// With both origins 0, dpi 96 and scale 180, x = 180 gives 180·96/180 = 96 and y = 180 gives
// 180·96/−180 = −96; truncation is towards zero, so −180 maps to 96.
void tk_gc_point_to_pixels(const tk_gc* gc, int32_t* x, int32_t* y)
{
    *x = scale(static_cast<int64_t>(*x) - gc->scaled_origin_x, gc->dpi_x, gc->scale_x) + gc->pixel_origin_x;
    *y = scale(static_cast<int64_t>(*y) - gc->scaled_origin_y, gc->dpi_y, -static_cast<int64_t>(gc->scale_y)) +
         gc->pixel_origin_y;
}

void tk_gc_to_pixels(int32_t* x, int32_t* y)
{
    // With no current context X and Y are left unchanged.
    if (current) tk_gc_point_to_pixels(current, x, y);
}

void tk_gc_pixel_to_os(const tk_gc* gc, int32_t px, int32_t py, int32_t* out_x, int32_t* out_y)
{
    // The exact inverse, then nudged until the conversion lands on the pixel again.
    int32_t x = tk_muldiv(px - gc->pixel_origin_x, gc->scale_x, gc->dpi_x) + gc->scaled_origin_x;
    // The inverse truncates too and can be off by a unit, so each loop steps by one OS unit, at
    // most 16 times, stopping at the first value that maps back; if none does, the last value
    // tried is returned.
    int32_t y = -tk_muldiv(py - gc->pixel_origin_y, gc->scale_y, gc->dpi_y) + gc->scaled_origin_y;
    for (int step = 0; step < 16; ++step) {
        // Each axis converts independently of the other, so x is checked with y held at 0.
        int32_t cx = x, cy = 0;
        tk_gc_point_to_pixels(gc, &cx, &cy);
        if (cx == px) break;
        x += cx < px ? 1 : -1;
    }
    for (int step = 0; step < 16; ++step) {
        int32_t cx = 0, cy = y;
        tk_gc_point_to_pixels(gc, &cx, &cy);
        if (cy == py) break;
        // Raising y lowers the pixel y, so a pixel y that is too small is corrected by stepping y
        // down.
        y += cy < py ? -1 : 1;
    }
    *out_x = x;
    *out_y = y;
}
