// Memory totals and the folder chooser as the toolkit offers them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/os_error.h"
#include "platform/os_folder_dialog.h"
#include "toolkit/files/system.h"

namespace {

// The answer the chooser gives next, and what it was asked.
int next_answer = OS_FOLDER_CANCELLED;
// These hold the arguments of the last hook call, which the test checks to see what
// tk_choose_folder passed on.
std::string asked_title, asked_start;

// This is installed as the folder dialog hook. It writes a fixed path only when told to choose,
// sets the platform's last error only when told to fail, and returns the preset answer.
int answer(const char* title, const char* start, char* out, size_t size)
{
    asked_title = title ? title : "";
    asked_start = start ? start : "";
    if (next_answer == OS_FOLDER_CHOSEN) std::snprintf(out, size, "%s", "/chosen/folder");
    if (next_answer == OS_FOLDER_FAILED) os_set_last_error(OS_ERROR_NO_DISPLAY);
    return next_answer;
}

TEST(System, ChooseFolder)
{
    // The previous hook is put back at the end so that later tests see it.
    os_folder_dialog_hook saved = os_set_folder_dialog_hook(answer);
    char path[64] = "/start/here";
    bool chosen = true;

    next_answer = OS_FOLDER_CANCELLED;
    // On cancel the call still succeeds, clears chosen and leaves path, which was also offered as
    // the start folder.
    ASSERT_EQ(tk_choose_folder(path, sizeof path, "Scrap folder", nullptr, &chosen), nullptr);
    EXPECT_FALSE(chosen);
    EXPECT_STREQ(path, "/start/here");
    EXPECT_EQ(asked_start, "/start/here");
    EXPECT_EQ(asked_title, "Scrap folder");

    next_answer = OS_FOLDER_CHOSEN;
    ASSERT_EQ(tk_choose_folder(path, sizeof path, "Scrap folder", nullptr, &chosen), nullptr);
    EXPECT_TRUE(chosen);
    EXPECT_STREQ(path, "/chosen/folder");

    next_answer = OS_FOLDER_FAILED;
    // A failure takes its error number from the platform's last error, keeps the path and accepts
    // a null chosen pointer.
    tk_err err = tk_choose_folder(path, sizeof path, "x", nullptr, nullptr);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, OS_ERROR_NO_DISPLAY);
    EXPECT_STREQ(path, "/chosen/folder");
    os_set_folder_dialog_hook(saved);
}

TEST(System, MemoryTotals)
{
    uint64_t virtual_total = 0, physical = 0, page_file = 0;
    tk_memory_status(&virtual_total, &physical, &page_file);
    // Only rough bounds are checked: at least 64 MiB of physical memory and a page file no
    // smaller.
    EXPECT_GE(physical, uint64_t(64) << 20);
    EXPECT_GE(page_file, physical);
    EXPECT_GT(virtual_total, uint64_t(0));
}

}  // namespace
