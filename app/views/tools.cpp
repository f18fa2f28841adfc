// The four tools in a view: place (move the image, a Ctrl-line to rotate), pan, frame (the
// selection rectangle with its eight handles) and magnify, and choosing between them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "app/core/dimension.h"
#include "app/core/edit.h"
#include "app/process/geometry.h"
#include "app/views/satellites.h"
#include "app/views/satellites_internal.h"
#include "app/views/view_internal.h"
#include "platform/os_message.h"
#include "platform/os_msgids.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/keys.h"
#include "toolkit/graphics/colour.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/drag.h"
#include "toolkit/windows/scroll.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"

namespace {

// OS units around a handle that still take it.
constexpr int32_t handle_reach = 12;
// Side of each drawn handle square in OS units; selection_box grows by this plus 4 so a redraw
// covers handles that stand half outside the rectangle.
constexpr int32_t handle_size = 8;

// --- positions -------------------------------------------------------------------------------------

struct PagePoint {
    // Page millipoints, y growing downwards.
    int64_t x, y;  // page millipoints, y downwards
};

PagePoint page_point(const View* view, int32_t screen_x, int32_t screen_y)
{
    tk_window_state state{};
    tk_get_window_state(view->window, &state);
    // Screen to work area: subtract the visible top-left corner and add the scroll offsets.
    const int32_t work_x = screen_x - state.visible.xmin + state.scroll_x;
    const int32_t work_y = screen_y - state.visible.ymax + state.scroll_y;
    // Work-area y is negative below the top, so it is negated to give page y growing downwards. A
    // failed state read leaves state zeroed.
    return {view_os_to_mpt(view, work_x), view_os_to_mpt(view, -work_y)};
}

// --- the selection ------------------------------------------------------------------------------------

// Edges of the selection being dragged: which of left, top, right, bottom follow the pointer.
struct Grip {
    bool left, top, right, bottom;
};

// The one frame-tool drag of the program. start holds the edges at the press; now holds them after
// the last pointer move, unnormalised, so a dragged edge may cross the opposite one and the
// rectangle flips. active also stops tool_draw drawing handles.
struct SelectionDrag {
    View* view;
    Grip grip;
    PagePoint press;
    int64_t start[4];  // left, top, right, bottom when the drag began
    int64_t now[4];
    bool active;
} drag;

// Clamps to plus or minus 2^30 so the value fits the int32 selection fields; 3,000,000,000 becomes
// 1,073,741,824.
int32_t held(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, -(int64_t{1} << 30), int64_t{1} << 30)); }

// The selection's work-area box in VIEW (OS units), grown by the handles.
tk_box selection_box(const View* view, const int32_t selection[4])
{
    // The far edges are summed in 64 bits before conversion, so a large position plus width cannot
    // overflow int32.
    const int32_t x0 = view_mpt_to_os(view, selection[0]);
    const int32_t x1 = view_mpt_to_os(view, int64_t{selection[0]} + selection[2]);
    const int32_t y0 = -view_mpt_to_os(view, selection[1]);
    const int32_t y1 = -view_mpt_to_os(view, int64_t{selection[1]} + selection[3]);
    const int32_t grow = handle_size + 4;
    // Grown by handle_size + 4 = 12 OS units on each side.
    return {std::min(x0, x1) - grow, std::min(y0, y1) - grow, std::max(x0, x1) + grow, std::max(y0, y1) + grow};
}

// Redraws where the selection of every view of DOC is drawn.
void redraw_selection(Document* doc)
{
    // Views with no selection are skipped, so a redraw must come before their flag is cleared.
    for (View* view = doc->views; view; view = view->next) {
        if (!view->selection_set) continue;
        const tk_box box = selection_box(view, view->selection);
        tk_force_redraw(view->window, box.xmin, box.ymin, box.xmax, box.ymax);
    }
}

// Sets the selection of every view of DOC (the one selection of the program); every other view
// loses its own.
void selection_store(Document* doc, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    struct Set {
        Document* doc;
        int32_t rect[4];
    } set = {doc, {held(std::min(left, right)), held(std::min(top, bottom)), held(std::abs(right - left)),
                   held(std::abs(bottom - top))}};
    // Every view of the program is visited; views of other documents lose their selection and are
    // redrawn whole.
    view_for_each(
        [](View* view, void* ref) {
            auto* s = static_cast<Set*>(ref);
            if (view->selection_set && view->document != s->doc) {
                view->selection_set = 0;
                tk_force_redraw_all(view->window);
            }
        },
        &set);
    // The first call redraws the old rectangle and the second the new one, so both the vacated and
    // the new areas are refreshed.
    redraw_selection(doc);
    for (View* view = doc->views; view; view = view->next) {
        // Every view of DOC gets the same rectangle, including views that had none.
        view->selection_set = 1;
        std::copy(set.rect, set.rect + 4, view->selection);
    }
    redraw_selection(doc);
}

void selection_clear(Document* doc)
{
    // Redrawn before the flags clear, because redraw_selection skips views without a selection; in
    // the other order nothing would be redrawn.
    redraw_selection(doc);
    for (View* view = doc->views; view; view = view->next) view->selection_set = 0;
}

tk_err frame_drag_progress(void*, void*, const tk_mouse* mouse)
{
    if (!drag.active || !drag.view) return nullptr;
    // The pointer counts as held within the view's visible area, so that the rectangle never runs
    // off where it can be seen.
    tk_window_state state{};
    TK_TRY(tk_get_window_state(drag.view->window, &state));
    // Minus one on xmax and plus one on ymin keep the clamped point inside the visible area.
    const int32_t x = std::clamp(mouse->x, state.visible.xmin, state.visible.xmax - 1);
    const int32_t y = std::clamp(mouse->y, state.visible.ymin + 1, state.visible.ymax);
    const PagePoint at = page_point(drag.view, x, y);
    const int64_t dx = at.x - drag.press.x, dy = at.y - drag.press.y;
    const Grip& g = drag.grip;
    // No edge gripped means the body was pressed, and all four edges move by the pointer's offset.
    const bool body = !g.left && !g.top && !g.right && !g.bottom;
    // With only the right edge gripped, start right 10000 and dx 2000, now[2] becomes 12000 and
    // the other edges stay put.
    drag.now[0] = drag.start[0] + (g.left || body ? dx : 0);
    drag.now[1] = drag.start[1] + (g.top || body ? dy : 0);
    drag.now[2] = drag.start[2] + (g.right || body ? dx : 0);
    drag.now[3] = drag.start[3] + (g.bottom || body ? dy : 0);
    selection_store(drag.view->document, drag.now[0], drag.now[1], drag.now[2], drag.now[3]);
    // The palette follows every step of the drag.
    return info_update(drag.view);
}

tk_err frame_drag_end(void*, void*, const tk_box*)
{
    // Cleared before the redraw so that tool_draw adds the handles.
    drag.active = false;
    if (!drag.view) return nullptr;
    View* view = drag.view;
    drag.view = nullptr;
    // Drawn complete, handles and all.
    redraw_selection(view->document);
    return info_update(view);
}

tk_err start_drag(View* view, tk_drag_end_fn end, tk_drag_progress_fn progress, int32_t type, const tk_box* box)
{
    tk_window_state state{};
    TK_TRY(tk_get_window_state(view->window, &state));
    tk_drag block{};
    block.window = view->window;
    block.type = type;
    // Without a box, the drag box is the view's visible area.
    block.box = box ? *box : state.visible;
    block.parent = state.visible;
    TK_TRY(tk_drag_box(&block));
    // The handlers are installed only after tk_drag_box succeeds.
    tk_set_drag_handlers(view, nullptr, end, progress);
    return nullptr;
}

tk_err frame_click(View* view, const tk_mouse* mouse)
{
    const PagePoint at = page_point(view, mouse->x, mouse->y);
    // At least 1 millipoint, so a point exactly on an edge still takes its handle when
    // handle_reach converts to 0.
    const int64_t reach = std::max<int64_t>(view_os_to_mpt(view, handle_reach), 1);
    const bool has = view->selection_set != 0;
    const int64_t l = view->selection[0], t = view->selection[1];
    const int64_t r = l + view->selection[2], b = t + view->selection[3];
    Grip grip{};
    bool on_handle = false;
    bool in_body = false;
    if (has) {
        const bool near_l = std::llabs(at.x - l) <= reach, near_r = std::llabs(at.x - r) <= reach;
        const bool near_t = std::llabs(at.y - t) <= reach, near_b = std::llabs(at.y - b) <= reach;
        const bool near_cx = std::llabs(at.x - (l + r) / 2) <= reach, near_cy = std::llabs(at.y - (t + b) / 2) <= reach;
        const bool x_handle = near_l || near_r || near_cx, y_handle = near_t || near_b || near_cy;
        // A handle sits where a column (left, centre, right) meets a row (top, middle, bottom),
        // except the centre of both. Near the top and the centre column gives a grip on the top
        // edge alone.
        if (x_handle && y_handle && !(near_cx && near_cy)) {
            grip = {near_l, near_t, near_r, near_b};
            on_handle = true;
        }
        // Strict comparisons: a press on the border itself is not inside the body.
        in_body = at.x > l && at.x < r && at.y > t && at.y < b;
    }
    const bool dragging = mouse->buttons == TK_BUTTON_SELECT_DRAG || mouse->buttons == TK_BUTTON_ADJUST_DRAG;
    if (!dragging) {
        // A click outside the selection clears it.
        if (has && !on_handle && !in_body && mouse->buttons == TK_BUTTON_SELECT) {
            selection_clear(view->document);
            return info_update(view);
        }
        return nullptr;
    }
    // The adjust button works only on what is there.
    if (mouse->buttons == TK_BUTTON_ADJUST_DRAG && !on_handle && !in_body) return nullptr;
    // Any earlier drag state is wiped before this one is set up.
    drag = {};
    drag.view = view;
    drag.press = at;
    drag.active = true;
    if (on_handle || in_body) {
        drag.grip = grip;
        drag.start[0] = l, drag.start[1] = t, drag.start[2] = r, drag.start[3] = b;
    } else {
        // A new rectangle from the press point, whose far corner follows the pointer.
        drag.grip = {false, false, true, true};
        drag.start[0] = drag.start[2] = at.x;
        drag.start[1] = drag.start[3] = at.y;
        // Stored at once as an empty rectangle, so selections in other documents go as the drag
        // begins.
        selection_store(view->document, at.x, at.y, at.x, at.y);
    }
    return start_drag(view, frame_drag_end, frame_drag_progress, TK_DRAG_POINTER, nullptr);
}

// --- place -----------------------------------------------------------------------------------------

struct LineDrag {
    View* view;
    int32_t press_x, press_y;
    int32_t last_x, last_y;
} line;

tk_err line_progress(void*, void*, const tk_mouse* mouse)
{
    // Only the last point is kept; line_end works from press and last point alone.
    line.last_x = mouse->x;
    line.last_y = mouse->y;
    return nullptr;
}

tk_err line_end(void*, void*, const tk_box*)
{
    View* view = line.view;
    line.view = nullptr;
    if (!view) return nullptr;
    const double dx = line.last_x - line.press_x;
    const double dy = line.last_y - line.press_y;
    // A click without movement opens no dialog.
    if (dx == 0 && dy == 0) return nullptr;
    // The direction in degrees is folded from -180..180 into 45..135, so every line gives an angle
    // within 45 degrees of vertical.
    double angle = std::atan2(dy, dx) * 180.0 / M_PI;
    if (angle < 0) angle += 180;
    if (angle < 45) angle += 90;
    if (angle > 135) angle -= 90;
    // Offset from 90 degrees as 16.16 fixed point: a drag of dx 100, dy 10 gives about 5.71
    // degrees, 95.71 after folding, and about 374249.
    const int32_t fixed = static_cast<int32_t>(std::lround((angle - 90) * 65536.0));
    return open_rotate_dialog_at(view, fixed);
}

struct MoveDrag {
    View* view;
    int32_t press_x, press_y;  // screen OS units
    int32_t last_x, last_y;
} moving;

tk_err move_progress(void*, void*, const tk_mouse* mouse)
{
    moving.last_x = mouse->x;
    moving.last_y = mouse->y;
    const FrameState* state = moving.view ? view_frame_state(moving.view) : nullptr;
    // No palette update when the view shows no image.
    if (!state || !state->image) return nullptr;
    // The palette's X and Y follow the box.
    return info_show_position(moving.view, state->image->transform[4] + view_os_to_mpt(moving.view, mouse->x - moving.press_x),
                              state->image->transform[5] + view_os_to_mpt(moving.view, moving.press_y - mouse->y));
}

tk_err move_end(void*, void*, const tk_box*)
{
    View* view = moving.view;
    moving.view = nullptr;
    const FrameState* state = view ? view_frame_state(view) : nullptr;
    if (!state || !state->image) return nullptr;
    // The same conversion as move_progress, applied once at the drop.
    const int64_t dx = view_os_to_mpt(view, moving.last_x - moving.press_x);
    const int64_t dy = view_os_to_mpt(view, moving.press_y - moving.last_y);
    if (dx == 0 && dy == 0) return nullptr;
    // The new position is held within plus or minus 2^30 before the int32 edit.
    return view_move_image(view, held(state->image->transform[4] + dx), held(state->image->transform[5] + dy));
}

tk_err place_click(View* view, const tk_mouse* mouse)
{
    // Only a select drag places; plain clicks and adjust drags do nothing.
    if (mouse->buttons != TK_BUTTON_SELECT_DRAG) return nullptr;
    // With Ctrl held, the drag draws a line whose angle opens the rotate dialog instead of moving
    // the image.
    if (os_get_key_state(VK_CONTROL)) {
        line = {view, mouse->x, mouse->y, mouse->x, mouse->y};
        return start_drag(view, line_end, line_progress, TK_DRAG_POINTER, nullptr);
    }
    const FrameState* state = view_frame_state(view);
    if (!state || !state->image || state->image->x_res <= 0 || state->image->y_res <= 0) return nullptr;
    const Image* image = state->image;
    const PagePoint at = page_point(view, mouse->x, mouse->y);
    const int64_t left = image->transform[4], top = image->transform[5];
    // 72000 millipoints per inch: 300 pixels at 150 pixels per inch span 144000 millipoints.
    const int64_t right = left + int64_t{image->width} * 72000 / image->x_res;
    const int64_t bottom = top + int64_t{image->height} * 72000 / image->y_res;
    // A press outside the image starts no move.
    if (at.x < left || at.x >= right || at.y < top || at.y >= bottom) return nullptr;
    // The image's box on the screen follows the pointer.
    tk_window_state win{};
    TK_TRY(tk_get_window_state(view->window, &win));
    tk_box box{};
    // Work-area x converts to screen x by adding the visible left edge and subtracting the scroll
    // offset.
    box.xmin = win.visible.xmin - win.scroll_x + view_mpt_to_os(view, left);
    box.xmax = win.visible.xmin - win.scroll_x + view_mpt_to_os(view, right);
    // Page y is negated into work-area y before the same shift, so the top edge gives ymax.
    box.ymax = win.visible.ymax - win.scroll_y - view_mpt_to_os(view, top);
    box.ymin = win.visible.ymax - win.scroll_y - view_mpt_to_os(view, bottom);
    // Press and last point start equal, so a drop without a progress event moves nothing.
    moving = {view, mouse->x, mouse->y, mouse->x, mouse->y};
    return start_drag(view, move_end, move_progress, TK_DRAG_BOX, &box);
}

// --- pan -------------------------------------------------------------------------------------------

struct PanDrag {
    View* view;
    int32_t last_x, last_y;
} pan;

tk_err pan_progress(void*, void*, const tk_mouse* mouse)
{
    if (!pan.view) return nullptr;
    tk_window_state state{};
    TK_TRY(tk_get_window_state(pan.view->window, &state));
    // The scroll offsets change by the pointer's movement since the last event, so the page moves
    // with the pointer.
    TK_TRY(tk_set_scroll(pan.view->window, state.scroll_x - (mouse->x - pan.last_x), state.scroll_y - (mouse->y - pan.last_y)));
    pan.last_x = mouse->x;
    pan.last_y = mouse->y;
    // view->state is re-read from the window, so the rulers work from the scroll it now has.
    TK_TRY(tk_get_window_state(pan.view->window, &pan.view->state));
    return rulers_place(pan.view);
}

tk_err pan_end(void*, void*, const tk_box*)
{
    pan.view = nullptr;
    return nullptr;
}

tk_err pan_click(View* view, const tk_mouse* mouse)
{
    if (mouse->buttons != TK_BUTTON_SELECT_DRAG && mouse->buttons != TK_BUTTON_ADJUST_DRAG) return nullptr;
    pan = {view, mouse->x, mouse->y};
    return start_drag(view, pan_end, pan_progress, TK_DRAG_POINTER, nullptr);
}

// --- magnify ---------------------------------------------------------------------------------------

// Sets the zoom to the ratio NUMERATOR : DENOMINATOR of the current zoom, reduced to fit 32 bits.
tk_err zoom_by(View* view, int64_t numerator, int64_t denominator)
{
    // Non-positive factors are ignored.
    if (numerator <= 0 || denominator <= 0) return nullptr;
    int64_t m = int64_t{view->zoom_multiplier} * numerator;
    int64_t d = int64_t{view->zoom_divider} * denominator;
    // Reduced by the common divisor: a zoom of 3:2 times 4:6 is 12:12, which becomes 1:1.
    const int64_t common = std::gcd(m, d);
    m /= common;
    d /= common;
    while (m > 100000 || d > 100000) m = (m + 1) / 2, d = (d + 1) / 2;
    return zoom_set(view, static_cast<int32_t>(std::max<int64_t>(m, 1)), static_cast<int32_t>(std::max<int64_t>(d, 1)));
}

struct MagnifyDrag {
    View* view;
    PagePoint press;
    int32_t last_x, last_y;
} magnify;

tk_err magnify_progress(void*, void*, const tk_mouse* mouse)
{
    magnify.last_x = mouse->x;
    magnify.last_y = mouse->y;
    return nullptr;
}

tk_err magnify_end(void*, void*, const tk_box*)
{
    View* view = magnify.view;
    magnify.view = nullptr;
    if (!view) return nullptr;
    // The box runs from the press point, fixed at the press in page terms, to the last pointer
    // position.
    const PagePoint far = page_point(view, magnify.last_x, magnify.last_y);
    const int64_t left = std::min(far.x, magnify.press.x), top = std::min(far.y, magnify.press.y);
    const int64_t width = std::llabs(far.x - magnify.press.x), height = std::llabs(far.y - magnify.press.y);
    // A box with no width or height changes nothing.
    if (width <= 0 || height <= 0) return nullptr;
    tk_window_state state{};
    TK_TRY(tk_get_window_state(view->window, &state));
    // The box fills the visible area: the smaller of the two ratios.
    const int64_t across = state.visible.xmax - state.visible.xmin, down = state.visible.ymax - state.visible.ymin;
    const int64_t box_across = std::max<int64_t>(view_mpt_to_os(view, width), 1);
    const int64_t box_down = std::max<int64_t>(view_mpt_to_os(view, height), 1);
    // The two ratios are compared by cross-multiplying. A visible area of 800 by 600 and a box of
    // 400 by 100 give 80000 < 240000, so the zoom grows by 800:400; 600:100 would push the box off
    // the sides.
    if (across * box_down < down * box_across)
        TK_TRY(zoom_by(view, across, box_across));
    else
        TK_TRY(zoom_by(view, down, box_down));
    // Runs after the zoom, so the box's top-left corner converts at the new scale and lands at the
    // visible top-left corner.
    TK_TRY(tk_set_scroll(view->window, view_mpt_to_os(view, left), -view_mpt_to_os(view, top)));
    TK_TRY(tk_get_window_state(view->window, &view->state));
    return rulers_place(view);
}

tk_err magnify_click(View* view, const tk_mouse* mouse)
{
    switch (mouse->buttons) {
    // Select moves forward in the zoom history, adjust back.
    case TK_BUTTON_SELECT: return zoom_next(view);
    case TK_BUTTON_ADJUST: return zoom_previous(view);
    case TK_BUTTON_SELECT_DRAG:
        magnify = {view, page_point(view, mouse->x, mouse->y), mouse->x, mouse->y};
        // A select drag spans a box to zoom into; adjust drags do nothing.
        return start_drag(view, magnify_end, magnify_progress, TK_DRAG_POINTER, nullptr);
    default: return nullptr;
    }
}

// The image's size in OS units at its resolution, or false without one.
bool image_os_size(const View* view, int64_t* out_width, int64_t* out_height)
{
    const FrameState* state = view_frame_state(view);
    if (!state || !state->image || state->image->x_res <= 0 || state->image->y_res <= 0) return false;
    *out_width = std::max<int64_t>(int64_t{state->image->width} * 180 / state->image->x_res, 1);
    *out_height = std::max<int64_t>(int64_t{state->image->height} * 180 / state->image->y_res, 1);
    return true;
}

// Fits the image into AREA_WIDTH x AREA_HEIGHT OS units.
tk_err fit(View* view, int64_t area_width, int64_t area_height)
{
    int64_t width = 0, height = 0;
    if (!image_os_size(view, &width, &height) || area_width <= 0 || area_height <= 0) return nullptr;
    // The tighter axis sets the ratio. An image of 900 by 600 in an area of 1800 by 600 gives
    // 1080000 > 540000, so the zoom is 600:600 (1:1), not the 2:1 the width would allow.
    int64_t m = height * area_width > width * area_height ? area_height : area_width;
    int64_t d = height * area_width > width * area_height ? height : width;
    while (m > 100000 || d > 100000) m = (m + 1) / 2, d = (d + 1) / 2;
    return zoom_set(view, static_cast<int32_t>(m), static_cast<int32_t>(d));
}

// The selection in page millipoints from the four fields of the frame pane.
enum : int32_t { FIELD_X = 20, FIELD_Y = 21, FIELD_W = 22, FIELD_H = 23 };

}  // namespace

// --- choosing tools ----------------------------------------------------------------------------------

void tool_selected(int32_t tool, View* view, int32_t selected)
{
    // The selection shows only under the frame tool.
    if (tool == TOOL_FRAME && view && view->document) redraw_selection(view->document);
    (void)selected;
}

// Choosing the current tool again does nothing.
tk_err tool_choose(int32_t tool)
{
    if (tool < 0 || tool >= TOOL_COUNT) return nullptr;
    View* view = current_view;
    const int32_t old = tool_current();
    if (old == tool) return nullptr;
    // The old tool is told before the current tool changes, while tool_current still names it.
    tool_selected(old, view, 0);
    // The palette is closed and reopened so that it shows the new tool's pane.
    info_close();
    tool_set_current(tool);
    tk_err err = nullptr;
    if (view && view->info_shown) err = info_show(view);
    tool_selected(tool, view, 1);
    return err;
}

tk_err tool_click(View* view, const tk_mouse* mouse)
{
    switch (tool_current()) {
    case TOOL_PLACE: return place_click(view, mouse);
    case TOOL_PAN: return pan_click(view, mouse);
    case TOOL_FRAME: return frame_click(view, mouse);
    case TOOL_MAGNIFY: return magnify_click(view, mouse);
    default: return nullptr;
    }
}

tk_err tool_draw(View* view, const tk_redraw* block)
{
    // The selection is drawn only under the frame tool.
    if (tool_current() != TOOL_FRAME || !view->selection_set) return nullptr;
    // Drawn relative to the visible area's top-left corner, as the image is.
    const int32_t* s = view->selection;
    // Subtracting the block's scroll makes the coordinates relative to the visible area's top-left
    // corner.
    const int32_t x0 = view_mpt_to_os(view, s[0]) - block->scroll_x;
    const int32_t x1 = view_mpt_to_os(view, int64_t{s[0]} + s[2]) - block->scroll_x;
    const int32_t y0 = -view_mpt_to_os(view, s[1]) - block->scroll_y;
    const int32_t y1 = -view_mpt_to_os(view, int64_t{s[1]} + s[3]) - block->scroll_y;
    tk_set_desktop_colour(11);
    // y1 lies below y0 because page y is negated, so the outline starts at the bottom-left corner
    // with height y0 - y1.
    tk_rect_outline(x0, y1, x1 - x0, y0 - y1);
    // The handles, once the rectangle is complete.
    if (drag.active && drag.view && drag.view->document == view->document) return nullptr;
    const int32_t xs[3] = {x0, (x0 + x1) / 2, x1};
    const int32_t ys[3] = {y0, (y0 + y1) / 2, y1};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            if (i != 1 || j != 1)
                tk_rect_fill(xs[i] - handle_size / 2, ys[j] - handle_size / 2, handle_size, handle_size);
    return nullptr;
}

tk_err tool_key(View* view, int32_t* key_code)
{
    // Only virtual keys reach the arrows, and only under the frame tool with a selection.
    if (tool_current() != TOOL_FRAME || !view->selection_set || !(*key_code & TK_KEY_VIRTUAL)) return nullptr;
    // Arrows with Ctrl or Alt are left to other handlers.
    if (*key_code & (TK_KEY_CTRL | TK_KEY_ALT)) return nullptr;
    // The low 16 bits hold the key itself, without the modifier flags.
    const int32_t key = *key_code & 0xFFFF;
    int64_t dx = 0, dy = 0;
    switch (key) {
    case VK_LEFT: dx = -1; break;
    case VK_RIGHT: dx = 1; break;
    case VK_UP: dy = -1; break;
    case VK_DOWN: dy = 1; break;
    default: return nullptr;
    }
    const bool edges = (*key_code & TK_KEY_SHIFT) != 0;
    *key_code = TK_KEY_CLAIMED;
    // One screen pixel at the zoom; with Shift the far edges move, else the whole rectangle.
    const tk_screen* screen = tk_screen_info();
    // One screen pixel in millipoints at the current zoom, 2 OS units when the screen reports no
    // pixel size, and never less than 1.
    const int64_t step_x = std::max<int64_t>(view_os_to_mpt(view, screen->pixel_os_x > 0 ? screen->pixel_os_x : 2), 1);
    const int64_t step_y = std::max<int64_t>(view_os_to_mpt(view, screen->pixel_os_y > 0 ? screen->pixel_os_y : 2), 1);
    const int32_t* s = view->selection;
    int64_t left = s[0], top = s[1], right = int64_t{s[0]} + s[2], bottom = int64_t{s[1]} + s[3];
    if (!edges) left += dx * step_x, top += dy * step_y;
    right += dx * step_x;
    bottom += dy * step_y;
    // A Shift move that would pull the right or bottom edge past the left or top is refused.
    if (right < left || bottom < top) return nullptr;
    selection_store(view->document, left, top, right, bottom);
    return info_update(view);
}

// --- the magnify pane ----------------------------------------------------------------------------------

tk_err magnify_button(View* view, int32_t gadget, int32_t buttons)
{
    // Gadgets 30 to 35 map in order to the ratios 1:5, 1:2, 1:1, 3:2, 2:1 and 3:1.
    static const int32_t fixed[6][2] = {{1, 5}, {1, 2}, {1, 1}, {3, 2}, {2, 1}, {3, 1}};
    if (gadget >= 30 && gadget <= 35) return zoom_set(view, fixed[gadget - 30][0], fixed[gadget - 30][1]);
    const tk_screen* screen = tk_screen_info();
    switch (gadget) {
    // The adjust button moves forward in the history; any other button moves back.
    case 36: return buttons == TK_BUTTON_ADJUST ? zoom_next(view) : zoom_previous(view);
    // Fits the image to the whole screen.
    case 37: return fit(view, screen->width_os, screen->height_os);
    case 38: {
        tk_window_state state{};
        TK_TRY(tk_get_window_state(view->window, &state));
        // Fits the image to the visible area less the room the rulers take.
        return fit(view, state.visible.xmax - state.visible.xmin - view->ruler_margin_x,
                   state.visible.ymax - state.visible.ymin - view->ruler_margin_y);
    }
    case 39: {
        const FrameState* state = view_frame_state(view);
        if (!state || !state->image || state->image->x_res <= 0 || state->image->y_res <= 0) return nullptr;
        const int32_t sx = screen->dpi_x > 0 ? screen->dpi_x : 96, sy = screen->dpi_y > 0 ? screen->dpi_y : 96;
        // The zoom is resolution : screen dpi on the axis with the larger ratio. x_res 300 and
        // y_res 150 at 96 dpi give 300:96.
        if (int64_t{state->image->x_res} * sy > int64_t{state->image->y_res} * sx)
            return zoom_set(view, state->image->x_res, sx);
        return zoom_set(view, state->image->y_res, sy);
    }
    case 40: {
        os_hwnd window = info_window();
        if (!window) return nullptr;
        char text[32];
        TK_TRY(tk_gadget_text_into(window, 40, text, sizeof text));
        int32_t percent = 0;
        TK_TRY(dim_parse_scaled(text, &percent, 0, DIM_NO_UNIT, 0));
        // Percentages below 1 are refused.
        if (percent < 1) return tk_make_error(259);
        // 150 typed gives the zoom 150:100.
        return zoom_set(view, percent, 100);
    }
    default: return nullptr;
    }
}

// --- the frame pane ---------------------------------------------------------------------------------

tk_err selection_fields_show(os_hwnd window, const View* view)
{
    const int32_t* s = view->selection;
    const int64_t values[4] = {s[0], s[1], s[2], s[3]};
    for (int32_t i = 0; i < 4; ++i) {
        // Fields are left blank when the view has no selection.
        char text[48] = "";
        // i % 2 gives axis 0 for x and width, and axis 1 for y and height.
        if (view->selection_set) dim_format_for_view(values[i], view, i % 2, text, sizeof text);
        TK_TRY(tk_set_gadget_text_if_changed(window, FIELD_X + i, text));
    }
    return nullptr;
}

tk_err selection_fields_apply(os_hwnd window, View* view)
{
    int32_t values[4];
    for (int32_t i = 0; i < 4; ++i) {
        char text[64];
        TK_TRY(tk_gadget_text_into(window, FIELD_X + i, text, sizeof text));
        // Each field is parsed in the view's units at the resolution of its axis.
        TK_TRY(dim_parse_length(text, &values[i], view->units, view_resolution(view, i % 2)));
    }
    // Negative sizes are refused; negative positions are accepted.
    if (values[2] < 0 || values[3] < 0) return tk_make_error(259);
    // Summed in 64 bits, so large positions and sizes cannot overflow before held clamps them.
    selection_store(view->document, values[0], values[1], int64_t{values[0]} + values[2], int64_t{values[1]} + values[3]);
    return nullptr;
}

// --- edits of the frame's placement ------------------------------------------------------------------

namespace {

struct Placement {
    int32_t x, y, x_res, y_res;
};

// Applied to the work copy of the frame state. The mask, when present, gets the same placement as
// the image.
tk_err place_edit(void* context, FrameState*, FrameState* work)
{
    const auto* p = static_cast<const Placement*>(context);
    for (Image* image : {work->image, work->mask}) {
        if (!image) continue;
        image->transform[4] = p->x;
        image->transform[5] = p->y;
        image->x_res = p->x_res;
        image->y_res = p->y_res;
    }
    return nullptr;
}

tk_err edit_placement(View* view, const Placement& placement)
{
    Placement p = placement;
    // The change goes through edit_frame as a recorded edit of the frame.
    TK_TRY(edit_frame(view->document, view->frame, view, nullptr, place_edit, &p));
    TK_TRY(view_refresh_frame(view->document, view->frame));
    // Every view showing the same frame recomputes its extent and redraws its rulers, since the
    // image's position and size on the page changed.
    for (View* other = view->document->views; other; other = other->next)
        if (other->frame == view->frame) {
            view_extent_compute(other, other->extent);
            TK_TRY(tk_set_extent(other->window, other->extent[0], other->extent[1], other->extent[2], other->extent[3]));
            TK_TRY(rulers_redraw(other));
        }
    return info_update(view);
}

}  // namespace

tk_err view_move_image(View* view, int32_t x, int32_t y)
{
    const FrameState* state = view_frame_state(view);
    if (!state || !state->image) return nullptr;
    // Moves the image and keeps its resolution.
    return edit_placement(view, {x, y, state->image->x_res, state->image->y_res});
}

tk_err view_set_resolution(View* view, int32_t x_res, int32_t y_res)
{
    const FrameState* state = view_frame_state(view);
    if (!state || !state->image) return nullptr;
    // Resolutions below 1 are refused before any edit is recorded.
    if (x_res < 1 || y_res < 1) return tk_make_error(259);
    // Keeps the image's position and changes only its resolution.
    return edit_placement(view, {state->image->transform[4], state->image->transform[5], x_res, y_res});
}
