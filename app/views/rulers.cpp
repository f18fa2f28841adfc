// A view's rulers: two child windows along the top and left of its visible area, ticked in the
// view's units from the page's top-left corner, following scroll and zoom.
#include <cstdio>

#include "app/core/appmsg.h"
#include "app/core/dimension.h"
#include "app/views/satellites.h"
#include "app/views/satellites_internal.h"
#include "app/views/view_internal.h"
#include "platform/os_msgids.h"
#include "platform/os_window.h"
#include "toolkit/dialogs/dialog.h"
#include "toolkit/events/handlers.h"
#include "toolkit/graphics/colour.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/font.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/scroll.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"

namespace {

using wide = __int128;

constexpr int32_t os16 = 65536;
// Label text: 5 pt (sixteenths of a point).
constexpr int32_t label_size = 80;

tk_font label_font()
{
    static tk_font font = tk_font_create("Arial", 0, label_size);
    return font;
}

// The distance of FN/FD units in OS units (16.16) at the zoom.
wide step_of(wide unit_numerator, wide unit_denominator, int64_t fn, int64_t fd, int32_t multiplier, int32_t divider)
{
    return wide{fn} * unit_numerator * os16 * multiplier / (wide{fd} * unit_denominator * 400 * divider);
}

// Draws one ruler of VIEW: HORIZONTAL along the top. The ruler's own work area starts at its
// top-left corner, which lies at view work-area (START, ...) along its axis.
tk_err draw_ruler(View* view, const tk_redraw* block, bool horizontal)
{
    const int32_t axis = horizontal ? 0 : 1;
    const int32_t resolution = view_resolution(view, axis);
    int64_t fn = 1, fd = 1, step = 0;
    ruler_spacing(view->units, resolution, view->zoom_multiplier, view->zoom_divider, &fn, &fd, &step);
    int64_t un = 0, ud = 1;
    if (!dim_unit_scale(view->units, resolution, &un, &ud)) dim_unit_scale(view->units, 90, &un, &ud);
    // Work-area position (OS units along the axis, growing away from the page's corner) of the
    // ruler's first unit of length.
    const int32_t length = horizontal ? block->visible.xmax - block->visible.xmin : block->visible.ymax - block->visible.ymin;
    const int32_t start = horizontal ? view->state.scroll_x + view->ruler_margin_x : -(view->state.scroll_y - view->ruler_margin_y);
    const int32_t thickness = horizontal ? view->ruler_margin_y : view->ruler_margin_x;

    tk_set_desktop_colour(1);
    tk_rect_fill(block->graphics.xmin, block->graphics.ymin, block->graphics.xmax - block->graphics.xmin,
                 block->graphics.ymax - block->graphics.ymin);
    tk_set_desktop_colour(7);
    tk_set_text_colour(tk_desktop_colour(7));
    if (tk_font font = label_font()) tk_font_select(font);
    // Millipoints per tick, as a fraction; the first tick at or before the ruler's start.
    const wide tick_num = wide{fn} * un;
    const wide tick_den = wide{fd} * ud;
    const wide first_mpt = wide{view_os_to_mpt(view, start)};
    wide k = first_mpt * tick_den / tick_num - 1;
    const int64_t most_ticks = 4096;
    for (int64_t i = 0; i < most_ticks; ++i, ++k) {
        const wide mpt = k * tick_num / tick_den;
        const int32_t at = view_mpt_to_os(view, static_cast<int64_t>(mpt)) - start;
        if (at < 0) continue;
        if (at > length) break;
        const bool label = k % 10 == 0;
        const bool half = k % 5 == 0;
        const int32_t tick = label ? thickness : half ? thickness / 2 : thickness / 4;
        if (horizontal) {
            tk_move(at, -thickness);
            tk_draw(at, -thickness + tick);
        } else {
            tk_move(thickness, -at);
            tk_draw(thickness - tick, -at);
        }
        if (label) {
            char text[16];
            const wide value = k * fn / fd;
            std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(value % 1000));
            if (horizontal)
                tk_font_paint(text, TK_PAINT_OS_UNITS, at + 4, -thickness / 2 + 2);
            else
                tk_font_paint(text, TK_PAINT_OS_UNITS, 4, -at - 20);
        }
    }
    (void)step;
    return nullptr;
}

tk_err redraw_horizontal(os_hwnd window, void* ref)
{
    tk_redraw block{};
    block.window = window;
    int more = 0;
    TK_TRY(tk_redraw_window(&block, &more));
    tk_err first = nullptr;
    while (more) {
        if (!first) first = draw_ruler(static_cast<View*>(ref), &block, true);
        TK_TRY(tk_get_rectangle(&block, &more));
    }
    return first;
}

tk_err redraw_vertical(os_hwnd window, void* ref)
{
    tk_redraw block{};
    block.window = window;
    int more = 0;
    TK_TRY(tk_redraw_window(&block, &more));
    tk_err first = nullptr;
    while (more) {
        if (!first) first = draw_ruler(static_cast<View*>(ref), &block, false);
        TK_TRY(tk_get_rectangle(&block, &more));
    }
    return first;
}

void delete_ruler(os_hwnd* window, View* view, tk_window_fn fn)
{
    if (!*window) return;
    tk_deregister_redraw(*window, view, fn);
    tk_delete_window(*window);
    *window = nullptr;
}

tk_err make_ruler(View* view, int32_t key, os_hwnd* out_window, tk_window_fn fn)
{
    if (*out_window) return nullptr;
    os_hwnd window = nullptr;
    TK_TRY(tk_create_window(key, nullptr, &window, view->window));
    tk_err err = tk_register_redraw(window, view, fn);
    if (err) {
        tk_delete_window(window);
        return err;
    }
    *out_window = window;
    return nullptr;
}

}  // namespace

void delete_rulers(View* view)
{
    delete_ruler(&view->horizontal_ruler, view, redraw_horizontal);
    delete_ruler(&view->vertical_ruler, view, redraw_vertical);
}

void ruler_spacing(int32_t unit, int32_t resolution, int32_t multiplier, int32_t divider, int64_t* out_numerator,
                   int64_t* out_denominator, int64_t* out_step)
{
    if (resolution <= 0) resolution = 90;
    if (multiplier <= 0 || divider <= 0) multiplier = divider = 1;
    int64_t un = 0, ud = 1;
    if (!dim_unit_scale(unit, resolution, &un, &ud)) dim_unit_scale(DIM_PX, resolution, &un, &ud);
    int64_t fn = 1, fd = 1;
    wide step = step_of(un, ud, fn, fd, multiplier, divider);
    // Coarser by tens until the ticks stand 12 OS units apart (the bound only guards the loop).
    while (step < 12 * os16 && fn < int64_t{1000000000000}) {
        fn *= 10;
        step = step_of(un, ud, fn, fd, multiplier, divider);
    }
    // A unit many times wider than that is cut into tenths (pixels are not cut).
    if (unit != DIM_PX && fn == 1 && step > 600 * os16) {
        fd = 10;
        step = step_of(un, ud, fn, fd, multiplier, divider);
    } else if (step > 60 * os16 && (fn >= 10 || unit != DIM_PX)) {
        if (fn >= 10) fn /= 5; else fd = 5;
        step = step_of(un, ud, fn, fd, multiplier, divider);
    } else if (step > 24 * os16 && (fn >= 10 || unit != DIM_PX)) {
        if (fn >= 10) fn /= 2; else fd = 2;
        step = step_of(un, ud, fn, fd, multiplier, divider);
    }
    *out_numerator = fn;
    *out_denominator = fd;
    *out_step = step > INT64_MAX ? INT64_MAX : static_cast<int64_t>(step);
}

tk_err rulers_place(View* view)
{
    if (!view || !view->window) return nullptr;
    if (!view->rulers_shown) {
        delete_rulers(view);
        return nullptr;
    }
    tk_err err = make_ruler(view, TPL_HRULER, &view->horizontal_ruler, redraw_horizontal);
    if (!err) err = make_ruler(view, TPL_VRULER, &view->vertical_ruler, redraw_vertical);
    if (err) {
        // The view works on without them.
        delete_rulers(view);
        return err;
    }
    os_rect client{};
    os_get_client_rect(view->window, &client);
    const int32_t across = tk_os_to_px_x(view->ruler_margin_x);
    const int32_t down = tk_os_to_px_dy(view->ruler_margin_y);
    const int32_t width = client.right - client.left;
    const int32_t height = client.bottom - client.top;
    os_set_window_pos(view->horizontal_ruler, nullptr, across, 0, width > across ? width - across : 1, down,
                      SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    os_set_window_pos(view->vertical_ruler, nullptr, 0, down, across, height > down ? height - down : 1,
                      SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return rulers_redraw(view);
}

tk_err rulers_redraw(View* view)
{
    if (!view) return nullptr;
    if (view->horizontal_ruler) TK_TRY(tk_force_redraw_all(view->horizontal_ruler));
    if (view->vertical_ruler) TK_TRY(tk_force_redraw_all(view->vertical_ruler));
    return nullptr;
}

tk_err rulers_toggle(int32_t on)
{
    View* view = current_view;
    if (!view) return nullptr;
    const int32_t shown = on < 0 ? !view->rulers_shown : on != 0;
    if (shown == view->rulers_shown) return nullptr;
    // The page keeps its place on the screen: the scroll offsets move by the room the rulers take.
    const int32_t old_x = view->ruler_margin_x, old_y = view->ruler_margin_y;
    view->rulers_shown = shown;
    TK_TRY(view_zoom_changed(view));
    tk_window_state state{};
    TK_TRY(tk_get_window_state(view->window, &state));
    TK_TRY(tk_set_scroll(view->window, state.scroll_x - (view->ruler_margin_x - old_x),
                         state.scroll_y + (view->ruler_margin_y - old_y)));
    TK_TRY(tk_get_window_state(view->window, &view->state));
    TK_TRY(view_redraw(view));
    return rulers_place(view);
}
