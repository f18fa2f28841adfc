// The mouse state machine and drags: clicks, drag starts at the press position, double clicks, drag
// boxes drawn and taken off cleanly around redraws and scrolls, and cancelling with the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os_scrollbar.h"
#include "tests/toolkit/window_fixture.h"
#include "toolkit/events/handlers.h"
#include "toolkit/graphics/colour.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/windows/drag.h"
#include "toolkit/windows/mouse.h"
#include "toolkit/windows/redraw.h"
#include "toolkit/windows/scroll.h"

namespace {

using qx_test::drain_queue;
using MouseTest = qx_test::WindowTest;

std::vector<tk_mouse> clicks;
tk_err record_click(os_hwnd, void*, const tk_mouse* mouse)
{
    clicks.push_back(*mouse);
    return nullptr;
}

struct Step {
    uint32_t message;
    int32_t x, y;   // client pixels
};

void run(os_hwnd window, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        os_point screen{step.x, step.y};
        // Moving the cursor to the same point first means code that reads the pointer position,
        // rather than the message, sees the step's point too.
        os_client_to_screen(window, &screen);
        os_set_cursor_pos(screen.x, screen.y);
        os_wparam keys = 0;
        // Only moves carry a held-button flag, and always the left one, even in the right-button
        // cases; presses and releases are sent with no keys.
        if (step.message == WM_MOUSEMOVE) keys = MK_LBUTTON;
        os_send_message(window, step.message, keys, os_make_lparam(step.x, step.y));
    }
}

// Builds the report a handler should get for client pixel (X, Y): the point goes to screen pixels,
// then to OS units through the x and y conversions, with gadget -1.
tk_mouse expected_at(os_hwnd window, int32_t x, int32_t y, int32_t buttons)
{
    os_point screen{x, y};
    os_client_to_screen(window, &screen);
    return tk_mouse{tk_px_to_os_x(screen.x), tk_screen_px_to_os_y(screen.y), buttons, window, -1};
}

TEST_F(MouseTest, PressesBecomeClicksAndMovementAfterAPressADragStartAtThePress)
{
    os_hwnd window = make_window(WS_OVERLAPPEDWINDOW, 60, 60, 200, 150);
    // No reference is passed because record_click ignores it.
    tk_register_click(window, nullptr, record_click);
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int32_t> buttons;
    };
    const Case cases[] = {
        {"click", {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 10, 10}}, {4}},
        {"drag by one pixel", {{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, 11, 10}, {WM_LBUTTONUP, 11, 10}}, {4, 64}},
        {"double click", {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 10, 10}, {WM_LBUTTONDBLCLK, 10, 10}, {WM_LBUTTONUP, 10, 10}},
         {4, 1024}},
        {"adjust drag", {{WM_RBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, 30, 40}, {WM_MOUSEMOVE, 31, 40}, {WM_RBUTTONUP, 31, 40}},
         {1, 16}},
        {"adjust double click", {{WM_RBUTTONDOWN, 10, 10}, {WM_RBUTTONUP, 10, 10}, {WM_RBUTTONDBLCLK, 10, 10}}, {1, 256}},
        {"a move on the press pixel is no movement", {{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, 10, 10}, {WM_LBUTTONUP, 10, 10}},
         {4}},
        {"moves without a press", {{WM_MOUSEMOVE, 10, 10}, {WM_MOUSEMOVE, 20, 10}}, {}},
    };
    // One window serves every case, so each case must end idle with the capture released; the last
    // two checks prove that before the next case runs.
    for (const Case& each : cases) {
        clicks.clear();
        run(window, each.steps);
        ASSERT_EQ(clicks.size(), each.buttons.size()) << each.name;
        for (size_t i = 0; i < clicks.size(); ++i) {
            // Every report is expected at (10, 10), the press point, even in drags whose release
            // lands at (11, 10) or (31, 40).
            tk_mouse expected = expected_at(window, 10, 10, each.buttons[i]);
            EXPECT_EQ(clicks[i].buttons, expected.buttons) << each.name << " click " << i;
            EXPECT_EQ(clicks[i].x, expected.x) << each.name << " click " << i << ": reported at the press";
            EXPECT_EQ(clicks[i].y, expected.y) << each.name << " click " << i;
            EXPECT_EQ(clicks[i].window, window);
            EXPECT_EQ(clicks[i].gadget, -1);
        }
        EXPECT_EQ(tk_mouse_state(), TK_MOUSE_IDLE) << each.name;
        EXPECT_EQ(os_get_capture(), nullptr) << each.name;
    }
}

// A window that draws a pattern of its own, with a drag started by the first drag click.
class DragTest : public MouseTest {
protected:
    void SetUp() override
    {
        MouseTest::SetUp();
        clicks.clear();
        ends.clear();
        progress = 0;
        drag_type = TK_DRAG_BOX;
        // The scroll bars allow the WM_VSCROLL sent in the scroll test.
        window_ = make_window(WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, 60, 60, 240, 160);
        // The work area runs from y 0 down to -1800, which is the range the stripe loop in redraw
        // covers.
        ASSERT_EQ(tk_set_extent(window_, 0, -1800, 1800, 0), nullptr);
        tk_register_redraw(window_, nullptr, redraw);
        tk_register_click(window_, this, start_drag);
        // The handlers are registered before the whole window is invalidated and the queue
        // drained, so clean_ is the fully painted view with no box on it.
        os_invalidate_rect(window_, nullptr, true);
        drain_queue();
        clean_ = pixels();
    }

    static tk_err redraw(os_hwnd window, void*)
    {
        tk_redraw block{window, {}, 0, 0, {}, nullptr};
        int more = 0;
        TK_TRY(tk_redraw_window(&block, &more));
        // Paints each rectangle the redraw hands out until more comes back zero.
        while (more) {
            // Stripes fixed to the work area, so a scrolled view shows other pixels.
            for (int32_t y = 0; y > -1800; y -= 60) {
                // C++ keeps the sign of %, so y / 60 runs 0, -1, -2 and the remainder alternates
                // 0, -1: the stripe at y 0 takes the second colour, the one at -60 the first.
                tk_set_colour((y / 60) % 2 ? 0x3366CC00 : 0xEEDDCC00);
                tk_rect_fill_exclusive(0 - block.scroll_x, y - block.scroll_y - 30, 1800, 30);
            }
            TK_TRY(tk_get_rectangle(&block, &more));
        }
        return nullptr;
    }

    static tk_err start_drag(os_hwnd window, void* ref, const tk_mouse* mouse)
    {
        clicks.push_back(*mouse);
        // Every report is logged, but only a select drag starts a drag, so the press report before
        // it changes nothing.
        if (mouse->buttons != TK_BUTTON_SELECT_DRAG) return nullptr;
        auto* test = static_cast<DragTest*>(ref);
        // An 80 by 60 unit box centred on the pointer's OS position: a pointer at (x, y) gives (x
        // - 40, y - 30) to (x + 40, y + 30).
        tk_drag drag{window, drag_type, {mouse->x - 40, mouse->y - 30, mouse->x + 40, mouse->y + 30}, {0, 0, 0, 0}};
        // Setting xmax to xmin gives a bar drag a zero-width box, a vertical bar at the box's left
        // edge.
        if (drag_type == TK_DRAG_BAR) drag.box.xmax = drag.box.xmin;
        // Kept so a test can compare the box the end handler gets with the one the drag began
        // with.
        test->start_box_ = drag.box;
        TK_TRY(tk_drag_box(&drag));
        // The handlers are set only after tk_drag_box succeeds; the fixture is their reference.
        tk_set_drag_handlers(test, nullptr, end_drag, count_progress);
        return nullptr;
    }

    static tk_err end_drag(void*, void*, const tk_box* box)
    {
        ends.push_back(*box);
        return nullptr;
    }
    static tk_err count_progress(void*, void*, const tk_mouse*)
    {
        ++progress;
        return nullptr;
    }

    // Reads a 240 by 160 block from (0, 0) row by row; a failed read leaves 0, so two snapshots
    // always have the same length.
    std::vector<uint32_t> pixels() const
    {
        std::vector<uint32_t> all;
        for (int32_t y = 0; y < 160; ++y)
            for (int32_t x = 0; x < 240; ++x) {
                uint32_t rgb = 0;
                os_window_pixel(window_, x, y, &rgb);
                all.push_back(rgb);
            }
        return all;
    }

    // These are static because the static handlers have no other way to reach them; SetUp resets
    // all three, so a bar test does not carry over into later tests.
    static inline std::vector<tk_box> ends;
    static inline int progress = 0;
    static inline int32_t drag_type = TK_DRAG_BOX;
    os_hwnd window_ = nullptr;
    tk_box start_box_{};
    std::vector<uint32_t> clean_;
};

TEST_F(DragTest, ADragEndsOnReleaseOrOnAClickThatIsNoClickAndLeavesTheWindowClean)
{
    // Started by a drag start, the drag follows the pointer until the button is released.
    run(window_, {{WM_LBUTTONDOWN, 100, 80}, {WM_MOUSEMOVE, 102, 80}});
    // The press gives one report, and the first move off the press pixel gives the drag report
    // whose handler starts the drag.
    ASSERT_EQ(clicks.size(), 2u);
    ASSERT_EQ(tk_mouse_state(), TK_MOUSE_DRAGGING);
    EXPECT_EQ(os_get_capture(), window_);
    EXPECT_NE(pixels(), clean_) << "the box is drawn";
    run(window_, {{WM_MOUSEMOVE, 130, 100}, {WM_MOUSEMOVE, 140, 110}, {WM_LBUTTONUP, 140, 110}});
    // Only the two moves after the drag started are counted; the move that started it is not.
    EXPECT_EQ(progress, 2);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].xmin, start_box_.xmin) << "a box drag ends with the box it started with";
    EXPECT_EQ(ends[0].ymax, start_box_.ymax);
    EXPECT_EQ(pixels(), clean_) << "the box is taken off cleanly";

    // Started with no button held, a click ends it and is not a click.
    clicks.clear();
    // A drag started from code has no press behind it, so the cursor is placed first, at client
    // (60, 50).
    os_point screen{60, 50};
    os_client_to_screen(window_, &screen);
    os_set_cursor_pos(screen.x, screen.y);
    tk_drag drag{window_, TK_DRAG_BOX, {200, 200, 300, 260}, {0, 0, 0, 0}};
    ASSERT_EQ(tk_drag_box(&drag), nullptr);
    tk_set_drag_handlers(this, nullptr, end_drag, count_progress);
    // The move lets the drag follow the pointer; the press then ends it, and neither the press nor
    // its release reaches the click handler.
    run(window_, {{WM_MOUSEMOVE, 70, 60}, {WM_LBUTTONDOWN, 70, 60}, {WM_LBUTTONUP, 70, 60}});
    EXPECT_TRUE(clicks.empty()) << "the click that ends a drag is not a click";
    EXPECT_EQ(ends.size(), 2u);
    EXPECT_EQ(tk_mouse_state(), TK_MOUSE_IDLE);
    EXPECT_EQ(os_get_capture(), nullptr);
    EXPECT_EQ(pixels(), clean_);
}

TEST_F(DragTest, TheBoxSurvivesRedrawsAndScrollsWhileItIsShown)
{
    run(window_, {{WM_LBUTTONDOWN, 100, 80}, {WM_MOUSEMOVE, 105, 82}, {WM_MOUSEMOVE, 120, 90}});
    ASSERT_EQ(tk_mouse_state(), TK_MOUSE_DRAGGING);
    // A snapshot with the box shown, taken after the drag has moved twice.
    std::vector<uint32_t> with_box = pixels();
    // A redraw of part of the window under the box.
    os_rect part{90, 60, 200, 120};
    os_invalidate_rect(window_, &part, true);
    drain_queue();
    // Repainting part of the window under the box must leave the pixels exactly as they were, so
    // the box is drawn again over the repainted part.
    EXPECT_EQ(pixels(), with_box);
    // A scroll by a line moves the content under a box that stays with the pointer.
    os_send_message(window_, WM_VSCROLL, SB_LINEDOWN, 0);
    drain_queue();
    // The release takes the box off after the content under it has moved.
    run(window_, {{WM_LBUTTONUP, 120, 90}});
    ASSERT_EQ(ends.size(), 1u);
    std::vector<uint32_t> after = pixels();
    // A full repaint after the end must change nothing; any box pixels left behind would be
    // painted over and show up as a difference.
    os_invalidate_rect(window_, nullptr, true);
    drain_queue();
    EXPECT_EQ(after, pixels()) << "no trace of the box after a scroll and the end";
    EXPECT_NE(after, clean_) << "the view did scroll";
}

TEST_F(DragTest, ABarDragReportsWhereTheBarWentAndCancellingTellsNobody)
{
    drag_type = TK_DRAG_BAR;
    // The first move off the press pixel starts the bar drag, the second moves it, and the release
    // ends it.
    run(window_, {{WM_LBUTTONDOWN, 100, 80}, {WM_MOUSEMOVE, 101, 80}, {WM_MOUSEMOVE, 117, 95}, {WM_LBUTTONUP, 117, 95}});
    ASSERT_EQ(ends.size(), 1u);
    // The vertical bar moved by the pointer's 16 pixels (30 units) across; its y is unchanged.
    EXPECT_EQ(ends[0].xmin, start_box_.xmin + 30);
    EXPECT_EQ(ends[0].xmax, start_box_.xmin + 30);
    EXPECT_EQ(ends[0].ymin, start_box_.ymin);
    EXPECT_EQ(pixels(), clean_);

    // Cancelling takes the bar off without calling the end handler.
    run(window_, {{WM_LBUTTONDOWN, 100, 80}, {WM_MOUSEMOVE, 101, 80}});
    ASSERT_EQ(tk_mouse_state(), TK_MOUSE_DRAGGING);
    EXPECT_NE(pixels(), clean_);
    // Passing null cancels the drag in progress.
    ASSERT_EQ(tk_drag_box(nullptr), nullptr);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_EQ(tk_mouse_state(), TK_MOUSE_IDLE);
    EXPECT_EQ(os_get_capture(), nullptr);
    EXPECT_EQ(pixels(), clean_);
}

TEST_F(DragTest, ClosingTheWindowCancelsItsPressAndDragAndTellsTheEndHandler)
{
    run(window_, {{WM_LBUTTONDOWN, 100, 80}});
    ASSERT_EQ(tk_mouse_state(), TK_MOUSE_PRESSED);
    // Closing while the button is only pressed drops the press and the capture; there is no drag
    // to end.
    ASSERT_EQ(tk_close_window(window_), nullptr);
    EXPECT_EQ(tk_mouse_state(), TK_MOUSE_IDLE);
    EXPECT_EQ(os_get_capture(), nullptr);

    // The saved state reopens the same handle, which the later steps keep using.
    tk_window_state state;
    ASSERT_EQ(tk_get_window_state(window_, &state), nullptr);
    ASSERT_EQ(tk_open_window(&state), nullptr);
    run(window_, {{WM_LBUTTONDOWN, 100, 80}, {WM_MOUSEMOVE, 104, 80}});
    ASSERT_EQ(tk_mouse_state(), TK_MOUSE_DRAGGING);
    // WM_CLOSE during a drag ends it through the end handler, once, and hides the window.
    os_send_message(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(tk_mouse_state(), TK_MOUSE_IDLE);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_FALSE(os_is_window_visible(window_));

    // Losing the capture to someone else ends a drag as a release does.
    ASSERT_EQ(tk_open_window(&state), nullptr);
    run(window_, {{WM_LBUTTONDOWN, 100, 80}, {WM_MOUSEMOVE, 104, 80}});
    ASSERT_EQ(tk_mouse_state(), TK_MOUSE_DRAGGING);
    os_release_capture();
    EXPECT_EQ(tk_mouse_state(), TK_MOUSE_IDLE);
    EXPECT_EQ(ends.size(), 2u);
}

}  // namespace
