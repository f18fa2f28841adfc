// The poll loop: null events, quitting, timed calls, filters and keys through a toolkit window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os_timer.h"
#include "platform/os_window.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/events/callafter.h"
#include "toolkit/events/handlers.h"
#include "toolkit/events/keys.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/wndproc.h"

namespace {

using qx_test::ToolkitTest;
using PollTest = ToolkitTest;

// Shared by the tests in this file, so each test that checks it sets it to zero first.
int null_calls = 0;
// A null handler that only counts its calls; returning nullptr reports no error.
tk_err count_null(void*)
{
    ++null_calls;
    return nullptr;
}

// One poll with an empty queue calls each null handler once; with a message waiting, the poll
// dispatches that message and calls no null handler.
TEST_F(PollTest, NullHandlersRunWhenTheQueueIsEmpty)
{
    null_calls = 0;
    tk_register_null(count_null, nullptr);
    EXPECT_EQ(tk_null_handler_count(), 1);
    tk_poll();
    EXPECT_EQ(null_calls, 1);
    // A waiting message is dispatched instead.
    os_post_message(nullptr, WM_USER, 0, 0);
    tk_poll();
    EXPECT_EQ(null_calls, 1);
    tk_register_null(count_null, nullptr);  // a duplicate does not count twice
    // One deregistration leaves no handlers, which holds only because registering the same
    // function and argument again added no entry.
    tk_deregister_null(count_null, nullptr);
    EXPECT_EQ(tk_null_handler_count(), 0);
}

// Claims the quit, which keeps the poll from recording an exit; it also checks that the action
// arrives as the 0 given to os_post_quit_message.
tk_err claim_quit(tk_user_message* message, bool* claimed)
{
    EXPECT_EQ(message->action, 0);
    *claimed = true;
    return nullptr;
}
// Sees the quit without claiming it, so when it is the only quit handler the exit goes ahead.
tk_err see_quit(tk_user_message*, bool*) { return nullptr; }

TEST_F(PollTest, QuitExitsUnlessClaimed)
{
    // The same checks run without and then with a null handler registered, showing that its
    // presence changes nothing in how a quit is treated.
    for (bool with_null : {false, true}) {
        // Each round starts with no recorded exits and no exit request, since the round before
        // ends with both set.
        exits().clear();
        os_exit_request_clear();
        if (with_null) tk_register_null(count_null, nullptr);
        tk_register_message(TK_MESSAGE_QUIT, see_quit);
        tk_register_message(TK_MESSAGE_QUIT, claim_quit);
        os_post_quit_message(0);
        tk_poll();
        EXPECT_TRUE(exits().empty()) << "claimed, null handlers " << with_null;
        EXPECT_FALSE(os_exit_requested());

        // With only see_quit left, nothing claims the quit: exit code 0 is recorded and an exit is
        // requested.
        tk_deregister_message(TK_MESSAGE_QUIT, claim_quit);
        os_post_quit_message(0);
        tk_poll();
        EXPECT_EQ(exits(), std::vector<int>{0}) << "unclaimed, null handlers " << with_null;
        EXPECT_TRUE(os_exit_requested());
        tk_deregister_message(TK_MESSAGE_QUIT, see_quit);
        tk_deregister_null(count_null, nullptr);
    }
}

TEST_F(PollTest, PollLoopBroadcastsItsStartAndEndsOnExit)
{
    // Static because the handler is a captureless lambda passed as a function pointer, which
    // cannot reach locals.
    static int started = 0;
    started = 0;
    tk_register_tkmsg(TK_TKMSG_POLL_STARTED, nullptr, [](int32_t, void*, void*, intptr_t) -> tk_err {
        EXPECT_TRUE(tk_poll_started());
        ++started;
        return nullptr;
    });
    os_post_quit_message(0);
    // The loop returns once the queued quit, unclaimed, records its exit; by then the start
    // handler has run once, with tk_poll_started already true.
    tk_poll_loop();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(exits(), std::vector<int>{0});
}

// Holds the clock reading at each firing, so firings can be compared with deadlines in
// milliseconds.
std::vector<uint64_t> timed_calls;
tk_err record_time(void*)
{
    timed_calls.push_back(os_ticks_ms());
    return nullptr;
}

TEST_F(PollTest, CallAfterFiresOnceAtTheLaterDeadline)
{
    qx_test::ManualClock clock;
    timed_calls.clear();
    int handle = 0;
    const uint64_t start = clock.now();
    // Delays count in tens of milliseconds: the delay of 20 on the next call fires at start + 200,
    // as checked below.
    ASSERT_EQ(tk_call_after(record_time, &handle, 2), nullptr);
    // Same function and handle again: the pending call's deadline is replaced, so one timer
    // remains, not two.
    ASSERT_EQ(tk_call_after(record_time, &handle, 20), nullptr);  // moves the deadline
    EXPECT_EQ(os_timer_count(), 1);
    // After 199 ms the first deadline (20 ms) has passed, yet nothing has fired, and the second is
    // still 1 ms away.
    qx_test::run_clock(clock, 199);
    EXPECT_TRUE(timed_calls.empty()) << "not at the first deadline, nor just before the second";
    // The clock reaches start + 500; the call fired once, at start + 200, and its timer is gone.
    qx_test::run_clock(clock, 301);
    EXPECT_EQ(timed_calls, std::vector<uint64_t>{start + 200});
    EXPECT_EQ(os_timer_count(), 0);

    // A call due at once fires on the next timer message, a millisecond later.
    timed_calls.clear();
    // The clock stands at start + 500, so this zero delay fires at start + 501.
    tk_call_after(record_time, &handle, 0);
    qx_test::run_clock(clock, 5);
    EXPECT_EQ(timed_calls, std::vector<uint64_t>{start + 501});

    // Distinct handles are distinct calls; a cancelled one never runs.
    timed_calls.clear();
    int other = 0;
    tk_call_after(record_time, &handle, 1);
    tk_call_after(record_time, &other, 1);
    tk_call_after(record_time, nullptr, 1);
    // Only the call keyed on the null handle is cancelled; those on handle and other still run,
    // giving two firings.
    tk_cancel_call_after(record_time, nullptr);
    qx_test::run_clock(clock, 200);
    EXPECT_EQ(timed_calls.size(), 2u);
}

// Claims only WM_USER + 1, so that message never reaches dispatch while other messages go on.
tk_err claim_filter(os_msg* message, void*, bool* claimed, os_lresult*, intptr_t*)
{
    if (message->message == WM_USER + 1) *claimed = true;
    return nullptr;
}

// A window of the toolkit's class whose key handlers record what they see.
class KeyTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ASSERT_EQ(tk_register_window_classes(nullptr), nullptr);
        window_ = os_create_window(0, "Task", "keys", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, 0, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        os_destroy_window(window_);
        ToolkitTest::TearDown();
    }
    // The modifier flags and an optional character travel in the posted input message, and the key
    // handlers see them as parts of the key code.
    void post_key(uint32_t message, os_wparam wparam, uint32_t input, uint32_t character = 0)
    {
        os_msg key{window_, message, wparam, 1, 0, {0, 0}, input, character};
        ASSERT_TRUE(os_post_input(&key));
    }
    // Polls until the queue is empty, so anything queued while dispatching is handled before the
    // test checks what was seen.
    void drain()
    {
        while (os_queued_count() > 0) tk_poll();
    }
    os_hwnd window_ = nullptr;
};

std::vector<int32_t> seen_codes;
tk_err remember_key(os_hwnd, void*, int32_t, int32_t* code)
{
    // Records every code offered, unchanged.
    seen_codes.push_back(*code);
    return nullptr;
}
tk_err claim_key(os_hwnd, void*, int32_t, int32_t* code)
{
    // Overwriting the code with TK_KEY_CLAIMED is how a key handler claims a key; only the
    // character 'x' and the virtual key 'Q' are claimed.
    if (*code == 'x' || *code == TK_KEY_VIRTUAL + 'Q') *code = TK_KEY_CLAIMED;
    return nullptr;
}

TEST_F(KeyTest, KeyCodesCarryTheModifiersHeld)
{
    // Key codes only: dialog navigation would add Return's OK command.
    tk_set_window_flags(window_, TK_WF_NO_DIALOG_KEYS, 0);
    tk_register_key(window_, nullptr, remember_key);
    // In the expected codes a plain virtual key is its key code with 0x4000000 added (VK_F1 + 6,
    // 0x76, gives 0x4000076); the other cases add 0x1000000 for Shift, 0x2000000 for Control,
    // 0x8000000 for Alt and 0x10000000 for the Windows key, so all four on 'K' give 0x1F00004B.
    struct Case {
        uint32_t message;
        os_wparam key;
        uint32_t input;
        int32_t expected;
    } cases[] = {
        {WM_KEYDOWN, VK_F1 + 6, 0, 0x4000076},
        {WM_KEYDOWN, VK_F1 + 6, OS_INPUT_CONTROL, 0x6000076},
        {WM_KEYDOWN, 'A', OS_INPUT_SHIFT, 0x5000041},
        {WM_SYSKEYDOWN, 'A', OS_INPUT_ALT, 0xC000041},
        {WM_KEYDOWN, 'K', OS_INPUT_CONTROL | OS_INPUT_ALT | OS_INPUT_SHIFT | OS_INPUT_WIN, 0x1F00004B},
        {WM_KEYDOWN, VK_RETURN, 0, 0x400000D},
        {WM_CHAR, 'a', OS_INPUT_SHIFT, 'a'},  // characters carry no modifier bits
        {WM_UNICHAR, 0x20AC, 0, 0x20AC},
        {WM_IME_CHAR, 0x4E2D, 0, 0x4E2D},
    };
    for (const Case& c : cases) {
        seen_codes.clear();
        post_key(c.message, c.key, c.input);
        drain();
        // Each case must raise exactly one key event; the expected code is printed in hex on
        // failure.
        ASSERT_EQ(seen_codes.size(), 1u) << std::hex << c.expected;
        EXPECT_EQ(seen_codes[0], c.expected);
    }
    // The no-character value raises nothing.
    seen_codes.clear();
    post_key(WM_UNICHAR, UNICODE_NOCHAR, 0);
    drain();
    EXPECT_TRUE(seen_codes.empty());
}

TEST_F(KeyTest, KeyDownIsOfferedOnceAndItsCharacterFollows)
{
    tk_register_key(window_, nullptr, remember_key);
    seen_codes.clear();
    post_key(WM_KEYDOWN, 'A', 0, 'a');
    drain();
    // The key-down is offered once as a virtual code, and its character follows as a separate
    // plain code.
    EXPECT_EQ(seen_codes, (std::vector<int32_t>{TK_KEY_VIRTUAL + 'A', 'a'}));
}

TEST_F(KeyTest, AClaimedKeyStopsTheScanAndGoesNoFurther)
{
    // claim_key is registered first and so sees each key before remember_key.
    tk_register_key(window_, nullptr, claim_key);
    tk_register_key(window_, nullptr, remember_key);
    seen_codes.clear();
    post_key(WM_KEYDOWN, 'Q', 0, 'q');  // claimed as a key: no character is made
    post_key(WM_CHAR, 'x', 0);          // claimed
    post_key(WM_CHAR, 'y', 0);          // passed on
    drain();
    // Only 'y' reaches remember_key: the claimed 'Q' made no 'q' character and the claimed 'x'
    // stopped at claim_key.
    EXPECT_EQ(seen_codes, std::vector<int32_t>{'y'});
}

TEST_F(KeyTest, FiltersCanClaimMessagesBeforeDispatch)
{
    static int reached = 0;
    reached = 0;
    // A filter on all messages runs before dispatch and claims WM_USER + 1.
    tk_register_filter_all(nullptr, claim_filter);
    tk_register_wpfilter_window(window_, nullptr,
                                [](os_msg* message, void*, bool*, os_lresult*, bool*) -> tk_err {
                                    // Counts only user messages, so the window's own traffic does
                                    // not disturb the expected count of one.
                                    if (message->message >= WM_USER) ++reached;
                                    return nullptr;
                                });
    os_post_message(window_, WM_USER + 1, 0, 0);
    os_post_message(window_, WM_USER + 2, 0, 0);
    drain();
    EXPECT_EQ(reached, 1);
}

// Dialog keys are left on here: the OK and Cancel commands reach key handlers as 13 and 27, the
// character codes of Return and Escape.
TEST_F(KeyTest, DialogKeysArriveAsReturnAndEscape)
{
    tk_register_key(window_, nullptr, remember_key);
    seen_codes.clear();
    os_post_message(window_, WM_COMMAND, IDOK, 0);
    os_post_message(window_, WM_COMMAND, IDCANCEL, 0);
    drain();
    EXPECT_EQ(seen_codes, (std::vector<int32_t>{13, 27}));
}

}  // namespace
