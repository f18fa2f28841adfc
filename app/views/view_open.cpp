// Opening and closing views: the record, its window and handlers, where the window goes, and the
// close sequence with its question.
#include "app/core/appmsg.h"
#include "app/core/choices.h"
#include "app/core/quit.h"
#include "app/views/satellites.h"
#include "app/views/view.h"
#include "app/views/view_commands.h"
#include "app/views/view_internal.h"
#include "app/views/view_window.h"
#include "toolkit/base/heap.h"
#include "toolkit/base/report.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/handlers.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/scroll.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"

namespace {

tk_err click_handler(os_hwnd, void* ref, const tk_mouse* mouse)
{
    // The current tool of the toolbox takes the click once there is a toolbox.
    auto* view = static_cast<View*>(ref);
    view_make_current(view);
    // A drag with Shift held carries the frame out of the view as a file.
    if (mouse->buttons == TK_BUTTON_SELECT_DRAG && os_get_key_state(VK_SHIFT)) return view_drag_out(view);
    return tool_click(view, mouse);
}

// The view became the active window: the toolbox and the info palette come to it.
tk_err activate_handler(os_hwnd, void* ref, os_hwnd, int32_t state)
{
    if (state == 0) return nullptr;
    auto* view = static_cast<View*>(ref);
    view_make_current(view);
    return satellites_follow(view);
}

tk_err close_handler(os_hwnd, void* ref)
{
    tk_err err = view_close(static_cast<View*>(ref));
    app_quit_if_empty(err);
    // With documents left, the error is the toolkit's to report.
    return doc_count() > 0 ? err : nullptr;
}

// The window moved, changed size or scrolled: the panes follow it.
tk_err open_handler(os_hwnd window, void* ref, const tk_open_request*)
{
    auto* view = static_cast<View*>(ref);
    TK_TRY(tk_get_window_state(window, &view->state));
    TK_TRY(rulers_place(view));
    return view == current_view ? satellites_follow(view) : nullptr;
}

// Registers (or, with REGISTER false, removes) every handler of the view's window. Removing never
// stops half-way.
tk_err handlers(View* view, bool register_them)
{
    os_hwnd window = view->window;
    if (!register_them) {
        tk_deregister_click(window, view, click_handler);
        tk_deregister_activate(window, view, activate_handler);
        tk_deregister_close(window, view, close_handler);
        tk_deregister_open(window, view, open_handler);
        tk_deregister_redraw(window, view, view_redraw_handler);
        tk_deregister_key(window, view, view_key_handler);
        tk_deregister_drop_query(window, view, view_drop_query);
        tk_deregister_drop_load(window, view, view_drop_load);
        tk_deregister_drop_done(window, view, view_drop_done);
        return nullptr;
    }
    TK_TRY(tk_register_click(window, view, click_handler));
    TK_TRY(tk_register_activate(window, view, activate_handler));
    TK_TRY(tk_register_close(window, view, close_handler));
    TK_TRY(tk_register_open(window, view, open_handler));
    TK_TRY(tk_register_redraw(window, view, view_redraw_handler));
    TK_TRY(tk_register_key(window, view, view_key_handler));
    TK_TRY(tk_register_drop_query(window, view, view_drop_query));
    TK_TRY(tk_register_drop_load(window, view, view_drop_load));
    return tk_register_drop_done(window, view, view_drop_done);
}

// The options of a new view from the choices.
void take_choices(View* view)
{
    view->rulers_shown = choices.default_rulers != 0;
    view->zoom_multiplier = 1;
    view->zoom_divider = 1;
    view->zoom_history[0][0] = view->zoom_history[0][1] = 1;
    view->zoom_end = 1;
    view->units = choices.default_units;
    view->toolbox_shown = choices.default_tools != 0;
    view->info_shown = choices.default_info != 0;
    view->print_margins_shown = choices.default_print != 0;
    view->dither = choices.default_dither != 0;
    view->toolbox_offset[0] = choices.tools_x;
    view->toolbox_offset[1] = choices.tools_y;
    view->info_offset[0] = choices.info_x;
    view->info_offset[1] = choices.info_y;
}

// The room kept for the rulers: 48 OS units taken to whole screen pixels.
void ruler_margins(View* view)
{
    if (!view->rulers_shown) {
        view->ruler_margin_x = view->ruler_margin_y = 0;
        return;
    }
    view->ruler_margin_x = tk_px_to_os_x(tk_os_to_px_x(VIEW_RULER_MARGIN));
    view->ruler_margin_y = tk_px_to_os_dy(tk_os_to_px_dy(VIEW_RULER_MARGIN));
}

// Sizes the window from the choices when they describe a box, centres it with the cascade step
// for the views open before it, and puts it in front.
tk_err place_window(View* view)
{
    tk_window_state state;
    TK_TRY(tk_get_window_state(view->window, &state));
    if (choices.window_x0 < choices.window_x1 && choices.window_y0 < choices.window_y1) {
        state.visible.xmax = state.visible.xmin + (choices.window_x1 - choices.window_x0);
        state.visible.ymin = state.visible.ymax - (choices.window_y1 - choices.window_y0);
        state.behind = TK_BEHIND_HIDE;
        TK_TRY(tk_open_window(&state));
    }
    TK_TRY(tk_open_centred(view->window, view_count_all() - 1));
    return tk_get_window_state(view->window, &view->state);
}

// Takes away everything view_open made, in reverse order.
void dismantle(View* view)
{
    view_drop_display(view);
    satellites_view_closing(view);
    if (view->window) {
        handlers(view, false);
        view_window_delete(view->window);
        view->window = nullptr;
    }
    if (current_view == view) view_make_current(nullptr);
    Document* doc = view->document;
    view_unlink(view);
    tk_heap_free(&view);
    doc_retitle(doc);
}

}  // namespace

tk_err view_open(Document* doc, View* copy, View** out_view)
{
    if (out_view) *out_view = nullptr;
    View* view = nullptr;
    TK_TRY(tk_heap_alloc(&view, sizeof(View)));
    view_link(doc, view);
    take_choices(view);
    if (copy) view->frame = copy->frame;
    view->scale = view_scale_of(view->zoom_multiplier, view->zoom_divider);
    ruler_margins(view);

    tk_err err = view_window_create(&view->window);
    if (!err) {
        tk_set_background(view->window, 2);
        tk_set_window_flags(view->window, TK_WF_SCROLL_CLIENT_ONLY, 0);
        doc_retitle(doc);
        err = handlers(view, true);
    }
    if (!err) err = tk_get_window_state(view->window, &view->state);
    if (!err) err = tk_broadcast(APPMSG_VIEW_OPENED, view, 0);
    if (!err) {
        // A frame that cannot be decoded is reported and the view shows nothing for it.
        tk_report_error(frame_load(doc, view, view->frame));
        err = view_build_display(view);
    }
    if (!err) {
        view_extent_compute(view, view->extent);
        err = tk_set_extent(view->window, view->extent[0], view->extent[1], view->extent[2], view->extent[3]);
    }
    if (!err) err = place_window(view);
    if (err) {
        static tk_error_block kept;
        err = tk_error_keep(&kept, nullptr, err);
        dismantle(view);
        return err;
    }
    view_window_focus(view->window);
    view_make_current(view);
    // Without its rulers, toolbox or info palette the view still works: their failure is reported.
    tk_report_error(rulers_place(view));
    tk_report_error(satellites_follow(view));
    if (out_view) *out_view = view;
    return nullptr;
}

tk_err view_close(View* view, bool* out_closed)
{
    if (out_closed) *out_closed = false;
    Document* doc = view->document;
    if (doc->view_count == 1 && doc->modified) {
        view_make_current(view);
        int32_t answer = -1;
        TK_TRY(view_ask_modified(view->window, &answer));
        if (answer == 1) return view_save_dialog(view);
        if (answer != 0) return nullptr;
    }
    if (out_closed) *out_closed = true;
    return view_remove(view);
}

tk_err view_remove(View* view)
{
    static tk_error_block kept;
    tk_err first_error = tk_error_keep(&kept, nullptr, tk_broadcast(APPMSG_VIEW_CLOSING, view, 0));
    Document* doc = view->document;
    if (doc->view_count > 1) {
        // The frame goes out of memory when no other view shows it.
        view_drop_display(view);
        view_frame_unload(view, view->frame);
    }
    dismantle(view);
    if (doc->view_count == 0) {
        tk_err err = doc_destroy(&doc);
        first_error = tk_error_keep(&kept, first_error, err);
    }
    return first_error;
}

tk_err view_zoom_changed(View* view)
{
    view->scale = view_scale_of(view->zoom_multiplier, view->zoom_divider);
    ruler_margins(view);
    TK_TRY(view_build_display(view));
    view_extent_compute(view, view->extent);
    return tk_set_extent(view->window, view->extent[0], view->extent[1], view->extent[2], view->extent[3]);
}
