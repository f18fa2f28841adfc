// Graphics contexts: the device a redraw, update or print job draws on, with the origin, scales and
// resolution that turn OS-unit points into device pixels. All drawing calls use the current one.
#pragma once
#include <cstdint>

#include "platform/os_dc.h"
#include "platform/os_font.h"

struct tk_gc {
    tk_gc* next;
    tk_gc* previous;
    os_dc dc;
    os_paint paint;            // when the context came from painting
    uint32_t flags;            // TK_GC_...
    os_hwnd window;            // the window drawn on (null for a printer)
    // The pen and brush: the colour chosen last in this context and how it meets the background.
    uint32_t pen_colour;       // 0x00BBGGRR
    uint32_t brush_colour;
    int rop;                   // OS_ROP_...
    // Text: the font chosen (null: the device's own), its alignment, colours and background.
    os_font font;
    bool font_selected;        // a font replaced the device's own
    uint32_t text_align;       // OS_TA_...
    bool update_position;      // text moves the current point on
    uint32_t text_colour;
    bool text_opaque;
    uint32_t text_background;
    // Geometry.
    int32_t origin_x, origin_y;        // OS units
    int32_t scale_x, scale_y;          // OS units per inch (180)
    int32_t dpi_x, dpi_y;              // device pixels per inch
    int32_t scaled_origin_x, scaled_origin_y;
    int32_t pixel_origin_x, pixel_origin_y;
    os_rect window_px;                 // the graphics window, device pixels
};

enum : uint32_t {
    TK_GC_FROM_GET_DC = 0x1,   // the device context is released with os_release_dc
};

// A zeroed context linked at the head of the list of live ones; null when out of memory.
tk_gc* tk_gc_create();
// Unlinks and frees it (deselecting it first when it is current).
void tk_gc_free(tk_gc* gc);
// The first live context (the newest), for walks over all of them.
tk_gc* tk_gc_first();

// Clears the pen, brush and font, sets the origin (OS units), the scales (180) and the resolution
// from the screen information record, and the derived values.
void tk_gc_set_origin(tk_gc* gc, int32_t origin_x, int32_t origin_y);

// Makes GC the current context, or none.
void tk_gc_select(tk_gc* gc);
void tk_gc_deselect();
tk_gc* tk_gc_current();

// Puts back what the context replaced (the device's own pen, brush and font).
void tk_gc_restore(tk_gc* gc);

// Converts an OS-unit point to device pixels of the current context, in place (left alone when
// there is none).
void tk_gc_to_pixels(int32_t* x, int32_t* y);
// The same for a given context.
void tk_gc_point_to_pixels(const tk_gc* gc, int32_t* x, int32_t* y);
// The OS-unit point whose conversion lands on the device pixel (PX, PY) and whose nearest whole
// pixel converts back to it: each coordinate is nudged one unit at a time until the round trip
// matches (a few steps at most).
void tk_gc_pixel_to_os(const tk_gc* gc, int32_t px, int32_t py, int32_t* out_x, int32_t* out_y);
