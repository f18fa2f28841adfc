// Window operations: stacking on open, centring with cascade, outlines, closing and deleting with
// owned windows, fixed sizes, and the redraw protocol's rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "platform/os_dc.h"
#include "platform/os_scrollbar.h"
#include "tests/toolkit/window_fixture.h"
#include "toolkit/events/handlers.h"
#include "toolkit/graphics/gc.h"
#include "toolkit/windows/redraw.h"
#include "toolkit/windows/scroll.h"

namespace {

using qx_test::drain_queue;
using WinopsTest = qx_test::WindowTest;

// This helper reads a window's state; a failure is recorded without stopping the test, and a
// zeroed state is returned.
tk_window_state state_of(os_hwnd window)
{
    tk_window_state state{};
    EXPECT_EQ(tk_get_window_state(window, &state), nullptr);
    return state;
}

TEST_F(WinopsTest, OpeningStacksByTheBehindWord)
{
    os_hwnd parent = make_window(WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
    os_hwnd first = make_window(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, 1);
    os_hwnd second = make_window(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, 2);
    os_hwnd third = make_window(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, 3);
    // Each later child starts above the one before, so from bottom to top the order is first,
    // second, third.
    ASSERT_EQ(os_get_window_above(first), second);
    ASSERT_EQ(os_get_window_above(second), third);

    tk_window_state state = state_of(second);
    // The behind word holds either a window handle or one of the TK_BEHIND_ codes.
    state.behind = reinterpret_cast<intptr_t>(second);
    ASSERT_EQ(tk_open_window(&state), nullptr);
    EXPECT_EQ(os_get_window_above(second), third) << "behind itself: unchanged";

    state.behind = reinterpret_cast<intptr_t>(parent);
    ASSERT_EQ(tk_open_window(&state), nullptr);
    // After this, first lies directly above second.
    EXPECT_EQ(os_get_window_above(second), first) << "behind its parent: the bottom";

    state = state_of(third);
    state.behind = reinterpret_cast<intptr_t>(second);
    ASSERT_EQ(tk_open_window(&state), nullptr);
    EXPECT_EQ(os_get_window_above(third), second) << "behind another window: just below it";

    state = state_of(first);
    state.behind = TK_BEHIND_TOP;
    ASSERT_EQ(tk_open_window(&state), nullptr);
    EXPECT_EQ(state_of(first).behind, TK_BEHIND_TOP);

    // TK_BEHIND_HIDE hides the window and clears TK_STATE_SHOWN for it alone; its sibling keeps
    // the flag.
    state.behind = TK_BEHIND_HIDE;
    ASSERT_EQ(tk_open_window(&state), nullptr);
    EXPECT_FALSE(os_is_window_visible(first));
    EXPECT_EQ(state_of(first).flags & TK_STATE_SHOWN, 0u);
    EXPECT_NE(state_of(second).flags & TK_STATE_SHOWN, 0u);
}

int positioning_opens = 0;
tk_err count_positioning(os_hwnd, void*, const tk_open_request*)
{
    ++positioning_opens;
    return nullptr;
}

TEST_F(WinopsTest, OpeningPlacesTheClientAreaAndCentringCascades)
{
    os_hwnd window = make_window(WS_OVERLAPPEDWINDOW | WS_VSCROLL, 100, 100, 300, 200);
    // Moving and sizing by the toolkit itself does not call the open handlers.
    tk_register_open(window, nullptr, count_positioning);
    positioning_opens = 0;
    // Behind is TK_BEHIND_UNCHANGED, so only the position and size change.
    tk_window_state state{window, screen_box(150, 120, 240, 180), 0, 0, TK_BEHIND_UNCHANGED, 0};
    ASSERT_EQ(tk_open_window(&state), nullptr);
    EXPECT_EQ(positioning_opens, 0);
    tk_window_state now = state_of(window);
    // The state read back holds exactly the requested visible box.
    EXPECT_EQ(now.visible.xmin, state.visible.xmin);
    EXPECT_EQ(now.visible.ymin, state.visible.ymin);
    EXPECT_EQ(now.visible.xmax, state.visible.xmax);
    EXPECT_EQ(now.visible.ymax, state.visible.ymax);
    EXPECT_EQ(now.flags & TK_STATE_ALWAYS, TK_STATE_ALWAYS);
    tk_box outline;
    ASSERT_EQ(tk_get_window_outline(window, &outline), nullptr);
    // The outline holds the visible area, the scroll bar beside it and any frame.
    EXPECT_LE(outline.xmin, now.visible.xmin);
    // The vertical scroll bar sits to the right of the visible area, so the outline reaches
    // further by at least its width in OS units, less one for rounding.
    EXPECT_GE(outline.xmax, now.visible.xmax + tk_px_to_os_x(os_scroll_bar_width()) - 1);
    EXPECT_LE(outline.ymin, now.visible.ymin);
    EXPECT_GE(outline.ymax, now.visible.ymax);

    const tk_screen* screen = tk_screen_info();
    const int32_t width = now.visible.xmax - now.visible.xmin;
    const int32_t height = now.visible.ymax - now.visible.ymin;
    // For each n the window moves n % 4 cascade steps right and n % 5 steps down from the centre,
    // with y falling as it goes down: n = 5 gives one step right and none down, and n = 7 gives
    // three right and two down.
    for (int32_t n : {0, 1, 5, 7}) {
        ASSERT_EQ(tk_open_centred(window, n), nullptr);
        tk_window_state centred = state_of(window);
        // Positions land on whole pixels, so allow the rounding of one pixel (2 OS units).
        EXPECT_NEAR(centred.visible.xmin, (screen->width_os - width) / 2 + (n % 4) * tk_cascade_step_x(), 2) << n;
        EXPECT_NEAR(centred.visible.ymin, (screen->height_os - height) / 2 - (n % 5) * tk_cascade_step_y(), 2) << n;
        EXPECT_NEAR(centred.visible.xmax - centred.visible.xmin, width, 2) << n;
    }
    // The horizontal cascade step equals the height of a horizontal scroll bar in OS units.
    EXPECT_EQ(tk_cascade_step_x(), tk_px_to_os_dy(os_scroll_bar_height()));
}

int owner_closed = 0;
tk_err note_owner_closed(os_hwnd, void*)
{
    ++owner_closed;
    return nullptr;
}

TEST_F(WinopsTest, ClosingTellsOwnedWindowsAndDeletingTakesThemAlong)
{
    os_hwnd owner = make_window(WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
    // The creation owner applies to windows made while it is set, so the previous one is restored
    // straight after.
    os_hwnd previous = tk_set_creation_owner(owner);
    os_hwnd owned = make_window(WS_OVERLAPPEDWINDOW, 150, 150, 100, 80, owner);
    tk_set_creation_owner(previous);
    ASSERT_EQ(tk_window_record(owned)->owner, owner);
    tk_register_owner_closed(owned, nullptr, note_owner_closed);

    owner_closed = 0;
    // Closing hides the owner and calls the owned window's owner-closed handler once.
    ASSERT_EQ(tk_close_window(owner), nullptr);
    EXPECT_FALSE(os_is_window_visible(owner));
    EXPECT_EQ(owner_closed, 1);
    EXPECT_TRUE(os_is_window_visible(owned)) << "owned windows stay open unless their handler closes them";

    // Deleting destroys the owned window along with its owner and drops both records from the
    // window list.
    ASSERT_EQ(tk_delete_window(owner), nullptr);
    EXPECT_FALSE(os_is_window(owner));
    EXPECT_FALSE(os_is_window(owned));
    for (tk_window* record = tk_window_first(); record; record = record->next) {
        EXPECT_NE(record->window, owner);
        EXPECT_NE(record->window, owned);
    }
}

TEST_F(WinopsTest, AFixedSizeWindowKeepsTheSizeOfItsExtent)
{
    os_hwnd window = make_window(WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
    tk_set_window_flags(window, TK_WF_FIXED_SIZE, 0);
    // At 96 dpi a pixel is 180 / 96 = 1.875 OS units, so 360 by 240 units is 192 by 128 pixels,
    // and the 500 by 500 resize is held to that client size.
    ASSERT_EQ(tk_set_extent(window, 0, -240, 360, 0), nullptr);  // 192 x 128 pixels
    os_set_window_pos(window, nullptr, 0, 0, 500, 500, SWP_NOMOVE | SWP_NOZORDER);
    os_rect client;
    os_get_client_rect(window, &client);
    EXPECT_EQ(client.right, 192);
    EXPECT_EQ(client.bottom, 128);
}

TEST_F(WinopsTest, ARedrawCoversTheBoundingBoxOfWhatNeedsDrawingOnce)
{
    os_hwnd window = make_window(WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, 100, 100, 240, 160);
    ASSERT_EQ(tk_set_extent(window, 0, -1800, 1800, 0), nullptr);
    ASSERT_EQ(tk_set_scroll(window, 150, -300), nullptr);
    drain_queue();
    // Queued messages are drained and the whole window validated, so the first redraw finds
    // nothing to do.
    os_validate_rect(window, nullptr);
    tk_redraw block{window, {}, 0, 0, {}, nullptr};
    int more = -1;
    ASSERT_EQ(tk_redraw_window(&block, &more), nullptr);
    EXPECT_EQ(more, 0) << "nothing to redraw";

    os_rect one{16, 16, 32, 32};
    os_rect two{80, 48, 96, 64};
    os_invalidate_rect(window, &one, false);
    os_invalidate_rect(window, &two, false);
    ASSERT_EQ(tk_redraw_window(&block, &more), nullptr);
    ASSERT_EQ(more, 1);
    // While a rectangle is due, the block carries the scroll offsets and the client area in OS
    // units measured from its top-left corner, with y running down into negative values.
    EXPECT_EQ(block.scroll_x, 150);
    EXPECT_EQ(block.scroll_y, -300);
    EXPECT_EQ(block.visible.xmin, 0);
    EXPECT_EQ(block.visible.ymax, 0);
    EXPECT_EQ(block.visible.xmax, tk_px_to_os_x(240));
    EXPECT_EQ(block.visible.ymin, -tk_px_to_os_dy(160));
    // Pixels 16 to 96 across and 16 to 64 down, in OS units relative to the top-left corner.
    EXPECT_EQ(block.graphics.xmin, 30);
    // At 1.875 units per pixel, 16 gives 30, 96 gives 180 and 64 gives 120, with y negated because
    // it grows downward.
    EXPECT_EQ(block.graphics.xmax, 180);
    EXPECT_EQ(block.graphics.ymax, -30);
    EXPECT_EQ(block.graphics.ymin, -120);
    ASSERT_NE(block.gc, nullptr);
    EXPECT_EQ(tk_gc_current(), block.gc);
    // The single bounding rectangle covers both invalid areas, so the next call ends the redraw,
    // drops the current graphics context and leaves no update region.
    ASSERT_EQ(tk_get_rectangle(&block, &more), nullptr);
    EXPECT_EQ(more, 0) << "one rectangle per redraw";
    EXPECT_EQ(tk_gc_current(), nullptr);
    EXPECT_FALSE(os_get_update_rect(window, nullptr));

    // An update of a work-area rectangle off the visible area gives nothing to draw.
    block.visible = tk_box{0, -1800, 90, -1700};
    ASSERT_EQ(tk_update_window(&block, &more), nullptr);
    EXPECT_EQ(more, 0);
    // One in view gives its part on show, clipped to it.
    block.visible = tk_box{150, -450, 300, -300};
    // This box starts at the view's top-left, so it maps to window offsets 0 to 150 across and 0
    // to -150 down, and more comes back non-zero.
    ASSERT_EQ(tk_update_window(&block, &more), nullptr);
    ASSERT_EQ(more, 2);
    EXPECT_EQ(block.graphics.xmin, 0);
    EXPECT_EQ(block.graphics.xmax, 150);
    EXPECT_EQ(block.graphics.ymax, 0);
    EXPECT_EQ(block.graphics.ymin, -150);
    ASSERT_EQ(tk_get_rectangle(&block, &more), nullptr);
    EXPECT_EQ(more, 0);
}

}  // namespace
