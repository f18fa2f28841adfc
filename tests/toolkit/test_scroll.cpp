// Scrolling toolkit windows: extents, scroll-bar requests, the wheel, clamping and centring, and
// the content moving with the offsets.
#include <gtest/gtest.h>

#include <vector>

#include "platform/os_dc.h"
#include "platform/os_scrollbar.h"
#include "tests/toolkit/window_fixture.h"
#include "toolkit/events/handlers.h"
#include "toolkit/windows/scroll.h"

namespace {

using qx_test::drain_queue;
using ScrollTest = qx_test::WindowTest;

// Style for windows with both scroll bars.
constexpr uint32_t bars = WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL;

// At 96 dpi: 320 x 160 pixels are 600 x 300 OS units, and a line (a tenth) is 60 or 30 units.
constexpr int32_t width_px = 320;
constexpr int32_t height_px = 160;
// 600 units over 320 pixels is 1.875 units a pixel, so a 30-unit line is 16 pixels, as the content
// test uses.
constexpr int32_t width_os = 600;
constexpr int32_t height_os = 300;

// Reads the bar position, whose sign is opposite to the window state's scroll_y: position 570 goes
// with scroll_y -570.
int32_t vertical_pos(os_hwnd window)
{
    tk_scroll_axis axis;
    EXPECT_EQ(tk_scroll_axis_read(window, TK_AXIS_Y, &axis), nullptr);
    return axis.pos;
}

tk_window_state state_of(os_hwnd window)
{
    tk_window_state state{};
    EXPECT_EQ(tk_get_window_state(window, &state), nullptr);
    return state;
}

// Counted by the open handler registered on the window; the first test expects one call for each
// move and none when the position stays put.
int opens = 0;
tk_err count_open(os_hwnd, void*, const tk_open_request*)
{
    ++opens;
    return nullptr;
}

TEST_F(ScrollTest, ScrollBarRequestsMoveByLinePageAndThumbWithinTheExtent)
{
    ASSERT_EQ(tk_screen_info()->dpi_y, 96) << "the offscreen screen is expected at 96 dpi";
    os_hwnd window = make_window(bars, 40, 40, width_px, height_px);
    // The vertical extent runs from -3000 to 0 and the view is 300 units high, so bar positions go
    // from 0 to 2700; a line is 30 units and a page 300.
    ASSERT_EQ(tk_set_extent(window, 0, -3000, 3000, 0), nullptr);
    tk_register_open(window, nullptr, count_open);
    struct Case {
        const char* name;
        int32_t start;   // vertical position before the request
        int request;
        int32_t thumb;
        int32_t expected;
    };
    // Positions outside 0 to 2700 are clamped: page up from 120 would give -180 and stops at 0,
    // page down from 2595 would give 2895 and stops at 2700, and thumb values of 5000 and -90 end
    // at 2700 and 0.
    const Case cases[] = {
        {"line up", 600, SB_LINEUP, 0, 570},        {"line down", 600, SB_LINEDOWN, 0, 630},
        {"page up", 600, SB_PAGEUP, 0, 300},        {"page down", 600, SB_PAGEDOWN, 0, 900},
        {"top", 600, SB_TOP, 0, 0},                 {"bottom", 600, SB_BOTTOM, 0, 3000 - height_os},
        {"line up at top", 0, SB_LINEUP, 0, 0},     {"page up near top", 120, SB_PAGEUP, 0, 0},
        {"page down near end", 2595, SB_PAGEDOWN, 0, 2700},
        {"thumb track", 600, SB_THUMBTRACK, 1500, 1500},
        {"thumb past the end", 600, SB_THUMBPOSITION, 5000, 2700},
        {"thumb before the start", 600, SB_THUMBTRACK, -90, 0},
    };
    for (const Case& each : cases) {
        // tk_set_scroll takes the vertical offset as the negative of the bar position.
        ASSERT_EQ(tk_set_scroll(window, 0, -each.start), nullptr) << each.name;
        ASSERT_EQ(vertical_pos(window), each.start) << each.name;
        // Anything still queued is handled before opens is reset, so the count covers only the
        // request.
        drain_queue();
        opens = 0;
        if (each.request == SB_THUMBTRACK || each.request == SB_THUMBPOSITION) {
            // Thumb moves go through the scroll bar and are then drained from the queue; the last
            // argument is true for a final position and false while tracking.
            ASSERT_TRUE(os_scroll_bar_track(window, SB_VERT, each.thumb, each.request == SB_THUMBPOSITION));
            drain_queue();
        } else {
            // Other requests are sent straight to the window, so they are handled before the call
            // returns.
            os_send_message(window, WM_VSCROLL, static_cast<os_wparam>(each.request), 0);
        }
        EXPECT_EQ(vertical_pos(window), each.expected) << each.name;
        EXPECT_EQ(state_of(window).scroll_y, -each.expected) << each.name;
        EXPECT_EQ(opens, each.expected == each.start ? 0 : 1) << each.name << ": open handlers once per move";
    }
    // The horizontal bar works the same way with the visible width.
    ASSERT_EQ(tk_set_scroll(window, 300, 0), nullptr);
    os_send_message(window, WM_HSCROLL, SB_LINEDOWN, 0);
    // Horizontally a line is a tenth of 600, 60 units, and the bottom request goes to 3000 - 600 =
    // 2400.
    EXPECT_EQ(state_of(window).scroll_x, 300 + width_os / 10);
    os_send_message(window, WM_HSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(state_of(window).scroll_x, 3000 - width_os);
}

TEST_F(ScrollTest, OffsetsStayClampedAndSmallContentIsCentredWithTheCentreFlag)
{
    os_hwnd window = make_window(bars, 40, 40, width_px, height_px);
    // With this extent x may range from -300 to 2400 and y from 0 down to -2700.
    ASSERT_EQ(tk_set_extent(window, -300, -3000, 3000, 0), nullptr);
    // An x of -1000 is raised to -300 and a y of 500 lowered to 0.
    ASSERT_EQ(tk_set_scroll(window, -1000, 500), nullptr);
    EXPECT_EQ(state_of(window).scroll_x, -300);
    EXPECT_EQ(state_of(window).scroll_y, 0);
    ASSERT_EQ(tk_set_scroll(window, 9999, -9999), nullptr);
    EXPECT_EQ(state_of(window).scroll_x, 3000 - width_os);
    EXPECT_EQ(state_of(window).scroll_y, -(3000 - height_os));

    // An extent narrower and lower than the visible area: 300 x 150 units in 600 x 300.
    ASSERT_EQ(tk_set_extent(window, 30, -150, 330, 0), nullptr);
    EXPECT_EQ(state_of(window).scroll_x, 30);
    EXPECT_EQ(state_of(window).scroll_y, 0);
    tk_set_window_flags(window, TK_WF_CENTRE, 0);
    // Set again so the offsets are worked out with the flag in force: x = 30 - (600 - 300) / 2 =
    // -120 and y = (300 - 150) / 2 = 75.
    ASSERT_EQ(tk_set_extent(window, 30, -150, 330, 0), nullptr);
    EXPECT_EQ(state_of(window).scroll_x, 30 - (width_os - 300) / 2);
    EXPECT_EQ(state_of(window).scroll_y, (height_os - 150) / 2);
    // Asking for another offset keeps it centred.
    ASSERT_EQ(tk_set_scroll(window, 0, 0), nullptr);
    EXPECT_EQ(state_of(window).scroll_x, 30 - (width_os - 300) / 2);
}

TEST_F(ScrollTest, WindowsWithoutBarsKeepTheirOffsetsInTheRecord)
{
    os_hwnd window = make_window(WS_OVERLAPPEDWINDOW, 40, 40, width_px, height_px);
    ASSERT_EQ(tk_set_extent(window, 0, -3000, 3000, 0), nullptr);
    ASSERT_EQ(tk_set_scroll(window, 150, -450), nullptr);
    tk_window_state state = state_of(window);
    EXPECT_EQ(state.scroll_x, 150);
    EXPECT_EQ(state.scroll_y, -450);
    // The record keeps 450 for the state's -450, and its page_y is the visible height of 300
    // units.
    EXPECT_EQ(tk_window_record(window)->scroll_y, 450) << "kept with the sign of a bar position";
    EXPECT_EQ(tk_window_record(window)->page_y, height_os);
    // The wheel does not scroll a window without bars.
    os_send_message(window, WM_MOUSEWHEEL, static_cast<os_wparam>(-120) << 16, os_make_lparam(100, 100));
    EXPECT_EQ(state_of(window).scroll_y, -450);
}

std::vector<os_wparam> scroll_requests;
tk_err record_scroll(os_msg* message, void*, bool*, os_lresult*, bool*)
{
    // The low word of wparam is the scroll request code.
    scroll_requests.push_back(message->wparam & 0xFFFF);
    return nullptr;
}

// The delta is narrowed to 16 bits before shifting so a negative one fills only the high word:
// -120 becomes 0xFF88 there instead of spreading its sign into the bits above.
os_wparam wheel(int delta) { return static_cast<os_wparam>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16; }

TEST_F(ScrollTest, WheelNotchesBecomeLineScrollsThroughAnAccumulator)
{
    os_hwnd window = make_window(bars, 40, 40, width_px, height_px);
    ASSERT_EQ(tk_set_extent(window, 0, -3000, 3000, 0), nullptr);
    ASSERT_EQ(tk_set_scroll(window, 0, -1500), nullptr);
    tk_register_wpfilter_msg(WM_VSCROLL, window, nullptr, record_scroll);
    tk_register_wpfilter_msg(WM_HSCROLL, window, nullptr, record_scroll);
    const os_lparam at = os_make_lparam(100, 100);
    struct Case {
        const char* name;
        uint32_t message;
        std::vector<int> deltas;
        size_t lines;
        os_wparam request;
    };
    // One notch of 120 makes three line requests; a positive delta scrolls up or left and a
    // negative one down; 30 and -30 cancel to no request, while four steps of -30 add up to -120
    // and give three.
    const Case cases[] = {
        {"three notches forwards", WM_MOUSEWHEEL, {120, 120, 120}, 9, SB_LINEUP},
        {"three notches backwards", WM_MOUSEWHEEL, {-120, -120, -120}, 9, SB_LINEDOWN},
        {"30 then -30", WM_MOUSEWHEEL, {30, -30}, 0, SB_LINEUP},
        {"small steps add up", WM_MOUSEWHEEL, {-30, -30, -30, -30}, 3, SB_LINEDOWN},
        {"horizontal forwards is left", WM_MOUSEHWHEEL, {120}, 3, SB_LINEUP},
    };
    for (const Case& each : cases) {
        tk_window* record = tk_window_record(window);
        // The accumulators are reset on the record so each case starts without a remainder from
        // the one before.
        record->wheel_x = record->wheel_y = record->wheel_direction_x = record->wheel_direction_y = 0;
        scroll_requests.clear();
        for (int delta : each.deltas) os_send_message(window, each.message, wheel(delta), at);
        EXPECT_EQ(scroll_requests.size(), each.lines) << each.name;
        for (os_wparam request : scroll_requests) EXPECT_EQ(request, each.request) << each.name;
    }
    // Nine lines of 30 units moved the view.
    tk_window* record = tk_window_record(window);
    record->wheel_y = record->wheel_direction_y = 0;
    ASSERT_EQ(tk_set_scroll(window, 0, -1500), nullptr);
    for (int i = 0; i < 3; ++i) os_send_message(window, WM_MOUSEWHEEL, wheel(120), at);
    // Nine lines of 30 units take the position from 1500 to 1230.
    EXPECT_EQ(state_of(window).scroll_y, -(1500 - 9 * 30));
    // Losing the focus forgets what was accumulated.
    os_send_message(window, WM_MOUSEWHEEL, wheel(30), at);
    os_send_message(window, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(tk_window_record(window)->wheel_y, 0);
}

TEST_F(ScrollTest, WheelOverAWindowThatCannotScrollGoesToTheNestedWindowUnderThePointer)
{
    os_hwnd outer = make_window(WS_OVERLAPPEDWINDOW, 40, 40, width_px, height_px);
    // Child id 7 with a vertical bar; the outer window has no bars and so cannot scroll.
    os_hwnd inner = make_window(WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 100, outer, 7);
    // A child's client area is placed relative to its parent: move it to (20, 20) in the outer one.
    os_set_window_pos(inner, nullptr, 20, 20, 100 + os_scroll_bar_width(), 100, SWP_NOZORDER);
    ASSERT_EQ(tk_set_extent(inner, 0, -3000, 100, 0), nullptr);
    tk_register_wpfilter_msg(WM_VSCROLL, inner, nullptr, record_scroll);
    scroll_requests.clear();
    os_point inside{50, 50};
    os_client_to_screen(inner, &inside);
    // The point 50, 50 inside the inner window, in screen coordinates; the notch sent to the outer
    // window reaches the inner one as three line requests.
    os_send_message(outer, WM_MOUSEWHEEL, wheel(-120), os_make_lparam(inside.x, inside.y));
    EXPECT_EQ(scroll_requests.size(), 3u);
    // Outside the inner window nothing can scroll: the message is left to the default handling.
    scroll_requests.clear();
    os_point outside{300, 150};
    os_client_to_screen(outer, &outside);
    os_send_message(outer, WM_MOUSEWHEEL, wheel(-120), os_make_lparam(outside.x, outside.y));
    EXPECT_TRUE(scroll_requests.empty());
}

TEST_F(ScrollTest, ScrollingMovesTheContentAndInvalidatesTheUncoveredStrip)
{
    os_hwnd window = make_window(bars, 40, 40, width_px, height_px);
    ASSERT_EQ(tk_set_extent(window, 0, -3000, 3000, 0), nullptr);
    drain_queue();
    // A marker pixel row at y = 100 in the client area.
    os_dc dc = os_get_dc(window);
    os_rect row{0, 100, width_px, 101};
    os_fill_rect(dc, &row, 0x0000FF);
    os_release_dc(window, dc);
    // Validating the whole client area leaves only the scroll's own invalidation in the update
    // region read below.
    os_validate_rect(window, nullptr);
    // One line down (30 units, 16 pixels) moves the content up by 16 pixels.
    os_send_message(window, WM_VSCROLL, SB_LINEDOWN, 0);
    uint32_t rgb = 0;
    // The marker moved from y 100 to 84; os_window_pixel reports its colour as 0xFF0000, the fill
    // value with its low and high bytes swapped.
    ASSERT_TRUE(os_window_pixel(window, 10, 84, &rgb));
    EXPECT_EQ(rgb, 0xFF0000u);
    ASSERT_TRUE(os_window_pixel(window, 10, 100, &rgb));
    EXPECT_NE(rgb, 0xFF0000u);
    os_rect update;
    ASSERT_TRUE(os_get_update_rect(window, &update));
    // The uncovered strip is the bottom 16 pixels, 144 to 160.
    EXPECT_EQ(update.top, height_px - 16);
    EXPECT_EQ(update.bottom, height_px);
}

}  // namespace
