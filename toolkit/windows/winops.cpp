// Window operations in OS units over the platform's pixel geometry.
#include "toolkit/windows/winops.h"

#include "platform/os_sizelimits.h"
#include "platform/os_window.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/handlers.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/mouse.h"
#include "toolkit/windows/scroll.h"
#include "toolkit/windows/window.h"

namespace {

// Where the z-order request of an open block puts the window: the window to go below (or an
// OS_HWND_... place) and the positioning flags.
void stacking(os_hwnd window, intptr_t behind, os_hwnd* out_after, uint32_t* out_flags)
{
    *out_after = nullptr;
    *out_flags = SWP_NOACTIVATE | SWP_SHOWWINDOW;
    os_hwnd parent = os_get_parent(window);
    // The special behind values map to OS placements, and any other value is taken as a window
    // handle.
    switch (behind) {
    case TK_BEHIND_TOP: *out_after = reinterpret_cast<os_hwnd>(OS_HWND_TOP); return;
    case TK_BEHIND_BOTTOM: *out_after = reinterpret_cast<os_hwnd>(OS_HWND_BOTTOM); return;
    case TK_BEHIND_UNCHANGED: *out_flags |= SWP_NOZORDER; return;
    case TK_BEHIND_TOPMOST: *out_after = reinterpret_cast<os_hwnd>(OS_HWND_TOPMOST); return;
    case TK_BEHIND_NOT_TOPMOST: *out_after = reinterpret_cast<os_hwnd>(OS_HWND_NOTOPMOST); return;
    // Hiding replaces the flags, dropping SWP_SHOWWINDOW, and leaves the z-order alone.
    case TK_BEHIND_HIDE: *out_flags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_HIDEWINDOW; return;
    default: break;
    }
    auto other = reinterpret_cast<os_hwnd>(behind);
    // Behind itself leaves the z-order unchanged, and behind its parent sends the window to the
    // bottom of its siblings.
    if (other == window) {
        *out_flags |= SWP_NOZORDER;
    } else if (parent && other == parent) {
        *out_after = reinterpret_cast<os_hwnd>(OS_HWND_BOTTOM);
    } else {
        *out_after = other;
    }
}

tk_err open_window(os_hwnd window, const tk_box& visible, int32_t scroll_x, int32_t scroll_y, intptr_t behind)
{
    os_rect outer;
    os_rect client;
    os_point origin{0, 0};
    if (!os_get_window_rect(window, &outer)) return tk_os_last_error_always("GetWindowRect", nullptr);
    if (!os_get_client_rect(window, &client)) return tk_os_last_error_always("GetClientRect", nullptr);
    if (!os_client_to_screen(window, &origin)) return tk_os_last_error_always("ClientToScreen", nullptr);
    // The outer rectangle that puts the client area exactly on the requested one.
    const int32_t left = tk_os_to_px_x(visible.xmin);
    // The top pixel edge comes from ymax because OS y grows upward.
    const int32_t top = tk_os_to_screen_px_y(visible.ymax);
    const int32_t right = tk_os_to_px_x(visible.xmax);
    const int32_t bottom = tk_os_to_screen_px_y(visible.ymin);
    // Moves the outer rectangle by the distance the client origin must move: outer.left 100,
    // client origin 108 and requested left 300 give 292, keeping the 8-pixel frame.
    os_point position{outer.left + (left - origin.x), outer.top + (top - origin.y)};
    // The frame thickness is kept by adding the change in client width: outer 416, client 400 and
    // requested 600 give 616.
    const int32_t width = (outer.right - outer.left) + ((right - left) - (client.right - client.left));
    const int32_t height = (outer.bottom - outer.top) + ((bottom - top) - (client.bottom - client.top));
    // A child's position is given in its parent's client coordinates.
    if (os_hwnd parent = os_get_parent(window)) {
        if (!os_screen_to_client(parent, &position)) return tk_os_last_error_always("ScreenToClient", nullptr);
    }
    os_hwnd after;
    uint32_t flags;
    stacking(window, behind, &after, &flags);
    tk_window_apply_size_limits(window);
    // Cleared before the failure check, so a failed move does not leave the flag set.
    tk_set_window_flags(window, TK_WF_POSITIONING, 0);
    bool placed = os_set_window_pos(window, after, position.x, position.y, width, height, flags);
    tk_set_window_flags(window, 0, TK_WF_POSITIONING);
    if (!placed) return tk_os_last_error_always("SetWindowPos", nullptr);
    // Scrolling comes after the resize because the position is clamped against the visible size,
    // which has just changed.
    TK_TRY(tk_scroll_axis_set(window, TK_AXIS_X, scroll_x));
    // The vertical axis position is minus the work-area y of the top edge.
    return tk_scroll_axis_set(window, TK_AXIS_Y, -scroll_y);
}

}  // namespace

tk_err tk_open_window(const tk_window_state* block)
{
    return open_window(block->window, block->visible, block->scroll_x, block->scroll_y, block->behind);
}

tk_err tk_open_window(const tk_open_request* block)
{
    return open_window(block->window, block->visible, block->scroll_x, block->scroll_y, block->behind);
}

tk_err tk_open_centred(os_hwnd window, int32_t n)
{
    tk_window_state state;
    TK_TRY(tk_get_window_state(window, &state));
    const tk_screen* screen = tk_screen_info();
    const int32_t width = state.visible.xmax - state.visible.xmin;
    const int32_t height = state.visible.ymax - state.visible.ymin;
    // The x offset cycles over four steps to the right and the y offset over five steps down,
    // since OS y grows upward; n = 6 gives two steps right and one step down.
    state.visible.xmin = (screen->width_os - width) / 2 + (n % 4) * tk_cascade_step_x();
    state.visible.ymin = (screen->height_os - height) / 2 - (n % 5) * tk_cascade_step_y();
    state.visible.xmax = state.visible.xmin + width;
    state.visible.ymax = state.visible.ymin + height;
    state.behind = TK_BEHIND_TOP;
    return tk_open_window(&state);
}

tk_err tk_get_window_outline(os_hwnd window, tk_box* out_box)
{
    os_rect outer;
    if (!os_get_window_rect(window, &outer)) return tk_os_last_error_always("GetWindowRect", nullptr);
    *out_box = tk_box{tk_px_to_os_x(outer.left), tk_screen_px_to_os_y(outer.bottom), tk_px_to_os_x(outer.right),
                      tk_screen_px_to_os_y(outer.top)};
    return nullptr;
}

tk_err tk_close_window(os_hwnd window)
{
    tk_pointer_states_cancel(window);
    os_show_window(window, SW_HIDE);
    tk_window_walk walk;
    // A protected walk, because an EV_OWNER_CLOSED handler may delete windows while the loop runs.
    for (tk_window* record = tk_window_walk_begin(&walk); record; record = tk_window_walk_next(&walk)) {
        if (record->owner != window) continue;
        os_hwnd owned = record->window;
        tk_pointer_states_cancel(owned);
        tk_scan scan;
        tk_handler_entry entry;
        // Only the first handler of each owned window is called, and an owned window with none is
        // just left open.
        if (scan.next(EV_OWNER_CLOSED, 0, tk_word_of(owned), TK_ANY, &entry)) {
            auto fn = tk_handler_as<tk_window_fn>(entry.fn);
            tk_report_handler_error(fn(owned, reinterpret_cast<void*>(entry.ref)));
        }
    }
    // Releases the walk's slot for later walks.
    tk_window_walk_end(&walk);
    return nullptr;
}

tk_err tk_delete_window(os_hwnd window)
{
    tk_pointer_states_cancel(window);
    tk_window_walk walk;
    for (tk_window* record = tk_window_walk_begin(&walk); record; record = tk_window_walk_next(&walk)) {
        if (record->owner != window) continue;
        tk_pointer_states_cancel(record->window);
        // Frees only the records; the owned windows go when their owner is destroyed below.
        tk_window_record_free(record->window);
    }
    tk_window_walk_end(&walk);
    // The record is freed before the window is destroyed, so messages sent during destruction no
    // longer find it.
    tk_window_record_free(window);
    if (!os_destroy_window(window)) return tk_os_last_error_always("DestroyWindow", nullptr);
    return nullptr;
}

tk_err tk_set_scroll(os_hwnd window, int32_t scroll_x, int32_t scroll_y)
{
    tk_window_state state;
    // The present geometry and the window above are reused, so only the offsets change.
    TK_TRY(tk_get_window_state(window, &state));
    state.scroll_x = scroll_x;
    state.scroll_y = scroll_y;
    return tk_open_window(&state);
}

tk_err tk_work_box_to_client(os_hwnd window, const tk_box* box, os_rect* out_rect)
{
    tk_scroll_axis x_axis;
    tk_scroll_axis y_axis;
    TK_TRY(tk_scroll_axis_read(window, TK_AXIS_X, &x_axis));
    TK_TRY(tk_scroll_axis_read(window, TK_AXIS_Y, &y_axis));
    const int32_t scroll_x = x_axis.pos;
    const int32_t scroll_y = -y_axis.pos;
    *out_rect = os_rect{tk_os_to_px_x(box->xmin - scroll_x), tk_os_to_px_dy(scroll_y - box->ymax),
                        tk_os_to_px_x(box->xmax - scroll_x), tk_os_to_px_dy(scroll_y - box->ymin)};
    return nullptr;
}

tk_err tk_force_redraw(os_hwnd window, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax)
{
    const tk_box box{xmin, ymin, xmax, ymax};
    os_rect rect;
    TK_TRY(tk_work_box_to_client(window, &box, &rect));
    // The true argument erases the area before it is repainted.
    os_invalidate_rect(window, &rect, true);
    return nullptr;
}

tk_err tk_force_redraw_all(os_hwnd window)
{
    os_invalidate_rect(window, nullptr, true);
    return nullptr;
}

void tk_set_background(os_hwnd window, int32_t code)
{
    // A window without a record ignores the code.
    if (tk_window* record = tk_window_record(window)) record->background = code;
}

void tk_raise_open(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    tk_window_state state;
    tk_err err = tk_get_window_state(window, &state);
    // Errors are reported rather than returned because the caller is handling a message.
    if (err) {
        tk_report_handler_error(err);
        return;
    }
    tk_open_request request{state.window, state.visible, state.scroll_x, state.scroll_y, state.behind,
                            message, lparam, wparam};
    tk_scan scan;
    tk_handler_entry entry;
    // Every EV_OPEN handler of the window gets the same request, built once from the present
    // state.
    while (scan.next(EV_OPEN, 0, tk_word_of(window), TK_ANY, &entry)) {
        auto fn = tk_handler_as<tk_open_fn>(entry.fn);
        tk_report_handler_error(fn(window, reinterpret_cast<void*>(entry.ref), &request));
    }
}

void tk_window_apply_size_limits(os_hwnd window) { os_window_apply_size_limits(window); }

void tk_window_fixed_size(os_hwnd window, os_lparam minmax_info)
{
    tk_window* record = tk_window_record(window);
    auto* info = reinterpret_cast<os_minmax_info*>(minmax_info);
    if (!record || !info) return;
    // The extent's width and height in pixels become the only size the window may take.
    os_point size{tk_os_to_px_x(record->extent_xmax - record->extent_xmin),
                  tk_os_to_px_dy(record->extent_ymax - record->extent_ymin)};
    info->max_size = size;
    // Setting minimum and maximum tracking sizes to the same value stops the user from resizing
    // the window.
    info->min_track_size = size;
    info->max_track_size = size;
}
