// Quit requests from signals: SIGTERM posts the quit request, and a message box waiting for an
// answer is ended so that the program can go.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

#include "platform/os_app.h"
#include "platform/os_message.h"
#include "platform/os_msgbox.h"

TEST(SignalTest, TerminationEndsAWaitingMessageBoxAndPostsTheQuitRequest)
{
    ASSERT_TRUE(os_app_start(0, nullptr));
    ASSERT_TRUE(os_quit_on_signals());
    os_queue_reset();
    os_message_box_hook saved = os_set_message_box_hook(nullptr);

    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(getpid(), SIGTERM);
    });
    const auto started = std::chrono::steady_clock::now();
    const int answer = os_message_box("Quorix", "Nobody answers this.", OS_MB_OKCANCEL | OS_MB_ICONHAND);
    sender.join();
    EXPECT_EQ(answer, OS_IDCANCEL);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));

    os_msg message{};
    ASSERT_EQ(os_get_message(&message), 0) << "the quit request waits in the queue";
    EXPECT_EQ(message.message, static_cast<uint32_t>(WM_QUIT));

    os_set_message_box_hook(saved);
    os_queue_reset();
}
