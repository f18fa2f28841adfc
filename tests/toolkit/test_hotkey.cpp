// Key indexes and hotkeys: the key table's conversions, the EV_HOTKEY dispatch, and (under a real
// X server, from tests/e2e/hotkey.sh) a grab that fires when another client presses the key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os_timer.h"
#include "platform/os_window.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/menus/hotkey.h"
#include "toolkit/menus/keyindex.h"
#include "toolkit/windows/wndproc.h"

namespace {

using qx_test::ToolkitTest;

TEST(KeyIndex, ConversionsFollowTheKeyTable)
{
    struct Case {
        int32_t code;
        int32_t index;
        const char* name;
    } cases[] = {
        {0x6000076, 519, "Ctrl+F7"},
        {0x5000067, 256 + 55, "Shift+Keypad 7"},
        {0x1B00004B, 2048 + 7 * 256 + 66, "Win+Alt+Ctrl+Shift+K"},
        {0x400000D, 70, "Return"},       // Return and keypad Enter share a code: always Return
        {0xC000041, 3 * 256 + 59, "Alt+A"},
        {0x40000DC, 51, "\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tk_key_index(c.code), c.index) << std::hex << c.code;
        EXPECT_STREQ(tk_key_name(c.index), c.name);
    }
    EXPECT_EQ(tk_key_code(519), 0x6000076);
    EXPECT_EQ(tk_key_index(0x4000014), -1);  // Caps Lock is in no row
    EXPECT_STREQ(tk_key_name(0), "");
    EXPECT_EQ(tk_key_table_rows(), 109);
    // Every row turns into a code and back.
    for (int32_t index = 1; index < tk_key_table_rows(); ++index) {
        if (index == 95) continue;  // Enter comes back as Return
        for (int32_t combination = 0; combination < 8; ++combination) {
            int32_t full = index + (combination << 8);
            EXPECT_EQ(tk_key_index(tk_key_code(full)), full) << full;
        }
    }
}

std::vector<std::pair<int32_t, int32_t>> fired;
tk_err on_hotkey(os_hwnd, int32_t id, int32_t key_index)
{
    fired.emplace_back(id, key_index);
    return nullptr;
}

class HotkeyTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ASSERT_EQ(tk_register_window_classes(nullptr), nullptr);
        window_ = os_create_window(0, "Task", "hotkeys", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0, nullptr);
        ASSERT_NE(window_, nullptr);
        fired.clear();
    }
    void TearDown() override
    {
        os_destroy_window(window_);
        ToolkitTest::TearDown();
    }
    os_hwnd window_ = nullptr;
};

TEST_F(HotkeyTest, WmHotkeyReachesTheEntriesForItsWindowAndId)
{
    tk_register(EV_HOTKEY, 1090, tk_word_of(window_), 7, tk_handler_of(on_hotkey));
    tk_register(EV_HOTKEY, 1091, tk_word_of(window_), 8, tk_handler_of(on_hotkey));
    os_post_message(window_, WM_HOTKEY, 7, 0);
    os_post_message(window_, WM_HOTKEY, 9, 0);
    while (os_queued_count() > 0) tk_poll();
    EXPECT_EQ(fired, (std::vector<std::pair<int32_t, int32_t>>{{7, 1090}}));
}

TEST_F(HotkeyTest, ARefusedHotkeyLeavesNoEntry)
{
    if (std::getenv("QX_E2E_HOTKEY")) GTEST_SKIP() << "this display may grant the key";
    // The offscreen display has no global keys: the registration fails with a clear error.
    tk_err err = tk_register_hotkey(on_hotkey, window_, 1, 1090);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("RegisterHotKey"), std::string::npos) << err->text;
    EXPECT_FALSE(tk_handler_exists(EV_HOTKEY, TK_ANY, TK_ANY, TK_ANY));
}

// Run by tests/e2e/hotkey.sh under Xvfb.
class HotkeyUnderX : public HotkeyTest {
protected:
    void SetUp() override
    {
        if (!std::getenv("QX_E2E_HOTKEY")) GTEST_SKIP() << "needs an X server (tests/e2e/hotkey.sh)";
        HotkeyTest::SetUp();
    }
    bool wait_for(size_t count, uint64_t limit_ms = 5000)
    {
        tk_register_null([](void*) -> tk_err { return nullptr; }, nullptr);
        uint64_t until = os_ticks_ms() + limit_ms;
        while (fired.size() < count && os_ticks_ms() < until) tk_poll();
        return fired.size() >= count;
    }
};

TEST_F(HotkeyUnderX, XdotoolPressFiresTheHandler)
{
    const int32_t ctrl_shift_k = 66 + 4 * 256;
    ASSERT_EQ(tk_register_hotkey(on_hotkey, window_, 5, ctrl_shift_k), nullptr);
    ASSERT_EQ(std::system("xdotool key ctrl+shift+k"), 0);
    ASSERT_TRUE(wait_for(1)) << "the hotkey did not fire";
    EXPECT_EQ(fired[0], std::make_pair(5, ctrl_shift_k));

    // With Num Lock on the grab still matches.
    ASSERT_EQ(std::system("xdotool key Num_Lock key ctrl+shift+k key Num_Lock"), 0);
    ASSERT_TRUE(wait_for(2)) << "the hotkey did not fire with Num Lock on";

    // Another key with the same modifiers does not fire; after deregistration nothing does.
    ASSERT_EQ(std::system("xdotool key ctrl+shift+j"), 0);
    ASSERT_EQ(tk_deregister_hotkey(on_hotkey, window_, 5, ctrl_shift_k), nullptr);
    ASSERT_EQ(std::system("xdotool key ctrl+shift+k"), 0);
    EXPECT_FALSE(wait_for(3, 1000));
    EXPECT_EQ(fired.size(), 2u);
}

}  // namespace
