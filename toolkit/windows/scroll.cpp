// Scroll offsets: read from the bars or the record, set by the toolkit's clamping and centring
// rule, and moved by scroll-bar requests.
#include "toolkit/windows/scroll.h"

#include <algorithm>
#include <cerrno>

#include "platform/os_error.h"
#include "platform/os_scrollbar.h"
#include "platform/os_window.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/drag.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"

namespace {

// The style bit whose presence means the axis has a system scroll bar.
uint32_t bar_style(int axis) { return axis == TK_AXIS_X ? WS_HSCROLL : WS_VSCROLL; }

bool has_bar(os_hwnd window, int axis) { return (os_get_window_style(window) & bar_style(axis)) != 0; }

// OS units along the axis to pixels and back.
int32_t to_px(int axis, int32_t os) { return axis == TK_AXIS_X ? tk_os_to_px_x(os) : tk_os_to_px_dy(os); }
// Y uses the distance conversion, as positions here are offsets measured downward.
int32_t to_os(int axis, int32_t px) { return axis == TK_AXIS_X ? tk_px_to_os_x(px) : tk_px_to_os_dy(px); }

// Visible client size along the axis in pixels; 0 when the client rectangle cannot be read.
int32_t visible_px(os_hwnd window, int axis)
{
    os_rect client;
    if (!os_get_client_rect(window, &client)) return 0;
    return axis == TK_AXIS_X ? client.right - client.left : client.bottom - client.top;
}

// Works out and stores the axis's position for POS; adds the pixels the content has to move by
// to *SHIFT (positive: right or down).
tk_err place_axis(os_hwnd window, int axis, int32_t pos, int32_t* shift)
{
    // For example, min 0, max 1000, visible 300 and pos 900 gives wanted = max(0, min(900, 700)) =
    // 700; with current 600 the shift gains 600 - 700 = -100. With TK_WF_CENTRE and a range of 200
    // against 300 visible, wanted = 0 - 50 = -50, centring the content.
    tk_scroll_axis state;
    TK_TRY(tk_scroll_axis_read(window, axis, &state));
    const int32_t min = to_px(axis, state.min);
    const int32_t max = to_px(axis, state.max);
    // An empty or inverted extent leaves the position alone and adds no shift.
    if (min >= max) return nullptr;
    const int32_t visible = visible_px(window, axis);
    const int32_t range = max - min;
    int32_t wanted;
    if ((tk_get_window_flags(window) & TK_WF_CENTRE) && range < visible)
        wanted = min - (visible - range) / 2;
    else
        wanted = std::max(min, std::min(to_px(axis, pos), max - visible));
    const int32_t current = to_px(axis, state.pos);
    if (wanted == current) return nullptr;
    const int32_t stored = to_os(axis, wanted);
    // A window with a bar keeps its position in the bar, any other toolkit window in its record.
    if (state.bar) {
        os_scroll_info info{0, 0, 0, stored, stored};
        os_set_scroll_info(window, axis, &info, SIF_POS);
    } else if (tk_window* record = tk_window_record(window)) {
        (axis == TK_AXIS_X ? record->scroll_x : record->scroll_y) = stored;
    }
    *shift += current - wanted;
    return nullptr;
}

// Moves the client area's content, keeping a drag box shown in it intact.
tk_err scroll_client(os_hwnd window, int32_t dx, int32_t dy)
{
    // A zero shift on both axes scrolls nothing.
    if (dx == 0 && dy == 0) return nullptr;
    uint32_t flags = SW_INVALIDATE | SW_ERASE;
    // Child windows move with the content unless the window has TK_WF_SCROLL_CLIENT_ONLY.
    if (!(tk_get_window_flags(window) & TK_WF_SCROLL_CLIENT_ONLY)) flags |= SW_SCROLLCHILDREN;
    tk_drag_box_hide(window);
    bool done = os_scroll_window(window, dx, dy, flags);
    tk_drag_box_show(window);
    return done ? nullptr : tk_os_last_error_always("ScrollWindowEx", nullptr);
}

// One pass of re-clamping both axes to the present visible size.
tk_err reclamp_once(os_hwnd window)
{
    // Shifts are indexed by axis, so both axes' moves end in one scroll of the client.
    int32_t shift[2] = {0, 0};
    for (int axis : {TK_AXIS_X, TK_AXIS_Y}) {
        tk_scroll_axis state;
        TK_TRY(tk_scroll_axis_read(window, axis, &state));
        // The page is brought in step with the present client size before the position is
        // re-placed.
        const int32_t visible = tk_scroll_visible(window, axis);
        if (state.bar) {
            os_scroll_info info{0, 0, visible, 0, 0};
            os_set_scroll_info(window, axis, &info, SIF_PAGE);
        } else if (tk_window* record = tk_window_record(window)) {
            (axis == TK_AXIS_X ? record->page_x : record->page_y) = visible;
        }
        // Re-placing at the stored position pulls it back into range, e.g. after the window grew
        // past the end of the extent.
        TK_TRY(place_axis(window, axis, state.pos, &shift[axis]));
    }
    return scroll_client(window, shift[TK_AXIS_X], shift[TK_AXIS_Y]);
}

// Guards tk_scroll_reclamp against re-entry: a nested call only sets reclamp_again so the outer
// call goes round again.
int reclamp_depth = 0;
bool reclamp_again = false;

}  // namespace

tk_err tk_scroll_axis_read(os_hwnd window, int axis, tk_scroll_axis* out_axis)
{
    *out_axis = tk_scroll_axis{0, 0, 0, 0, 0, false};
    if (has_bar(window, axis)) {
        out_axis->bar = true;
        os_scroll_info info;
        if (os_get_scroll_info(window, axis, &info)) {
            *out_axis = tk_scroll_axis{info.min, info.max, info.page, info.pos, info.track_pos, true};
            return nullptr;
        }
        // No bar to read, or a request it does not take: an all-zero state.
        int code = os_last_error();
        if (code == ENOENT || code == EINVAL) return nullptr;
        return tk_os_last_error_always("GetScrollInfo", nullptr);
    }
    if (tk_window* record = tk_window_record(window)) {
        if (axis == TK_AXIS_X)
            *out_axis = tk_scroll_axis{record->extent_xmin, record->extent_xmax, record->page_x, record->scroll_x,
                                       record->scroll_x, false};
        else
            *out_axis = tk_scroll_axis{-record->extent_ymax, -record->extent_ymin, record->page_y, record->scroll_y,
                                       record->scroll_y, false};
    }
    return nullptr;
}

int32_t tk_scroll_visible(os_hwnd window, int axis) { return to_os(axis, visible_px(window, axis)); }

tk_err tk_scroll_axis_set(os_hwnd window, int axis, int32_t pos)
{
    int32_t shift[2] = {0, 0};
    // Only the given axis can gain a shift; the other stays 0.
    TK_TRY(place_axis(window, axis, pos, &shift[axis]));
    return scroll_client(window, shift[TK_AXIS_X], shift[TK_AXIS_Y]);
}

tk_err tk_set_extent(os_hwnd window, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax)
{
    if (tk_window* record = tk_window_record(window)) {
        record->extent_xmin = xmin;
        record->extent_xmax = xmax;
        record->extent_ymin = ymin;
        record->extent_ymax = ymax;
    }
    for (int axis : {TK_AXIS_X, TK_AXIS_Y}) {
        const int32_t visible = tk_scroll_visible(window, axis);
        if (has_bar(window, axis)) {
            // The bar's y range is negated and swapped the same way tk_scroll_axis_read reads the
            // record.
            os_scroll_info info{axis == TK_AXIS_X ? xmin : -ymax, axis == TK_AXIS_X ? xmax : -ymin, visible, 0, 0};
            os_set_scroll_info(window, axis, &info, SIF_RANGE | SIF_PAGE);
        } else if (tk_window* record = tk_window_record(window)) {
            (axis == TK_AXIS_X ? record->page_x : record->page_y) = visible;
        }
    }
    // Size limits follow the new extent and may change the client size, so both axes are re-read
    // and re-placed afterwards.
    tk_window_apply_size_limits(window);
    int32_t shift[2] = {0, 0};
    for (int axis : {TK_AXIS_X, TK_AXIS_Y}) {
        tk_scroll_axis state;
        TK_TRY(tk_scroll_axis_read(window, axis, &state));
        TK_TRY(place_axis(window, axis, state.pos, &shift[axis]));
    }
    return scroll_client(window, shift[TK_AXIS_X], shift[TK_AXIS_Y]);
}

bool tk_scroll_reclamp(os_hwnd window)
{
    // A re-entrant call does no work, returns false and asks the outer call for another round.
    if (reclamp_depth > 0) {
        reclamp_again = true;
        return false;
    }
    ++reclamp_depth;
    // Scrolling may change the client size (and so come back here); the outer call goes round once
    // more for each such change, a few times at most.
    for (int round = 0; round < 4; ++round) {
        reclamp_again = false;
        tk_report_handler_error(reclamp_once(window));
        if (!reclamp_again || !os_is_window(window)) break;
    }
    --reclamp_depth;
    return true;
}

void tk_scroll_request(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    const int axis = message == WM_HSCROLL ? TK_AXIS_X : TK_AXIS_Y;
    tk_scroll_axis state;
    tk_err err = tk_scroll_axis_read(window, axis, &state);
    if (err) {
        tk_report_handler_error(err);
        return;
    }
    const int32_t visible = tk_scroll_visible(window, axis);
    // A line is a tenth of the visible size, e.g. 600 visible gives 60; below 10 a line step is 0.
    const int32_t line = visible / 10;
    const int32_t p = state.pos;
    const int32_t mn = state.min;
    const int32_t mx = state.max;
    int32_t wanted;
    switch (os_low_word(wparam)) {
    case SB_LINEUP: wanted = std::max(p - line, mn); break;
    // Moves toward the end stop at mx - visible so the last page fills the view; moves toward the
    // start stop at mn.
    case SB_LINEDOWN: wanted = std::min(p + line, mx - visible); break;
    case SB_PAGEUP: wanted = std::max(p - visible, mn); break;
    case SB_PAGEDOWN: wanted = std::min(p + visible, mx - visible); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: wanted = std::max(std::min(state.track, mx - visible), mn); break;
    case SB_TOP: wanted = mn; break;
    case SB_BOTTOM: wanted = mx - visible; break;
    // Other request codes are ignored.
    default: return;
    }
    // Nothing is moved or raised when the position would not change.
    if (wanted == p) return;
    err = tk_scroll_axis_set(window, axis, wanted);
    if (err) {
        tk_report_handler_error(err);
        return;
    }
    // The window's open handlers hear of the move only after it succeeded, with the original
    // message.
    tk_raise_open(window, message, wparam, lparam);
}
