// The toolkit window procedure with real windows: open, close, redraw and background events,
// subclassing, the mouse hook, the busy pointer, deferred loads and the window list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os_cursor.h"
#include "platform/os_dc.h"
#include "platform/os_hook.h"
#include "platform/os_window.h"
#include "tests/support/qx_test.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/events/busy.h"
#include "toolkit/events/handlers.h"
#include "toolkit/exchange/loadfile.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/subclass.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/wndproc.h"

namespace {

using qx_test::ToolkitTest;

// Handlers and the gadget's procedure note events here in order; SetUp clears it after the windows
// exist, so creation messages are not counted.
std::vector<std::string> seen;

// A plain child class that notes what reaches its own procedure.
os_lresult gadget_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    // The message is noted as its offset from WM_USER, so "gadget 1" means WM_USER + 1 reached
    // this procedure.
    if (message == WM_USER || message == WM_USER + 1) seen.push_back("gadget " + std::to_string(message - WM_USER));
    if (message == WM_CHAR) seen.push_back("gadget char " + std::to_string(wparam));
    return os_def_window_proc(window, message, wparam, lparam);
}

class WindowTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ASSERT_EQ(tk_register_window_classes(nullptr), nullptr);
        os_window_class gadget{"TestGadget", 0, gadget_proc, 0, nullptr, 0, 0};
        os_window_class existing;
        // SetUp runs for every test, so the gadget class is registered only when it is not yet
        // known.
        if (!os_get_class_info(gadget.name, &existing)) os_register_class(&gadget);
        // A top-level "Task" window gets a toolkit record; the child gadget has id 42, which the
        // subclass tests name.
        window_ = os_create_window(0, "Task", "test", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, 0, nullptr);
        ASSERT_NE(window_, nullptr);
        gadget_ = os_create_window(0, "TestGadget", "", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, window_, 42, nullptr);
        ASSERT_NE(gadget_, nullptr);
        seen.clear();
    }
    void TearDown() override
    {
        tk_window_record_free(window_);
        os_destroy_window(window_);
        ToolkitTest::TearDown();
    }
    void drain()
    {
        // Polling stops after 100 passes, so a queue that keeps refilling cannot hang the test.
        for (int i = 0; i < 100 && os_queued_count() > 0; ++i) tk_poll();
        os_msg message;
        // Redraws and timers are not counted as queued; take them too.
        tk_register_null([](void*) -> tk_err { return nullptr; }, nullptr);
        for (int i = 0; i < 20; ++i) tk_poll();
        tk_deregister_null([](void*) -> tk_err { return nullptr; }, nullptr);
        (void)message;
    }
    os_hwnd window_ = nullptr;
    os_hwnd gadget_ = nullptr;
};

TEST_F(WindowTest, EveryWindowOfTheClassHasARecord)
{
    tk_window* record = tk_window_record(window_);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->window, window_);
    // Here window_ is the first record in the list, and a window of a plain class gets no record.
    EXPECT_EQ(tk_window_first(), record);
    EXPECT_EQ(tk_window_record(gadget_), nullptr);
    tk_set_window_flags(window_, TK_WF_PANE | TK_WF_CENTRE, 0);
    // The second call clears only TK_WF_PANE, leaving TK_WF_CENTRE from the first.
    tk_set_window_flags(window_, 0, TK_WF_PANE);
    EXPECT_EQ(tk_get_window_flags(window_), TK_WF_CENTRE);
}

TEST_F(WindowTest, SizeChangesRaiseOpenWithTheStateBlock)
{
    // The vector is static so that the captureless lambda can reach it.
    static std::vector<tk_open_request> opens;
    opens.clear();
    tk_register_open(window_, nullptr, [](os_hwnd, void*, const tk_open_request* request) -> tk_err {
        opens.push_back(*request);
        return nullptr;
    });
    os_show_window(window_, SW_SHOWNA);
    // Resizing to 360 by 180 raises WM_SIZE, which arrives as an open request once the queue is
    // drained.
    os_set_window_pos(window_, nullptr, 0, 0, 360, 180, SWP_NOMOVE | SWP_NOZORDER);
    drain();
    ASSERT_FALSE(opens.empty());
    const tk_open_request& last = opens.back();
    EXPECT_EQ(last.window, window_);
    EXPECT_EQ(last.message, WM_SIZE);
    // The visible area is the client area in OS units: two OS units per pixel at 90 dpi and
    // proportionally at the screen's resolution.
    os_rect client;
    os_get_client_rect(window_, &client);
    // At 96 dpi a 300-pixel client gives 300 * 180 / 96 = 562 units; the tolerance of 1 covers the
    // integer division.
    EXPECT_NEAR(last.visible.xmax - last.visible.xmin, client.right * 180 / tk_screen_info()->dpi_x, 1);
    // While the toolkit positions a window itself, no open events are raised.
    size_t before = opens.size();
    // TK_WF_POSITIONING is set only around the move, so later size changes raise open events
    // again.
    tk_set_window_flags(window_, TK_WF_POSITIONING, 0);
    os_set_window_pos(window_, nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER);
    tk_set_window_flags(window_, 0, TK_WF_POSITIONING);
    EXPECT_EQ(opens.size(), before);
}

tk_err first_close(os_hwnd, void*)
{
    seen.push_back("close 1");
    return nullptr;
}
tk_err second_close(os_hwnd, void*)
{
    seen.push_back("close 2");
    return nullptr;
}

TEST_F(WindowTest, CloseGoesToTheFirstHandlerOrHidesTheWindow)
{
    os_show_window(window_, SW_SHOWNA);
    // With no close handler the window is hidden but not destroyed.
    os_post_message(window_, WM_CLOSE, 0, 0);
    drain();
    EXPECT_FALSE(os_is_window_visible(window_));
    EXPECT_TRUE(os_is_window(window_));

    os_show_window(window_, SW_SHOWNA);
    tk_register_close(window_, nullptr, first_close);
    tk_register_close(window_, nullptr, second_close);
    // Only the first registered handler runs, and because a handler takes the close, the window
    // stays visible.
    os_post_message(window_, WM_CLOSE, 0, 0);
    drain();
    EXPECT_EQ(seen, std::vector<std::string>{"close 1"});
    EXPECT_TRUE(os_is_window_visible(window_));
}

TEST_F(WindowTest, RedrawHandlersPaintOverTheChosenBackground)
{
    // Background code 1 carries a palette word: 0x0000FF00 is pure red.
    tk_window_record(window_)->background = 0x0000FF00 | 1;
    static int redraws = 0;
    redraws = 0;
    tk_register_redraw(window_, nullptr, [](os_hwnd window, void*) -> tk_err {
        ++redraws;
        os_paint paint;
        os_begin_paint(window, &paint);
        os_end_paint(window, &paint);
        return nullptr;
    });
    os_show_window(window_, SW_SHOWNA);
    os_invalidate_rect(window_, nullptr, true);
    drain();
    EXPECT_GE(redraws, 1);
    uint32_t rgb = 0;
    // Beginning and ending the paint draws nothing, so the pixel tested shows the background the
    // toolkit filled in.
    ASSERT_TRUE(os_window_pixel(window_, 150, 50, &rgb));
    EXPECT_EQ(rgb, 0xFF0000u);

    // Desktop colour 11 (red, 0x0000DD00) through code 13.
    tk_window_record(window_)->background = 13;
    os_invalidate_rect(window_, nullptr, true);
    drain();
    ASSERT_TRUE(os_window_pixel(window_, 150, 50, &rgb));
    EXPECT_EQ(rgb, 0xDD0000u);
}

// This handler claims WM_USER with result 5, which goes back to the sender; WM_USER + 1 is only
// noted and passed on.
tk_err claim_user(void* ref, os_hwnd gadget, uint32_t message, os_wparam, os_lparam, bool* claimed, os_lresult* result)
{
    seen.push_back(std::string(static_cast<const char*>(ref)) + " " + std::to_string(message - WM_USER));
    if (message == WM_USER) {
        *claimed = true;
        *result = 5;
    }
    (void)gadget;
    return nullptr;
}
// This handler notes each message and never claims one.
tk_err watch_user(void* ref, os_hwnd, uint32_t message, os_wparam, os_lparam, bool*, os_lresult*)
{
    seen.push_back(std::string(static_cast<const char*>(ref)) + " " + std::to_string(message - WM_USER));
    return nullptr;
}

TEST_F(WindowTest, SubclassHandlersSeeTheGadgetsMessagesFirst)
{
    static char first[] = "first";
    static char second[] = "second";
    os_wndproc own = os_get_window_proc(gadget_);
    ASSERT_EQ(tk_subclass_gadget(window_, 42, first, watch_user), nullptr);
    // Handlers run in the order they were added.
    ASSERT_EQ(tk_subclass_gadget(window_, 42, second, claim_user), nullptr);
    EXPECT_NE(os_get_window_proc(gadget_), own);
    EXPECT_EQ(os_send_message(gadget_, WM_USER, 0, 0), 5);
    os_send_message(gadget_, WM_USER + 1, 0, 0);
    // The claim stops WM_USER before the gadget's own procedure, so "gadget 0" never appears,
    // while WM_USER + 1 passes both handlers and reaches it.
    EXPECT_EQ(seen, (std::vector<std::string>{"first 0", "second 0", "first 1", "second 1", "gadget 1"}));

    ASSERT_EQ(tk_unsubclass_gadget(window_, 42, first, watch_user), nullptr);
    // The replaced procedure stays while any handler remains; removing the last one restores the
    // gadget's own.
    EXPECT_NE(os_get_window_proc(gadget_), own);
    ASSERT_EQ(tk_unsubclass_gadget(window_, 42, second, claim_user), nullptr);
    EXPECT_EQ(os_get_window_proc(gadget_), own);

    // No gadget has id 99, and the error text names the platform lookup that failed.
    tk_err err = tk_subclass_gadget(window_, 99, first, watch_user);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("GetDlgItem"), std::string::npos);
}

tk_err claim_x(os_hwnd, void*, int32_t gadget, int32_t* code)
{
    seen.push_back("key " + std::to_string(*code) + " in " + std::to_string(gadget));
    // Setting the code to -1 takes the key: 'x' (120) never reaches the gadget, while 'y' (121)
    // does, and both are reported with gadget number -1.
    if (*code == 'x') *code = -1;
    return nullptr;
}

TEST_F(WindowTest, AKeySubclassedGadgetsKeysGoToItsWindow)
{
    ASSERT_EQ(tk_subclass_gadget_keys(window_, 42), nullptr);
    tk_register_key(window_, nullptr, claim_x);
    os_send_message(gadget_, WM_CHAR, 'x', 0);
    os_send_message(gadget_, WM_CHAR, 'y', 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"key 120 in -1", "key 121 in -1", "gadget char 121"}));
}

TEST_F(WindowTest, MouseHookHandlersCanSwallowClicks)
{
    static int hooked = 0;
    hooked = 0;
    auto swallow = [](void*, void*, os_hwnd, const os_mouse_hook_info*, uint32_t message, os_lresult* result) -> tk_err {
        ++hooked;
        // A result of 1 swallows the button-down, so the first message taken off the queue is the
        // button-up, though the hook ran for both.
        if (message == WM_LBUTTONDOWN) *result = 1;
        return nullptr;
    };
    ASSERT_EQ(tk_register_mousehook(nullptr, nullptr, swallow), nullptr);
    os_post_message(gadget_, WM_LBUTTONDOWN, 0, 0);
    os_post_message(gadget_, WM_LBUTTONUP, 0, 0);
    os_msg message;
    ASSERT_TRUE(os_peek_message(&message, true));
    EXPECT_EQ(message.message, WM_LBUTTONUP);
    EXPECT_EQ(hooked, 2);
    ASSERT_EQ(tk_deregister_mousehook(nullptr, nullptr, swallow), nullptr);
    // Setting a null hook returns the one in place, so null here shows that deregistering the last
    // handler removed the toolkit's hook.
    EXPECT_EQ(os_set_mouse_hook(nullptr), nullptr);  // the last handler took the hook away
}

TEST_F(WindowTest, TheBusyPointerNestsAndWinsOverPointerHandlers)
{
    static int pointer_calls = 0;
    pointer_calls = 0;
    tk_register_pointer(window_, nullptr, [](os_hwnd, void*, const tk_pointer*, bool* set) -> tk_err {
        ++pointer_calls;
        os_set_cursor(os_load_cursor(OS_CURSOR_CROSS));
        *set = true;
        return nullptr;
    });
    os_lparam over_client = os_make_lparam(HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(os_send_message(window_, WM_SETCURSOR, 0, over_client), 1);
    EXPECT_EQ(os_cursor_shape(os_get_cursor()), OS_CURSOR_CROSS);

    // The busy pointer keeps a count: two ons need two offs before the arrow returns, and while it
    // is on, WM_SETCURSOR keeps the wait cursor without calling the pointer handler, which stays
    // at one call.
    tk_pointer_busy_on();
    tk_pointer_busy_on();
    EXPECT_EQ(os_cursor_shape(os_get_cursor()), OS_CURSOR_WAIT);
    EXPECT_EQ(os_send_message(window_, WM_SETCURSOR, 0, over_client), 1);
    EXPECT_EQ(os_cursor_shape(os_get_cursor()), OS_CURSOR_WAIT);
    EXPECT_EQ(pointer_calls, 1);
    tk_pointer_busy_off();
    EXPECT_EQ(os_cursor_shape(os_get_cursor()), OS_CURSOR_WAIT);
    tk_pointer_busy_off();
    EXPECT_EQ(os_cursor_shape(os_get_cursor()), OS_CURSOR_ARROW);
    tk_pointer_busy_off();  // never below zero
    EXPECT_EQ(tk_pointer_busy_count(), 0);
}

std::vector<std::string> loads;
// This handler notes path, type and extra in that order; a path of "bad" fails with a read error.
tk_err load_data(const char* path, int32_t type, intptr_t, intptr_t extra)
{
    loads.push_back(std::string(path) + " " + std::to_string(type) + " " + std::to_string(extra));
    if (std::string(path) == "bad") return tk_make_error(TK_ERR_READ);
    return nullptr;
}

TEST_F(WindowTest, LoadsBeforeThePollLoopWaitForIt)
{
    loads.clear();
    // 0xFFD is 4093, the number that appears in the notes.
    tk_register_loadfile(0xFFD, load_data);
    bool handled = false;
    ASSERT_EQ(tk_load_file("bad", 0, &handled), nullptr);
    EXPECT_TRUE(handled);
    // Before the poll loop starts, loads are reported as handled but held back, so nothing runs
    // yet.
    ASSERT_EQ(tk_load_file("first", 0, &handled), nullptr);
    EXPECT_TRUE(loads.empty());
    qx_test::MessageBoxRecorder boxes;
    // The quit is posted first, so the loop runs the held loads and then returns.
    os_post_quit_message(0);
    tk_poll_loop();
    // A failed load is reported and the next one still runs.
    EXPECT_EQ(loads, (std::vector<std::string>{"bad 4093 0", "first 4093 0"}));
    // The failed load shows as one message box, and the handler waiting for the poll to start is
    // gone afterwards.
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_FALSE(tk_handler_exists(EV_TKMSG, TK_TKMSG_POLL_STARTED, TK_ANY, TK_ANY));

    // Once the loop runs, loads happen at once, and a type nobody handles is not handled.
    loads.clear();
    ASSERT_EQ(tk_load_file("now", 0, &handled), nullptr);
    EXPECT_EQ(loads, std::vector<std::string>{"now 4093 0"});
    // No handler is registered for 0xFF9, so the call succeeds but reports that the load was not
    // handled.
    ASSERT_EQ(tk_load_file_typed(0xFF9, "sprite", 0, &handled), nullptr);
    EXPECT_FALSE(handled);
}

TEST_F(WindowTest, AWalkSurvivesWindowsFreedUnderIt)
{
    os_hwnd second = os_create_window(0, "Task", "b", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr);
    os_hwnd third = os_create_window(0, "Task", "c", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, nullptr);
    std::vector<os_hwnd> visited;
    tk_window_walk walk;
    // The walk keeps its place while records are freed: when third is reached, second, the next
    // record, is freed, and the walk goes on to window_.
    for (tk_window* record = tk_window_walk_begin(&walk); record; record = tk_window_walk_next(&walk)) {
        if (record->window == window_ || record->window == second || record->window == third)
            visited.push_back(record->window);
        if (record->window == third) tk_window_record_free(second);  // the next one goes
    }
    tk_window_walk_end(&walk);
    // These three come newest first, with second skipped.
    EXPECT_EQ(visited, (std::vector<os_hwnd>{third, window_}));
    // The record for second was freed inside the loop; only third's remains to free before the
    // windows are destroyed.
    tk_window_record_free(third);
    os_destroy_window(second);
    os_destroy_window(third);
}

}  // namespace
