// The message queue and windows of the platform: order of messages, translation, timers, the
// update region and painting on the backing image, destruction.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/os_app.h"
#include "platform/os_dc.h"
#include "platform/os_error.h"
#include "platform/os_hook.h"
#include "platform/os_message.h"
#include "platform/os_timer.h"
#include "platform/os_window.h"
#include "tests/support/qx_test.h"

namespace {

// Each line records one message that logging_proc handled, in the order handled.
std::vector<std::string> log_lines;

// Logs creation, destruction with the window id, WM_USER with its wparam, and keys and characters
// with their codes. On WM_PAINT it fills a red box through begin and end paint.
os_lresult logging_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    switch (message) {
    case WM_CREATE: log_lines.push_back("create"); return 0;
    case WM_DESTROY: log_lines.push_back("destroy " + std::to_string(os_get_window_id(window))); return 0;
    case WM_USER: log_lines.push_back("user " + std::to_string(wparam)); return 0;
    case WM_CHAR: log_lines.push_back("char " + std::to_string(wparam)); return 0;
    case WM_KEYDOWN: log_lines.push_back("key " + std::to_string(wparam)); return 0;
    case WM_PAINT: {
        log_lines.push_back("paint");
        os_paint paint;
        os_dc dc = os_begin_paint(window, &paint);
        // With right and bottom exclusive, the box covers x 2 to 5 and y 3 to 4. That is why (2,3)
        // is checked as red and (6,3) as not red.
        os_rect box{2, 3, 6, 5};
        os_fill_rect(dc, &box, 0x0000FF);  // red as 0x00BBGGRR
        os_end_paint(window, &paint);
        return 0;
    }
    default: return os_def_window_proc(window, message, wparam, lparam);
    }
}

class QueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os_app_start(0, nullptr));
        os_window_class cls{"QueueTestClass", CS_DBLCLKS, logging_proc, 8, nullptr, 0, 0};
        os_window_class existing;
        if (!os_get_class_info(cls.name, &existing)) {
            ASSERT_TRUE(os_register_class(&cls));
        }
        // The queue is emptied first, so messages from earlier tests cannot reach this one.
        os_queue_reset();
        log_lines.clear();
    }
    void TearDown() override { os_queue_reset(); }
    // A window with a parent is made as a visible child. One without a parent is made overlapped
    // and stays hidden until it is shown.
    os_hwnd make(os_hwnd parent = nullptr, intptr_t id = 0)
    {
        uint32_t style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPED;
        return os_create_window(0, "QueueTestClass", "t", style, 0, 0, 40, 30, parent, id, nullptr);
    }
    // Takes and delivers every waiting message (a null-less queue never waits here).
    void drain()
    {
        os_msg message;
        while (os_peek_message(&message, true)) {
            // WM_QUIT is logged with its exit code instead of ending the loop, so the messages
            // that follow it (the paint) are still seen.
            if (message.message == WM_QUIT) {
                log_lines.push_back("quit " + std::to_string(message.wparam));
                continue;
            }
            os_translate_message(&message);
            os_dispatch_message(&message);
        }
    }
};

TEST_F(QueueTest, PostedComeFirstThenQuitThenPaint)
{
    os_hwnd window = make();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(log_lines, std::vector<std::string>{"create"});
    os_show_window(window, SW_SHOWNA);
    os_invalidate_rect(window, nullptr, false);
    os_post_quit_message(3);
    os_post_message(window, WM_USER, 1, 0);
    os_post_message(window, WM_USER, 2, 0);
    log_lines.clear();
    drain();
    // The quit and the invalidation came before the posts, yet posted messages come first, then
    // quit, then paint.
    EXPECT_EQ(log_lines, (std::vector<std::string>{"user 1", "user 2", "quit 3", "paint"}));
    uint32_t rgb = 0;
    ASSERT_TRUE(os_window_pixel(window, 2, 3, &rgb));
    EXPECT_EQ(rgb, 0xFF0000u);  // read back as 0x00RRGGBB
    ASSERT_TRUE(os_window_pixel(window, 6, 3, &rgb));
    EXPECT_NE(rgb, 0xFF0000u);
    // After painting, no update region is left.
    EXPECT_FALSE(os_get_update_rect(window, nullptr));
    os_destroy_window(window);
}

TEST_F(QueueTest, TranslationPutsTheCharacterRightBehindItsKey)
{
    os_hwnd window = make();
    // The key message carries 'a' (97) in its last field. Translation turns it into the WM_CHAR.
    os_msg key{window, WM_KEYDOWN, 'A', 0, 0, {0, 0}, 0, 'a'};
    os_post_input(&key);
    os_post_message(window, WM_USER, 9, 0);
    log_lines.clear();
    drain();
    // The character goes straight behind its key, ahead of "user 9", even though "user 9" was
    // posted before the translation.
    EXPECT_EQ(log_lines, (std::vector<std::string>{"key 65", "char 97", "user 9"}));
    os_destroy_window(window);
}

TEST_F(QueueTest, DestroyingAWindowDestroysItsChildrenAndDropsTheirMessages)
{
    os_hwnd parent = make();
    // Ids 7 and 8 appear in the destroy log. The parent's id is 0.
    os_hwnd child = make(parent, 7);
    os_hwnd grandchild = make(child, 8);
    ASSERT_NE(grandchild, nullptr);
    EXPECT_EQ(os_get_dlg_item(parent, 7), child);
    EXPECT_TRUE(os_is_child(parent, grandchild));
    os_post_message(grandchild, WM_USER, 1, 0);
    log_lines.clear();
    ASSERT_TRUE(os_destroy_window(parent));
    // The parent is told first, then its child, then the grandchild.
    EXPECT_EQ(log_lines, (std::vector<std::string>{"destroy 0", "destroy 7", "destroy 8"}));
    EXPECT_FALSE(os_is_window(child));
    // The message posted to the grandchild is dropped along with it.
    EXPECT_EQ(os_queued_count(), 0);
    EXPECT_FALSE(os_post_message(child, WM_USER, 0, 0));
    // A second destroy of the same window fails.
    EXPECT_FALSE(os_destroy_window(parent));
}

// A handle kept after its window went names nothing, however many windows come after it (a
// window's record may well be made at the address of one that has gone).
TEST_F(QueueTest, AStaleHandleIsRefused)
{
    os_hwnd stale = make(nullptr, 0);
    ASSERT_NE(stale, nullptr);
    ASSERT_TRUE(os_destroy_window(stale));
    std::vector<os_hwnd> later;
    for (int i = 0; i < 50; ++i) {
        os_hwnd window = make(nullptr, 0);
        ASSERT_NE(window, nullptr);
        EXPECT_NE(window, stale);
        // Each later window gets user data 1, so getting 0 from the stale handle shows it reads no
        // other window's data.
        os_set_user_data(window, 1);
        later.push_back(window);
        // Every odd round destroys the window it made, freeing records that later windows may
        // reuse.
        if (i % 2) {
            os_destroy_window(window);
            later.pop_back();
        }
    }
    EXPECT_FALSE(os_is_window(stale));
    EXPECT_FALSE(os_post_message(stale, WM_USER, 0, 0));
    // The refused post sets the last error to EBADF.
    EXPECT_EQ(os_last_error(), EBADF);
    EXPECT_EQ(os_send_message(stale, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_EQ(os_get_user_data(stale), 0);
    EXPECT_FALSE(os_destroy_window(stale));
    for (os_hwnd window : later) {
        EXPECT_TRUE(os_is_window(window));
        os_destroy_window(window);
    }
}

TEST_F(QueueTest, TimersFireAsMessagesAtTheirDeadline)
{
    static int fired = 0;
    fired = 0;
    os_timerproc count = [](os_hwnd, uint32_t message, uintptr_t, uint32_t) {
        EXPECT_EQ(message, WM_TIMER);
        ++fired;
    };
    os_msg message;
    {
        // Inside this block time moves only through advance(). After the block, the timer runs on
        // the system's clock.
        qx_test::ManualClock clock;
        uintptr_t id = os_set_timer(nullptr, 0, 30, count);
        ASSERT_NE(id, 0u);
        clock.advance(29);
        EXPECT_FALSE(os_peek_message(&message, true)) << "a millisecond early";
        clock.advance(1);
        ASSERT_TRUE(os_peek_message(&message, true));
        EXPECT_EQ(message.message, WM_TIMER);
        // Dispatching a WM_TIMER runs the timer's procedure, which counts it.
        os_dispatch_message(&message);
        EXPECT_EQ(fired, 1);
        // Late by more than a period, it still gives one message, and the next period starts then.
        clock.advance(95);
        // At 125 ms there is one message and no second one. The next is due 30 ms later, at 155,
        // so nothing comes after 29 ms and one comes after 30.
        ASSERT_TRUE(os_peek_message(&message, true));
        EXPECT_FALSE(os_peek_message(&message, true));
        clock.advance(29);
        EXPECT_FALSE(os_peek_message(&message, true));
        clock.advance(1);
        EXPECT_TRUE(os_peek_message(&message, true));
        EXPECT_TRUE(os_kill_timer(nullptr, id));
        EXPECT_FALSE(os_kill_timer(nullptr, id));
        // Killing the timer removes it. A second kill of the same id fails.
        EXPECT_EQ(os_timer_count(), 0);
    }
    // On the system's clock, getting a message waits for the timer.
    uintptr_t id = os_set_timer(nullptr, 0, 5, count);
    // With no message waiting, this blocks until the 5 ms timer is due.
    ASSERT_EQ(os_get_message(&message), 1);
    EXPECT_EQ(message.message, WM_TIMER);
    os_dispatch_message(&message);
    EXPECT_EQ(fired, 2);
    os_kill_timer(nullptr, id);
}

TEST_F(QueueTest, TheMouseHookCanSwallowMouseMessages)
{
    os_hwnd window = make();
    // The hook returns true for button-down only, which swallows it, so the first message peeked
    // is the button-up.
    os_set_mouse_hook([](uint32_t message, const os_mouse_hook_info*) { return message == WM_LBUTTONDOWN; });
    os_post_message(window, WM_LBUTTONDOWN, 0, 0);
    os_post_message(window, WM_LBUTTONUP, 0, 0);
    os_msg message;
    ASSERT_TRUE(os_peek_message(&message, true));
    EXPECT_EQ(message.message, WM_LBUTTONUP);
    os_set_mouse_hook(nullptr);
    os_destroy_window(window);
}

TEST_F(QueueTest, CaptureChangesAreTold)
{
    static std::vector<os_hwnd> lost;
    lost.clear();
    os_window_class cls{"CaptureTestClass", 0,
                        [](os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam) -> os_lresult {
                            if (message == WM_CAPTURECHANGED) lost.push_back(window);
                            return os_def_window_proc(window, message, wparam, lparam);
                        },
                        0, nullptr, 0, 0};
    os_window_class existing;
    if (!os_get_class_info(cls.name, &existing)) os_register_class(&cls);
    os_hwnd a = os_create_window(0, cls.name, "", 0, 0, 0, 10, 10, nullptr, 0, nullptr);
    os_hwnd b = os_create_window(0, cls.name, "", 0, 0, 0, 10, 10, nullptr, 0, nullptr);
    os_set_capture(a);
    EXPECT_EQ(os_get_capture(), a);
    os_set_capture(b);
    os_release_capture();
    EXPECT_EQ(os_get_capture(), nullptr);
    // Capturing with b tells a it lost the capture. Releasing tells b. Both are told during the
    // calls, without draining the queue.
    EXPECT_EQ(lost, (std::vector<os_hwnd>{a, b}));
    os_destroy_window(a);
    os_destroy_window(b);
}

}  // namespace

namespace {

TEST_F(QueueTest, AHiddenWindowHearsOfItsNewSizeAtOnce)
{
    static std::vector<std::string> sizes;
    sizes.clear();
    os_window_class cls{"SizeTestClass", 0,
                        [](os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam) -> os_lresult {
                            if (message == WM_SIZE)
                                sizes.push_back(std::to_string(os_low_word(static_cast<uintptr_t>(lparam))) + "x" +
                                                std::to_string(os_high_word(static_cast<uintptr_t>(lparam))));
                            return os_def_window_proc(window, message, wparam, lparam);
                        },
                        0, nullptr, 0, 0};
    os_window_class existing;
    if (!os_get_class_info(cls.name, &existing)) os_register_class(&cls);
    os_hwnd window = os_create_window(0, cls.name, "", WS_OVERLAPPED, 0, 0, 40, 30, nullptr, 0, nullptr);
    ASSERT_NE(window, nullptr);
    // The window is resized to 120 by 90 while hidden. SWP_NOMOVE keeps its place. WM_SIZE arrives
    // during this call, with the width in the low word and the height in the high word.
    ASSERT_TRUE(os_set_window_pos(window, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER));
    os_rect client;
    os_get_client_rect(window, &client);
    EXPECT_EQ(client.right, 120);
    EXPECT_EQ(client.bottom, 90);
    EXPECT_EQ(sizes, std::vector<std::string>{"120x90"});
    uint32_t rgb;
    // (119, 89) is the last pixel inside the new 120 by 90 size.
    EXPECT_TRUE(os_window_pixel(window, 119, 89, &rgb));  // the backing image has the new size
    os_destroy_window(window);
}

}  // namespace
