// The snapper's area frame: four corners and four bars around the area that the user drags to
// mark it, and the fill window shown over it just before a snap.
#include <algorithm>

#include "app/acquire/snap.h"
#include "app/core/appmsg.h"
#include "app/process/colour_settings.h"
#include "platform/os_cursor.h"
#include "platform/os_msgids.h"
#include "platform/os_window.h"
#include "toolkit/dialogs/dialog.h"
#include "toolkit/events/handlers.h"
#include "toolkit/graphics/colour.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/drag.h"
#include "toolkit/windows/redraw.h"
#include "toolkit/windows/winops.h"

namespace {

// Indexes 0-3 are the corners and 4-7 the bars, in the order placement_of uses.
constexpr int32_t frame_count = 8;
constexpr int32_t corner_count = 4;
constexpr int32_t frame_background = 13;
constexpr uint32_t corner_colour = 0x00FFFF00;  // yellow

// An entry is null while the frame is hidden. snap_area_show takes a non-null frames[0] to mean
// the frame is already made.
os_hwnd frames[frame_count];
// Made on the first snap_fill_show and deleted by snap_fill_hide.
os_hwnd fill_window = nullptr;
// Set while the program places the frame, so that its own moves are not taken for drags.
bool placing = false;
// The frame window the user last started to drag, -1 for none. Only its moves change the area:
// a window manager that keeps the other windows on the screen moves them too.
int32_t dragged = -1;

// A frame window's top-left corner and size, in screen pixels.
struct Placement {
    int32_t x, y, width, height;
};

// Every window lies outside the area: corners touch it diagonally and bars run along its edges.
// For example, with area left 100, right 300, top 100, bottom 300 and corner size 40, corner 0
// sits at (60, 60) and corner 3 at (300, 300), each 40 square, and bar 4 sits at (100, 100 - t)
// and is 200 wide. Width and height are kept at least 1, so a collapsed area still gets bars.
Placement placement_of(int32_t index)
{
    const SnapArea& a = *snap_area();
    const int32_t k = snap_corner_size();
    const int32_t t = snap_bar_size();
    const int32_t width = std::max(a.right - a.left, 1);
    const int32_t height = std::max(a.bottom - a.top, 1);
    switch (index) {
    case 0: return {a.left - k, a.top - k, k, k};
    case 1: return {a.right, a.top - k, k, k};
    case 2: return {a.left - k, a.bottom, k, k};
    case 3: return {a.right, a.bottom, k, k};
    case 4: return {a.left, a.top - t, width, t};
    case 5: return {a.left, a.bottom, width, t};
    case 6: return {a.left - t, a.top, t, height};
    default: return {a.right, a.top, t, height};
    }
}

void place_all()
{
    // Set around the moves so that moved() ignores the open events these placements cause. Frames
    // not yet made are skipped.
    placing = true;
    for (int32_t i = 0; i < frame_count; ++i) {
        if (!frames[i]) continue;
        const Placement p = placement_of(i);
        os_set_window_pos(frames[i], reinterpret_cast<os_hwnd>(OS_HWND_TOPMOST), p.x, p.y, p.width, p.height,
                          SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    placing = false;
}

// The ref carries the frame index as an integer, stored there by make_frame.
int32_t index_of(void* ref) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(ref)); }

// A corner is a yellow triangle over the half of its square nearest the area.
tk_err redraw_corner(os_hwnd window, void* ref)
{
    const int32_t index = index_of(ref);
    tk_redraw redraw{};
    redraw.window = window;
    int more = 0;
    TK_TRY(tk_redraw_window(&redraw, &more));
    while (more) {
        const int32_t w = redraw.visible.xmax - redraw.visible.xmin;
        const int32_t h = redraw.visible.ymax - redraw.visible.ymin;
        // Work-area points: (0, 0) is the top-left corner, y upwards.
        const int32_t points[corner_count][3][2] = {
            {{w, 0}, {w, -h}, {0, -h}},
            {{0, 0}, {0, -h}, {w, -h}},
            {{0, 0}, {w, 0}, {w, -h}},
            {{0, 0}, {w, 0}, {0, -h}},
        };
        tk_set_colour(corner_colour);
        // The two moves set the first two vertices, and the triangle plot closes the shape with
        // the third.
        tk_plot(TK_PLOT_MOVE, points[index][0][0], points[index][0][1]);
        tk_plot(TK_PLOT_MOVE, points[index][1][0], points[index][1][1]);
        tk_plot(TK_PLOT_TRIANGLE, points[index][2][0], points[index][2][1]);
        TK_TRY(tk_get_rectangle(&redraw, &more));
    }
    return nullptr;
}

// Only select drags start a move. Recording the dragged frame lets moved() ignore the other
// windows; the index stays -1 if WINDOW is not a frame.
tk_err clicked(os_hwnd window, void*, const tk_mouse* mouse)
{
    if (!(mouse->buttons & TK_BUTTON_SELECT_DRAG)) return nullptr;
    dragged = -1;
    for (int32_t i = 0; i < frame_count; ++i)
        if (frames[i] == window) dragged = i;
    tk_drag drag{};
    drag.window = window;
    drag.type = TK_DRAG_MOVE_WINDOW;
    return tk_drag_box(&drag);
}

// Corners show a diagonal resize pointer: 0 and 3 NW-SE, 1 and 2 NE-SW. With Shift held, a corner
// moves the whole area as the bars do, so it shows the all-direction pointer.
tk_err pointer_over(os_hwnd, void* ref, const tk_pointer*, bool* pointer_set)
{
    const int32_t index = index_of(ref);
    int shape = OS_CURSOR_SIZEALL;
    if (index < corner_count && !os_get_key_state(VK_SHIFT))
        shape = index == 0 || index == 3 ? OS_CURSOR_SIZENWSE : OS_CURSOR_SIZENESW;
    os_set_cursor(os_load_cursor(shape));
    *pointer_set = true;
    return nullptr;
}

tk_err moved(os_hwnd window, void* ref, const tk_open_request*)
{
    // Ignores the program's own placements, frames other than the one being dragged, and hidden
    // windows.
    if (placing || index_of(ref) != dragged || !os_is_window_visible(window)) return nullptr;
    os_rect outer;
    if (!os_get_window_rect(window, &outer)) return nullptr;
    const Placement was = placement_of(index_of(ref));
    // An open event that leaves the window where the area puts it changes nothing.
    if (outer.left == was.x && outer.top == was.y) return nullptr;
    snap_area_moved(index_of(ref), outer.left, outer.top, os_get_key_state(VK_CONTROL), os_get_key_state(VK_SHIFT));
    return nullptr;
}

tk_err make_frame(int32_t index)
{
    // Corners use their own template and get a redraw handler; bars show only their background.
    const int32_t key = index < corner_count ? TPL_CORNER : TPL_BAR;
    os_hwnd window = nullptr;
    TK_TRY(tk_create_window(key, nullptr, &window, nullptr));
    frames[index] = window;
    void* ref = reinterpret_cast<void*>(static_cast<intptr_t>(index));
    tk_set_background(window, frame_background);
    TK_TRY(tk_register_click(window, ref, clicked));
    TK_TRY(tk_register_pointer(window, ref, pointer_over));
    TK_TRY(tk_register_open(window, ref, moved));
    if (index < corner_count) TK_TRY(tk_register_redraw(window, ref, redraw_corner));
    return nullptr;
}

void delete_frames()
{
    // Reset so that an index from before cannot match frames made later.
    dragged = -1;
    for (os_hwnd& window : frames) tk_delete_window_var(&window);
}

}  // namespace

// Both sizes are at least 1 pixel, whatever the conversion gives.
int32_t snap_corner_size() { return std::max(tk_os_to_px_x(40), 1); }
int32_t snap_bar_size() { return std::max(tk_os_to_px_x(20), 1); }

os_hwnd snap_area_window(int32_t index) { return index >= 0 && index < frame_count ? frames[index] : nullptr; }

tk_err snap_area_show(bool shown)
{
    if (!shown) {
        delete_frames();
        return nullptr;
    }
    // If the frame is already made, it is neither remade nor placed again.
    if (frames[0]) return nullptr;
    for (int32_t i = 0; i < frame_count; ++i) {
        tk_err err = make_frame(i);
        if (err) {
            delete_frames();
            return err;
        }
    }
    place_all();
    return nullptr;
}

void snap_area_moved(int32_t index, int32_t x, int32_t y, bool ctrl, bool shift)
{
    SnapArea& a = *snap_area();
    const Placement was = placement_of(index);
    // The offset is measured from where the area currently puts this window. For example, if
    // corner 0 moves from (60, 60) to (70, 50), then dx is 10 and dy is -10: left becomes 110 and
    // top 90, and with Ctrl, right becomes 290 and bottom 310.
    const int32_t dx = x - was.x;
    const int32_t dy = y - was.y;
    const bool whole = index >= corner_count || shift;
    if (whole) {
        a.left += dx;
        a.right += dx;
        a.top += dy;
        a.bottom += dy;
    } else {
        // The corner's own edges follow it; with Ctrl the opposite ones move the other way.
        const bool left_edge = index == 0 || index == 2;
        const bool top_edge = index == 0 || index == 1;
        int32_t& moved_x = left_edge ? a.left : a.right;
        int32_t& other_x = left_edge ? a.right : a.left;
        int32_t& moved_y = top_edge ? a.top : a.bottom;
        int32_t& other_y = top_edge ? a.bottom : a.top;
        moved_x += dx;
        moved_y += dy;
        if (ctrl) {
            other_x -= dx;
            other_y -= dy;
        }
        // If the edges cross, Ctrl makes them meet at their midpoint; otherwise the moved edge
        // stops on the other one. For example, if left 100 and right 300 get dx 250 on corner 0,
        // left becomes 300; with Ctrl, right becomes 50, and both edges become 200.
        if (a.left > a.right) {
            if (ctrl) a.left = a.right = (a.left + a.right) / 2;
            else moved_x = other_x;
        }
        if (a.top > a.bottom) {
            if (ctrl) a.top = a.bottom = (a.top + a.bottom) / 2;
            else moved_y = other_y;
        }
    }
    // All eight windows are placed again, including the dragged one, which snaps to the corrected
    // area.
    place_all();
}

tk_err snap_fill_show()
{
    if (!fill_window) TK_TRY(tk_create_window(TPL_FILL, nullptr, &fill_window, nullptr));
    const ColourSettings& colours = colour_settings;
    // Blue, green and red are packed into the top three bytes with the low byte zero, and the
    // background receives this word plus 1.
    const uint32_t word = static_cast<uint32_t>(colours.fore_blue & 0xFF) << 24 |
                          static_cast<uint32_t>(colours.fore_green & 0xFF) << 16 |
                          static_cast<uint32_t>(colours.fore_red & 0xFF) << 8;
    tk_set_background(fill_window, static_cast<int32_t>(1 + word));
    const SnapArea& a = *snap_area();
    // Covers the area at least 1 pixel each way, on top and without taking the focus.
    os_set_window_pos(fill_window, reinterpret_cast<os_hwnd>(OS_HWND_TOPMOST), a.left, a.top,
                      std::max(a.right - a.left, 1), std::max(a.bottom - a.top, 1), SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return nullptr;
}

// The next snap_fill_show makes a new window.
void snap_fill_hide() { tk_delete_window_var(&fill_window); }
