// Child controls as gadgets: typed keys and clicks go through the queue (so key handlers and
// subclass relays see them first) before the control's widget handles them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os_simulate.h"
#include "platform/os_window.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/events/handlers.h"
#include "toolkit/windows/subclass.h"
#include "toolkit/windows/wndproc.h"

namespace {

using qx_test::ToolkitTest;

// Global because the handlers below are captureless lambdas passed as plain callbacks.
std::vector<std::string> events;

class ControlTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ASSERT_EQ(tk_register_window_classes(nullptr), nullptr);
        window_ = os_create_window(0, "Task", "controls", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, 0, nullptr);
        // Control ids 5, 6 and 7 are the gadget numbers the handlers report, as in "changed 5" and
        // gadget 6 for the button.
        edit_ = os_create_window(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 120, 24, window_, 5, nullptr);
        button_ = os_create_window(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE, 10, 50, 80, 24, window_, 6, nullptr);
        check_ = os_create_window(0, "BUTTON", "Tick", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 90, 80, 24,
                                  window_, 7, nullptr);
        ASSERT_TRUE(window_ && edit_ && button_ && check_);
        // SW_SHOWNA shows the window without activating it.
        os_show_window(window_, SW_SHOWNA);
        // Cleared after setup so events raised while the controls were made are not counted.
        events.clear();
    }
    void TearDown() override
    {
        os_destroy_window(window_);
        ToolkitTest::TearDown();
    }
    void type(const char* text)
    {
        // Each lower-case letter maps to the virtual key of its capital and is sent with the
        // letter as its character. Only lower-case letters map correctly.
        for (const char* c = text; *c; ++c) os_simulate_key(edit_, 'A' + (*c - 'a'), static_cast<uint32_t>(*c), 0);
        drain();
    }
    void drain()
    {
        // Capped at 1000 polls so a message that keeps requeueing cannot hang the test.
        for (int i = 0; i < 1000 && os_queued_count() > 0; ++i) tk_poll();
    }
    std::string edit_text()
    {
        char text[64];
        os_get_window_text(edit_, text, sizeof text);
        return text;
    }
    os_hwnd window_ = nullptr, edit_ = nullptr, button_ = nullptr, check_ = nullptr;
};

TEST_F(ControlTest, TextAndChecksThroughMessages)
{
    ASSERT_TRUE(os_set_window_text(edit_, "hello"));
    EXPECT_EQ(edit_text(), "hello");
    char cut[4];
    // A four-byte buffer takes three characters and the terminator; the count returned is the
    // characters copied.
    EXPECT_EQ(os_get_window_text(edit_, cut, sizeof cut), 3);
    EXPECT_STREQ(cut, "hel");
    EXPECT_EQ(os_send_message(check_, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    os_send_message(check_, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(os_send_message(check_, BM_GETCHECK, 0, 0), BST_CHECKED);
    os_send_message(edit_, EM_SETSEL, 1, 3);
    uint32_t start = 0, end = 0;
    // EM_GETSEL writes the selection through the pointers passed as wparam and lparam.
    os_send_message(edit_, EM_GETSEL, reinterpret_cast<os_wparam>(&start), reinterpret_cast<os_lparam>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
    EXPECT_EQ(os_get_dlg_item(window_, 6), button_);
}

TEST_F(ControlTest, TypedKeysReachTheEditAndRaiseGadgetChanged)
{
    tk_register_gadget_changed(window_, nullptr, [](os_hwnd, int32_t gadget, void*) -> tk_err {
        events.push_back("changed " + std::to_string(gadget));
        return nullptr;
    });
    type("ab");
    EXPECT_EQ(edit_text(), "ab");
    ASSERT_FALSE(events.empty());
    // Each typed character can raise a change, so only the last event is checked.
    EXPECT_EQ(events.back(), "changed 5");
}

TEST_F(ControlTest, AClaimedKeyNeverReachesTheEdit)
{
    // The edit's keys are routed through the toolkit first, so the key handler can see and claim
    // them before the edit.
    ASSERT_EQ(tk_subclass_gadget_keys(window_, 5), nullptr);
    tk_register_key(window_, nullptr, [](os_hwnd, void*, int32_t gadget, int32_t* code) -> tk_err {
        events.push_back("key " + std::to_string(*code) + " gadget " + std::to_string(gadget));
        // Setting the code to -1 claims the key, so 'x' (code 120) never reaches the edit's text.
        if (*code == 'x') *code = -1;
        return nullptr;
    });
    type("axb");
    EXPECT_EQ(edit_text(), "ab");
    // Both the key presses and the characters were offered.
    EXPECT_NE(std::find(events.begin(), events.end(), "key 120 gadget -1"), events.end());
}

TEST_F(ControlTest, AButtonClickIsAClickOfItsWindow)
{
    // Static so the captureless handler can reach it.
    static std::vector<tk_mouse> clicks;
    clicks.clear();
    tk_register_click(window_, nullptr, [](os_hwnd, void*, const tk_mouse* mouse) -> tk_err {
        clicks.push_back(*mouse);
        return nullptr;
    });
    os_simulate_click(button_, 5, 5);
    drain();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].buttons, 4);
    EXPECT_EQ(clicks[0].gadget, 6);
    EXPECT_EQ(clicks[0].window, window_);

    // A filter that claims the press keeps the button from ever seeing it.
    clicks.clear();
    // Claiming WM_LBUTTONDOWN for the button stops the press before the button handles it, so no
    // click is reported.
    tk_register_filter_msg(WM_LBUTTONDOWN, button_, nullptr,
                           [](os_msg*, void*, bool* claimed, os_lresult*, intptr_t*) -> tk_err {
                               *claimed = true;
                               return nullptr;
                           });
    os_simulate_click(button_, 5, 5);
    drain();
    EXPECT_TRUE(clicks.empty());
}

}  // namespace
