// The toolbox: one window in the program with the four tool buttons, kept beside the current view
// at that view's offset, and the current tool.
#include <algorithm>

#include "app/core/appmsg.h"
#include "app/views/satellites.h"
#include "app/views/satellites_internal.h"
#include "app/views/view_window.h"
#include "toolkit/dialogs/dialog.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/handlers.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"

namespace {

// The button for tool i is gadget first_button + i, so the four buttons must carry consecutive
// gadget numbers from 102.
constexpr int32_t first_button = 102;

// Survives the toolbox being closed; tool_set_current marks this tool again whenever a new toolbox
// window is made.
int32_t current_tool = TOOL_PLACE;
os_hwnd toolbox = nullptr;
View* toolbox_view = nullptr;  // the view the toolbox stands beside
// Raised around satellite_place in toolbox_show, so the open event that placement causes is not
// stored as a user move.
bool placing = false;          // the program is moving the toolbox, not the user

tk_err toolbox_click(os_hwnd, void*, const tk_mouse* mouse)
{
    // Clicks on any gadget outside the four buttons give a tool outside 0 to TOOL_COUNT - 1 and
    // are ignored.
    const int32_t tool = mouse->gadget - first_button;
    if (tool < 0 || tool >= TOOL_COUNT) return nullptr;
    tk_err err = tool_choose(tool);
    // The view keeps the keyboard.
    if (toolbox_view) view_window_focus(toolbox_view->window);
    return err;
}

// The user moved the toolbox: the view remembers where it stands.
tk_err toolbox_moved(os_hwnd window, void*, const tk_open_request*)
{
    if (!placing && toolbox_view) satellite_store_offset(window, toolbox_view, toolbox_view->toolbox_offset, false);
    return nullptr;
}

tk_err toolbox_closed(os_hwnd, void*)
{
    // Clearing the flag keeps satellites_follow from reopening the toolbox when this view next
    // becomes current.
    if (toolbox_view) toolbox_view->toolbox_shown = 0;
    toolbox_close();
    return nullptr;
}

}  // namespace

void satellite_store_offset(os_hwnd window, const View* view, int32_t offset[2], bool by_bottom)
{
    tk_window_state mine{};
    tk_window_state theirs{};
    // If either window's state cannot be read, offset keeps its old values.
    if (tk_get_window_state(window, &mine) || tk_get_window_state(view->window, &theirs)) return;
    offset[0] = mine.visible.xmin - theirs.visible.xmin;
    // Measured from the view's visible left and top edges: a window top at 700 with the view's top
    // at 900 gives offset[1] = -200.
    offset[1] = (by_bottom ? mine.visible.ymin : mine.visible.ymax) - theirs.visible.ymax;
}

tk_err satellite_place(os_hwnd window, const View* view, const int32_t offset[2], bool by_bottom)
{
    tk_window_state mine{};
    tk_window_state theirs{};
    TK_TRY(tk_get_window_state(window, &mine));
    TK_TRY(tk_get_window_state(view->window, &theirs));
    const int32_t width = mine.visible.xmax - mine.visible.xmin;
    const int32_t height = mine.visible.ymax - mine.visible.ymin;
    const tk_screen* screen = tk_screen_info();
    // Kept on the screen whatever the offset says.
    int32_t x = theirs.visible.xmin + offset[0];
    // With by_bottom the offset names the window's bottom edge, so its height is added to find the
    // top.
    int32_t top = theirs.visible.ymax + offset[1] + (by_bottom ? height : 0);
    // Clamping is skipped when the window is wider or taller than the screen, since std::clamp
    // needs its lower bound no greater than its upper.
    if (screen->width_os > width) x = std::clamp(x, 0, screen->width_os - width);
    // top between height and the screen height keeps the whole window on the screen vertically.
    if (screen->height_os > height) top = std::clamp(top, height, screen->height_os);
    mine.visible = {x, top - height, x + width, top};
    mine.behind = TK_BEHIND_TOP;
    return tk_open_window(&mine);
}

int32_t tool_current() { return current_tool; }

void tool_set_current(int32_t tool)
{
    current_tool = tool;
    if (!toolbox) return;
    for (int32_t i = 0; i < TOOL_COUNT; ++i) {
        if (i == tool)
            tk_select_gadget(toolbox, first_button + i);
        else
            tk_deselect_gadget(toolbox, first_button + i);
    }
}

os_hwnd toolbox_window() { return toolbox; }

void toolbox_close()
{
    if (!toolbox) return;
    tk_deregister_click(toolbox, nullptr, toolbox_click);
    tk_deregister_open(toolbox, nullptr, toolbox_moved);
    tk_deregister_close(toolbox, nullptr, toolbox_closed);
    tk_delete_window(toolbox);
    toolbox = nullptr;
    toolbox_view = nullptr;
}

tk_err toolbox_show(View* view)
{
    // A toolbox standing beside another view is deleted and made again as a child of this view's
    // window.
    if (toolbox && toolbox_view != view) toolbox_close();
    if (!toolbox) {
        os_hwnd window = nullptr;
        TK_TRY(tk_create_window(TPL_TOOLBOX, nullptr, &window, view->window));
        toolbox = window;
        toolbox_view = view;
        tk_err err = tk_register_click(window, nullptr, toolbox_click);
        if (!err) err = tk_register_open(window, nullptr, toolbox_moved);
        if (!err) err = tk_register_close(window, nullptr, toolbox_closed);
        // A failed registration deletes the half-made window through toolbox_close, which also
        // clears toolbox_view.
        if (err) {
            toolbox_close();
            return err;
        }
        tool_set_current(current_tool);
    }
    placing = true;
    tk_err err = satellite_place(toolbox, view, view->toolbox_offset, false);
    placing = false;
    return err;
}

tk_err toolbox_toggle(int32_t on)
{
    View* view = current_view;
    if (!view) return nullptr;
    // A negative on toggles the flag; otherwise any nonzero value shows.
    view->toolbox_shown = on < 0 ? !view->toolbox_shown : on != 0;
    if (!view->toolbox_shown) {
        // Another view's toolbox is left alone when this view hides its own.
        if (toolbox_view == view) toolbox_close();
        return nullptr;
    }
    return toolbox_show(view);
}

View* toolbox_owner() { return toolbox_view; }

tk_err satellites_follow(View* view)
{
    if (!view || !view->window) return nullptr;
    static tk_error_block kept;
    tk_err first = nullptr;
    // Both showings are attempted even when the first fails.
    if (view->toolbox_shown)
        first = tk_error_keep(&kept, first, toolbox_show(view));
    else if (toolbox_view && toolbox_view != view)
        toolbox_close();
    if (view->info_shown)
        first = tk_error_keep(&kept, first, info_show(view));
    else if (info_owner() && info_owner() != view)
        info_close();
    return first;
}

void satellites_view_closing(View* view)
{
    if (toolbox_view == view) toolbox_close();
    if (info_owner() == view) info_close();
    // The selection goes with the last view of its document.
    if (view->document && view->document->view_count <= 1) view->selection_set = 0;
    delete_rulers(view);
}
