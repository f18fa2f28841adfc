// Drawing a view: the redraw handler, partial updates and forced redraws.
#include <algorithm>

#include "app/views/satellites.h"
#include "app/views/view.h"
#include "app/views/view_internal.h"
#include "toolkit/graphics/gc.h"
#include "toolkit/windows/winops.h"

namespace {

// The default table has all three hooks null, so the drawing code can always read overlays->tool
// and the others without checking for a null table.
const ViewOverlays no_overlays = {nullptr, nullptr, nullptr};
const ViewOverlays* overlays = &no_overlays;

// The display image: every band met by the rectangle's rows is filled when it never was, then its
// rows within the rectangle are plotted.
tk_err draw_image(View* view, const tk_redraw* block)
{
    // A view whose display image has been dropped draws no picture, but the tool and the overlays
    // below are still drawn.
    Image* display = view->display;
    if (!display) return nullptr;
    const tk_gc* gc = block->gc;
    // The image's top-left corner in client-relative OS units, then device pixels.
    int32_t left = view_mpt_to_os(view, view->origin[0]) - block->scroll_x;
    int32_t top = -view_mpt_to_os(view, view->origin[1]) - block->scroll_y;
    tk_gc_point_to_pixels(gc, &left, &top);
    const os_rect& clip = gc->window_px;
    // Only display rows inside the clip are drawn; for example, with clip.top 100 and an image top
    // of 40, drawing starts at display row 60.
    const int32_t first = std::max(0, clip.top - top);
    const int32_t end = std::min(display->height, clip.bottom - top);
    if (first >= end || clip.right <= left || clip.left >= left + display->width) return nullptr;
    for (int32_t i = 0; i < display->band_count; ++i) {
        const ImageBand& band = display->bands[i];
        if (band.end_row <= first || band.first_row >= end) continue;
        // A band whose block is still null has never been filled, so it is sampled from the frame
        // only when it first comes into view.
        if (!band.block) TK_TRY(view_fill_band(view, i));
        TK_TRY(view_plot_band(view, i, left, top));
    }
    return nullptr;
}

}  // namespace

void view_set_overlays(const ViewOverlays* table) { overlays = table ? table : &no_overlays; }

void view_set_margins_overlay(tk_err (*margins)(View* view, const tk_redraw* block))
{
    // A single static table is shared by every call: it copies the table current at that moment,
    // so a later view_set_overlays call discards this margins hook.
    static ViewOverlays with_margins;
    with_margins = *overlays;
    with_margins.margins = margins;
    overlays = &with_margins;
}

const ViewOverlays* view_overlays() { return overlays; }

tk_err view_draw_rectangle(View* view, const tk_redraw* block, int32_t kind)
{
    // Only a full draw touches the display image, and only a failure there throws the image away.
    if (kind == VIEW_DRAW_ALL) {
        tk_err err = draw_image(view, block);
        if (err) {
            // The next redraw starts again from a fresh display image.
            view_drop_display(view);
            return err;
        }
    }
    if (kind == VIEW_DRAW_ALL || kind == VIEW_DRAW_TOOL) TK_TRY(tool_draw(view, block));
    if ((kind == VIEW_DRAW_ALL || kind == VIEW_DRAW_TOOL) && overlays->tool) TK_TRY(overlays->tool(view, block));
    if ((kind == VIEW_DRAW_ALL || kind == VIEW_DRAW_SNAPPER) && overlays->snapper) TK_TRY(overlays->snapper(view, block));
    if ((kind == VIEW_DRAW_ALL || kind == VIEW_DRAW_MARGINS) && view->print_margins_shown && overlays->margins)
        TK_TRY(overlays->margins(view, block));
    return nullptr;
}

namespace {

// Runs a redraw or update loop started with START, drawing KIND; an error still ends the loop.
tk_err draw_loop(View* view, tk_redraw* block, int more, int32_t kind)
{
    // Keeps the first error of the loop while later errors are dropped.
    static tk_error_block kept;
    tk_err first_error = nullptr;
    while (more) {
        // After an error nothing more is drawn, but rectangles are still fetched until the toolkit
        // reports no more, so the redraw or update is always finished.
        tk_err err = first_error ? nullptr : view_draw_rectangle(view, block, kind);
        first_error = tk_error_keep(&kept, first_error, err);
        err = tk_get_rectangle(block, &more);
        first_error = tk_error_keep(&kept, first_error, err);
    }
    return first_error;
}

}  // namespace

tk_err view_redraw_handler(os_hwnd window, void* ref)
{
    auto* view = static_cast<View*>(ref);
    tk_redraw block{};
    block.window = window;
    int more = 0;
    TK_TRY(tk_redraw_window(&block, &more));
    return draw_loop(view, &block, more, VIEW_DRAW_ALL);
}

tk_err view_redraw(View* view) { return tk_force_redraw_all(view->window); }

// Every view of DOC that shows FRAME gets a new display image and a forced redraw, and a failing
// view does not stop the others; the first error is returned.
tk_err view_refresh_frame(Document* doc, int32_t frame)
{
    static tk_error_block kept;
    tk_err first_error = nullptr;
    for (View* view = doc->views; view; view = view->next) {
        if (view->frame != frame) continue;
        tk_err err = view_build_display(view);
        if (!err) err = view_redraw(view);
        first_error = tk_error_keep(&kept, first_error, err);
    }
    return first_error;
}

// Views on FRAME lose their display image, so their picture stays blank until view_build_display
// is called again.
void view_drop_frame(Document* doc, int32_t frame)
{
    for (View* view = doc->views; view; view = view->next)
        if (view->frame == frame) view_drop_display(view);
}

// BOX is updated in every view of the document, whatever frame each view shows, drawing only the
// layers selected by KIND.
tk_err view_update_part(Document* doc, const tk_box* box, int32_t kind)
{
    static tk_error_block kept;
    tk_err first_error = nullptr;
    for (View* view = doc->views; view; view = view->next) {
        tk_redraw block{};
        block.window = view->window;
        block.visible = *box;
        int more = 0;
        tk_err err = tk_update_window(&block, &more);
        if (!err) err = draw_loop(view, &block, more, kind);
        first_error = tk_error_keep(&kept, first_error, err);
    }
    return first_error;
}

tk_err view_toggle_print_margins()
{
    View* view = current_view;
    if (!view) return nullptr;
    // The window is redrawn both before and after the flag flips, with one forced redraw for each
    // state of the margins.
    TK_TRY(view_redraw(view));
    view->print_margins_shown = !view->print_margins_shown;
    return view_redraw(view);
}
