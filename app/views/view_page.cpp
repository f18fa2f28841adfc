// The views' side of printing: File > Print, Print Setup and Page Size for the current view's
// document, and the overlay that shades what the held printer cannot print on.
#include "app/views/view_page.h"

#include "app/core/appmsg.h"
#include "app/print/page_menu.h"
#include "app/print/print.h"
#include "app/views/view_internal.h"
#include "toolkit/dialogs/printing.h"
#include "toolkit/graphics/colour.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/events/broadcast.h"

namespace {

// Every view of VIEW's document lays out its new page and redraws.
tk_err page_changed(View* view) { return tk_broadcast(APPMSG_PAGE_CHANGED, view, 0); }

// A strip of the page from (LEFT, TOP) to (RIGHT, BOTTOM) in page millipoints (y downwards), drawn
// relative to the redraw's scroll offsets.
void shade(const View* view, const tk_redraw* block, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    if (right <= left || bottom <= top) return;
    const int32_t x0 = view_mpt_to_os(view, left) - block->scroll_x;
    const int32_t x1 = view_mpt_to_os(view, right) - block->scroll_x;
    const int32_t y0 = -view_mpt_to_os(view, top) - block->scroll_y;
    const int32_t y1 = -view_mpt_to_os(view, bottom) - block->scroll_y;
    tk_rect_fill_exclusive(x0, y1, x1 - x0, y0 - y1);
}

tk_err draw_margins(View* view, const tk_redraw* block)
{
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    if (!tk_print_printable_area(72000, &left, &right, &top, &bottom)) return nullptr;
    const int64_t width = view->document->default_width, height = view->document->default_height;
    tk_set_eor_colour(0, 1);
    shade(view, block, 0, 0, left, height);
    shade(view, block, right, 0, width, height);
    shade(view, block, left, 0, right, top);
    shade(view, block, left, bottom, right, height);
    return nullptr;
}

}  // namespace

tk_err view_print(View* view) { return print_document(view->document, view->frame, view->window); }

tk_err view_print_setup(View* view)
{
    bool changed = false;
    TK_TRY(print_setup(view->document, view->window, &changed));
    return changed ? page_changed(view) : nullptr;
}

tk_err view_page_size(View* view, int32_t command)
{
    Document* doc = view->document;
    int32_t width = doc->default_width, height = doc->default_height;
    page_menu_choose(command, &width, &height);
    if (width == doc->default_width && height == doc->default_height) return nullptr;
    doc->default_width = width;
    doc->default_height = height;
    return page_changed(view);
}

bool view_page_ticked(const View* view, int32_t command)
{
    return page_menu_ticked(command, view->document->default_width, view->document->default_height);
}

tk_err view_margins_init()
{
    view_set_margins_overlay(draw_margins);
    return nullptr;
}
