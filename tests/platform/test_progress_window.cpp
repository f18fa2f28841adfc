// The progress window: nothing for a short process, the bar after half a second of percentages,
// and gone once they stop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "platform/os_app.h"
#include "platform/os_progress.h"
#include "platform/os_progress_window.h"

namespace {

// Reports percentages for MS milliseconds, as a long process does between its steps.
void report_for(int ms)
{
    QElapsedTimer timer;
    timer.start();
    int percent = 0;
    while (timer.elapsed() < ms) {
        os_progress_set(percent++ % 100);
        QThread::msleep(10);
    }
}

// Runs the event loop (as the poll loop does once a process is over) for MS milliseconds.
void idle_for(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

TEST(ProgressWindow, ShowsOnlyForLongProcesses)
{
    ASSERT_TRUE(os_app_start(0, nullptr));
    int seen = -1;
    static int* seen_by_hook = &seen;
    os_progress_set_hook([](int percent) { *seen_by_hook = percent; });
    os_progress_window_install("Quorix", "Working, please wait...");

    report_for(OS_PROGRESS_SHOW_AFTER_MS / 3);
    EXPECT_FALSE(os_progress_window_shown()) << "a short process shows nothing";
    EXPECT_GE(seen, 0) << "the display that was there still hears every percentage";
    idle_for(OS_PROGRESS_HIDE_AFTER_MS * 2);

    report_for(OS_PROGRESS_SHOW_AFTER_MS * 2);
    EXPECT_TRUE(os_progress_window_shown());
    idle_for(OS_PROGRESS_HIDE_AFTER_MS * 2);
    EXPECT_FALSE(os_progress_window_shown()) << "the window goes when the percentages stop";

    os_progress_window_remove();
    os_progress_set(5);
    EXPECT_EQ(seen, 5);
    os_progress_set_hook(nullptr);
}

}  // namespace
