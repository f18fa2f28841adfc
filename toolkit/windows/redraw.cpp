// The redraw protocol over the platform's painting and window contexts.
#include "toolkit/windows/redraw.h"

#include "platform/os_dc.h"
#include "platform/os_draw.h"
#include "platform/os_window.h"
#include "toolkit/graphics/gc.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/drag.h"
#include "toolkit/windows/scroll.h"
#include "toolkit/windows/winops.h"

namespace {

// Gives the device context back the way it was got.
void release_device(os_hwnd window, os_dc dc, const os_paint* paint, uint32_t flags)
{
    // TK_GC_FROM_GET_DC marks a context got by os_get_dc in tk_update_window; any other came from
    // os_begin_paint and must be ended with os_end_paint.
    if (flags & TK_GC_FROM_GET_DC)
        os_release_dc(window, dc);
    else
        os_end_paint(window, paint);
}

// Makes the context on DC current and fills the block; CLIP is what may be drawn, client pixels.
tk_err start(tk_redraw* block, os_dc dc, const os_paint* paint, uint32_t flags, const os_rect& clip)
{
    os_hwnd window = block->window;
    tk_scroll_axis x_axis;
    tk_scroll_axis y_axis;
    os_rect client{0, 0, 0, 0};
    // On any failure the context (null when creation was skipped) is freed, the device released
    // and the drag box shown again, undoing what the caller did before calling, and block->gc
    // stays null.
    tk_err err = tk_scroll_axis_read(window, TK_AXIS_X, &x_axis);
    if (!err) err = tk_scroll_axis_read(window, TK_AXIS_Y, &y_axis);
    tk_gc* gc = err ? nullptr : tk_gc_create();
    if (!err && !gc) err = tk_make_error(TK_ERR_NO_MEMORY);
    if (!err && !os_get_client_rect(window, &client)) err = tk_os_last_error_always("GetClientRect", nullptr);
    if (err) {
        tk_gc_free(gc);
        release_device(window, dc, paint, flags);
        tk_drag_box_show(window);
        return err;
    }
    gc->dc = dc;
    if (paint) gc->paint = *paint;
    gc->flags = flags;
    gc->window = window;
    block->scroll_x = x_axis.pos;
    // Y positions are kept negated (work-area y grows upward), so the stored position is negated
    // back; the context origin is then the negated scroll, which puts work-area points at their
    // client pixels.
    block->scroll_y = -y_axis.pos;
    tk_gc_set_origin(gc, -block->scroll_x, -block->scroll_y);
    gc->window_px = clip;
    tk_gc_select(gc);
    block->gc = gc;
    // The client area in OS units with its top-left corner at (0, 0): a client 200 pixels tall has
    // ymin of minus 200 pixels converted and ymax 0.
    block->visible = tk_box{0, -tk_px_to_os_dy(client.bottom - client.top), tk_px_to_os_x(client.right - client.left), 0};
    // The clip's bottom-left pixel gives the minimum and its top-right the maximum, because pixel
    // y grows downward while OS y grows upward.
    tk_gc_pixel_to_os(gc, clip.left, clip.bottom, &block->graphics.xmin, &block->graphics.ymin);
    tk_gc_pixel_to_os(gc, clip.right, clip.top, &block->graphics.xmax, &block->graphics.ymax);
    return nullptr;
}

}  // namespace

tk_err tk_redraw_window(tk_redraw* block, int* more)
{
    *more = 0;
    block->gc = nullptr;
    os_hwnd window = block->window;
    os_rect update;
    // An empty update region returns with *more 0 and the drag box untouched.
    if (!os_get_update_rect(window, &update)) return nullptr;
    // A drag box drawn over the window comes off first and goes back when the drawing is done.
    tk_drag_box_hide(window);
    os_paint paint;
    os_dc dc = os_begin_paint(window, &paint);
    if (!dc) {
        tk_drag_box_show(window);
        return nullptr;
    }
    // A failing start has already ended the painting and shown the drag box again; *more stays 0.
    TK_TRY(start(block, dc, &paint, 0, paint.paint));
    *more = 1;
    return nullptr;
}

tk_err tk_update_window(tk_redraw* block, int* more)
{
    *more = 0;
    block->gc = nullptr;
    os_hwnd window = block->window;
    os_rect rect;
    os_rect client;
    // Here block->visible is the input: the work-area rectangle to draw into, turned into client
    // pixels and skipped when it lies wholly outside the client.
    TK_TRY(tk_work_box_to_client(window, &block->visible, &rect));
    if (!os_get_client_rect(window, &client)) return tk_os_last_error_always("GetClientRect", nullptr);
    if (rect.right <= client.left || rect.left >= client.right || rect.bottom <= client.top || rect.top >= client.bottom)
        return nullptr;
    tk_drag_box_hide(window);
    os_dc dc = os_get_dc(window);
    os_rect clip;
    // The clip is narrowed to the rectangle so drawing cannot spill out of it; the clip box is
    // then what may really be drawn.
    if (dc) os_intersect_clip_rect(dc, &rect);
    if (!dc || !os_get_clip_box(dc, &clip)) {
        if (dc) os_release_dc(window, dc);
        tk_drag_box_show(window);
        return nullptr;
    }
    TK_TRY(start(block, dc, nullptr, TK_GC_FROM_GET_DC, clip));
    *more = 2;
    return nullptr;
}

tk_err tk_get_rectangle(tk_redraw* block, int* more)
{
    *more = 0;
    // With no context, because nothing was started or it was already ended, the call does nothing.
    tk_gc* gc = block->gc;
    if (!gc) return nullptr;
    // The context is put back and deselected before its device is released; the drag box returns
    // only once drawing is over, then the context is freed and output flushed.
    tk_gc_restore(gc);
    tk_gc_deselect();
    release_device(gc->window, gc->dc, &gc->paint, gc->flags);
    tk_drag_box_show(block->window);
    tk_gc_free(gc);
    block->gc = nullptr;
    os_draw_flush();
    return nullptr;
}
