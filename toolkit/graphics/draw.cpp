// Moves, lines, rectangles and PLOT shapes in OS units on the current graphics context.
#include "toolkit/graphics/draw.h"

#include <algorithm>
#include <cmath>

#include "platform/os_draw.h"
#include "platform/os_progress.h"
#include "toolkit/graphics/gc.h"

namespace {

// The last four points plotted, in device pixels.
struct Ring {
    // index names the newest slot; (index + 3) & 3 is the slot before it, so 0 goes back to 3.
    os_point points[4];
    int index;
};
// One ring shared by every context and zeroed at the start, so a first line or triangle starts
// from pixel (0, 0); choosing another context does not clear it.
Ring ring{};

os_point last() { return ring.points[ring.index]; }
os_point before_last() { return ring.points[(ring.index + 3) & 3]; }

void store(os_point point)
{
    // Advance, then write, so index always names the newest point; & 3 wraps 3 round to 0.
    ring.index = (ring.index + 1) & 3;
    ring.points[ring.index] = point;
}

os_point to_pixels(const tk_gc* gc, int32_t x, int32_t y)
{
    // Converted with the given context's origin and scale, so points in the ring are already
    // device pixels.
    tk_gc_point_to_pixels(gc, &x, &y);
    return os_point{x, y};
}

// The rectangle from one corner pixel to the other; EXTRA adds the right column and the row above.
os_rect corners(os_point a, os_point b, bool extra)
{
    // min and max let either corner come first; corners (10, 20) and (30, 5) with EXTRA give left
    // 10, top 4, right 31, bottom 20.
    os_rect rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (extra) {
        rect.right += 1;
        rect.top -= 1;
    }
    return rect;
}

int32_t distance(os_point a, os_point b)
{
    // Doubles keep the squares from overflowing, and the result is truncated: (0, 0) to (3, 4)
    // gives 5, to (1, 1) gives 1.
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
}

void plot_shape(const tk_gc* gc, int32_t shape, os_point here)
{
    // Read before tk_plot stores HERE, so FROM is the previous point and BEFORE the one before
    // that.
    const os_point from = last();
    const os_point before = before_last();
    // Every shape group under 64 is a line, so PLOT 5, 13, ..., 61 all end here; unlike tk_draw,
    // the end pixel is not drawn.
    if (shape < 64) {
        os_draw_line(gc->dc, from.x, from.y, here.x, here.y, gc->pen_colour, gc->rop);
        return;
    }
    switch (shape) {
    case 64: os_draw_point(gc->dc, here.x, here.y, gc->pen_colour, gc->rop); break;
    case 80: {
        const os_point triangle[3] = {before, from, here};
        os_draw_polygon(gc->dc, triangle, 3, gc->brush_colour, gc->rop);
        break;
    }
    case 96: {
        // Both corner pixels belong to the rectangle.
        os_rect rect = corners(from, here, false);
        rect.right += 1;
        rect.bottom += 1;
        os_draw_rect(gc->dc, &rect, gc->brush_colour, gc->rop);
        break;
    }
    case 112: {
        // The fourth vertex is HERE plus (BEFORE − FROM): before (0, 0), from (10, 0) and here
        // (10, 5) give (0, 5).
        const os_point shape_points[4] = {before, from, here,
                                          os_point{here.x + before.x - from.x, here.y + before.y - from.y}};
        os_draw_polygon(gc->dc, shape_points, 4, gc->brush_colour, gc->rop);
        break;
    }
    // The radius runs from the last point to this one; the circle uses the pen, the filled shapes
    // the brush.
    case 144: os_draw_circle(gc->dc, from.x, from.y, distance(from, here), gc->pen_colour, gc->rop); break;
    case 176:
        // Centred on BEFORE with radius to HERE; FROM and HERE go in as offsets from the centre
        // and set where the sector starts and ends.
        os_draw_sector(gc->dc, before.x, before.y, distance(before, here), from.x - before.x, from.y - before.y,
                       here.x - before.x, here.y - before.y, gc->brush_colour, gc->rop);
        break;
    // Other shape groups draw nothing, but tk_plot still stores the point.
    default: break;
    }
}

}  // namespace

void tk_move(int32_t x, int32_t y)
{
    // With no context the current point does not move either.
    const tk_gc* gc = tk_gc_current();
    if (!gc) return;
    store(to_pixels(gc, x, y));
}

void tk_draw(int32_t x, int32_t y)
{
    const tk_gc* gc = tk_gc_current();
    if (!gc) return;
    const os_point from = last();
    const os_point to = to_pixels(gc, x, y);
    os_draw_line(gc->dc, from.x, from.y, to.x, to.y, gc->pen_colour, gc->rop);
    // The end pixel in the same way as the line, so a line drawn twice by exclusive-or is gone.
    os_draw_point(gc->dc, to.x, to.y, gc->pen_colour, gc->rop);
    store(to);
}

void tk_rect_fill(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const tk_gc* gc = tk_gc_current();
    if (!gc) return;
    // Both corners are converted and then ordered, so a negative WIDTH or HEIGHT still fills; the
    // extra column and row make the far edges inclusive.
    const os_rect rect = corners(to_pixels(gc, x, y), to_pixels(gc, x + width, y + height), true);
    os_draw_rect(gc->dc, &rect, gc->brush_colour, gc->rop);
}

void tk_rect_fill_exclusive(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const tk_gc* gc = tk_gc_current();
    if (!gc) return;
    const os_rect rect = corners(to_pixels(gc, x, y), to_pixels(gc, x + width, y + height), false);
    os_draw_rect(gc->dc, &rect, gc->brush_colour, gc->rop);
}

void tk_rect_outline(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const tk_gc* gc = tk_gc_current();
    if (!gc) return;
    // The corners go round in order, so (i + 1) & 3 brings the last edge back to the first corner;
    // the ring is not touched, so the current point stays where it was.
    const os_point points[4] = {to_pixels(gc, x, y), to_pixels(gc, x + width, y), to_pixels(gc, x + width, y + height),
                                to_pixels(gc, x, y + height)};
    // Each edge stops short of the next corner, so every pixel is drawn once.
    for (int i = 0; i < 4; ++i) {
        const os_point& from = points[i];
        const os_point& to = points[(i + 1) & 3];
        os_draw_line(gc->dc, from.x, from.y, to.x, to.y, gc->pen_colour, gc->rop);
    }
}

void tk_plot(int32_t code, int32_t x, int32_t y)
{
    const tk_gc* gc = tk_gc_current();
    if (!gc) return;
    const os_point here = to_pixels(gc, x, y);
    // The low three bits pick the action, and only 5 draws; code & ~7 keeps the shape group, so
    // 101 becomes 96, the rectangle.
    if ((code & 7) == 5) plot_shape(gc, code & ~7, here);
    // Stored for every code, including those that draw nothing.
    store(here);
}

// In pixels, not OS units, and readable with no context.
void tk_point_last(int32_t* out_x, int32_t* out_y)
{
    *out_x = last().x;
    *out_y = last().y;
}

void tk_point_last_move(int32_t dx, int32_t dy)
{
    // Changes the newest point in place without advancing the ring, so the point before it is
    // kept.
    ring.points[ring.index].x += dx;
    ring.points[ring.index].y += dy;
}

void tk_beep(int32_t frequency, int32_t duration)
{
    (void)frequency;
    (void)duration;
    // FREQUENCY and DURATION are ignored; every call gives the same bell.
    os_beep();
}

void tk_gdi_flush() { os_draw_flush(); }
