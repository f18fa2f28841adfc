// Fonts for the graphics contexts.
#include "toolkit/graphics/font.h"

#include <cstring>

#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/gc.h"
#include "toolkit/graphics/screen.h"

tk_font tk_font_create(const char* face, int32_t x_size, int32_t y_size)
{
    // At 96 dots per inch, Y_SIZE 192 (12 points) gives 192·96/1152 = 16 pixels, passed on as −16.
    const tk_screen* screen = tk_screen_info();
    // 1152 sixteenths of a point make an inch.
    const int32_t height = -static_cast<int32_t>(static_cast<int64_t>(y_size) * screen->dpi_y / 1152);
    // The width uses the horizontal resolution the same way, and X_SIZE 0 gives 0; both products
    // are 64-bit, so large sizes at high resolution do not overflow.
    const int32_t width = static_cast<int32_t>(static_cast<int64_t>(x_size) * screen->dpi_x / 1152);
    return os_font_create(face, height, width, 400, false, false);
}

void tk_font_select(tk_font font)
{
    // Only records the font in the context; nothing is drawn or measured here.
    tk_gc* gc = tk_gc_current();
    if (!gc) return;
    gc->font = font;
    gc->font_selected = true;
}

void tk_font_delete(tk_font font)
{
    // A null font frees nothing and touches no context.
    if (!font) return;
    // Every live context is checked, not just the current one, so none is left holding the freed
    // font.
    for (tk_gc* gc = tk_gc_first(); gc; gc = gc->next) {
        if (gc->font_selected && gc->font == font) {
            gc->font = nullptr;
            gc->font_selected = false;
        }
    }
    os_font_delete(font);
}

void tk_font_align(uint32_t flags)
{
    tk_gc* gc = tk_gc_current();
    if (!gc) return;
    // Bit 1 wins over bit 2, so flags 0x6 are right-aligned; 0x14 gives centred and bottom.
    uint32_t align = (flags & 0x2) ? OS_TA_RIGHT : (flags & 0x4) ? OS_TA_CENTER : OS_TA_LEFT;
    // With bit 3 set no vertical flag is added at all.
    if (!(flags & 0x8)) align |= (flags & 0x10) ? OS_TA_BOTTOM : OS_TA_BASELINE;
    gc->text_align = align;
    // Only bit 6 decides this; bits 0 and 5 are not used here.
    gc->update_position = (flags & 0x40) != 0;
}

void tk_font_paint(const char* text, uint32_t flags, int32_t x, int32_t y)
{
    tk_gc* gc = tk_gc_current();
    if (!gc || !text) return;
    int32_t px;
    int32_t py;
    if (gc->update_position) {
        // Text that moves the current point on starts from it, wherever the call says.
        tk_point_last(&px, &py);
    } else if (flags & TK_PAINT_OS_UNITS) {
        // OS units go through the same conversion as drawing.
        px = x;
        py = y;
        tk_gc_point_to_pixels(gc, &px, &py);
    } else {
        // Millipoints: the origin and scales in the same units.
        const int64_t scale_x = static_cast<int64_t>(gc->scale_x) * 400;
        // Scales times 400 put everything in millipoints: with scale 180, dpi 96 and both origins
        // 0, x = 72000 gives 72000·96/72000 = 96 pixels.
        const int64_t scale_y = static_cast<int64_t>(gc->scale_y) * 400;
        px = static_cast<int32_t>((x - static_cast<int64_t>(gc->scaled_origin_x) * 400) * gc->dpi_x / scale_x) +
             gc->pixel_origin_x;
        // Dividing by the negated scale mirrors y, as tk_gc_point_to_pixels does.
        py = static_cast<int32_t>((y - static_cast<int64_t>(gc->scaled_origin_y) * 400) * gc->dpi_y / -scale_y) +
             gc->pixel_origin_y;
    }
    const os_text_style style{gc->font, gc->text_colour, gc->text_opaque, gc->text_background, gc->text_align};
    // strlen gives bytes, not characters, so the UTF-8 length goes in as a byte count.
    const int32_t width = os_text_draw(gc->dc, px, py, text, static_cast<int32_t>(std::strlen(text)), &style);
    // The returned width moves the stored point along x only, so the next text carries on where
    // this one ended.
    if (gc->update_position) tk_point_last_move(width, 0);
}

void tk_font_metrics(tk_font_metrics_block* out_metrics, const tk_gc* gc)
{
    *out_metrics = tk_font_metrics_block{};
    // A null GC falls back to the current context; the block stays all zero when there is none or
    // the metrics call fails.
    if (!gc) gc = tk_gc_current();
    if (!gc) return;
    os_text_metrics metrics;
    if (!os_font_metrics(gc->font, &metrics)) return;
    *out_metrics = tk_font_metrics_block{metrics.ascent,           metrics.descent,        metrics.height,
                                         metrics.internal_leading, metrics.external_leading, metrics.max_char_width,
                                         metrics.ave_char_width};
}
