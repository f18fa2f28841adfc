// The progress window: nothing for a short process, the bar after half a second of percentages,
// and gone once they stop.
#include <gtest/gtest.h>

#include "platform/os_app.h"
#include "platform/os_message.h"
#include "platform/os_progress.h"
#include "platform/os_progress_window.h"
#include "tests/support/qx_test.h"

namespace {

int percent = 0;

// Reports a percentage every 10 ms of CLOCK for MS milliseconds, as a long process does between
// its steps: the first at once, the last 10 ms before the end.
void report_for(qx_test::ManualClock& clock, int ms)
{
    for (int elapsed = 0; elapsed < ms; elapsed += 10) {
        os_progress_set(percent++ % 100);
        clock.advance(10);
    }
}

// Lets MS milliseconds of CLOCK pass with the queue's messages (timers among them) delivered, as
// the poll loop does once a process is over.
void idle_for(qx_test::ManualClock& clock, int ms)
{
    for (int elapsed = 0; elapsed < ms; ++elapsed) {
        clock.advance(1);
        os_msg message;
        while (os_peek_message(&message, true)) os_dispatch_message(&message);
    }
}

TEST(ProgressWindow, ShowsOnlyForLongProcesses)
{
    ASSERT_TRUE(os_app_start(0, nullptr));
    qx_test::ManualClock clock;
    int seen = -1;
    static int* seen_by_hook = &seen;
    os_progress_set_hook([](int value) { *seen_by_hook = value; });
    os_progress_window_install("Quorix", "Working, please wait...");

    report_for(clock, OS_PROGRESS_SHOW_AFTER_MS - 10);
    EXPECT_FALSE(os_progress_window_shown()) << "a short process shows nothing";
    EXPECT_GE(seen, 0) << "the display that was there still hears every percentage";
    idle_for(clock, OS_PROGRESS_HIDE_AFTER_MS);
    report_for(clock, OS_PROGRESS_SHOW_AFTER_MS);
    EXPECT_FALSE(os_progress_window_shown()) << "a pause as long as the hide delay begins a new process";

    report_for(clock, 10);
    EXPECT_TRUE(os_progress_window_shown()) << "the new process has reported for half a second";
    idle_for(clock, OS_PROGRESS_HIDE_AFTER_MS - 11);  // the last percentage came 10 ms ago
    EXPECT_TRUE(os_progress_window_shown());
    idle_for(clock, 1);
    EXPECT_FALSE(os_progress_window_shown()) << "the window goes when the percentages stop";

    os_progress_window_remove();
    os_progress_set(5);
    EXPECT_EQ(seen, 5);
    os_progress_set_hook(nullptr);
}

}  // namespace
