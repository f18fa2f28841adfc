// The list and range controls and dialog navigation: combo boxes, list boxes, scroll bars and
// trackbars through their messages, what the user does with them reported to the parent, and the
// keys that move between a dialog's controls and press its buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os_app.h"
#include "platform/os_dialog_keys.h"
#include "platform/os_message.h"
#include "platform/os_ownerdraw.h"
#include "platform/os_scrollbar.h"
#include "platform/os_simulate.h"
#include "platform/os_window.h"

namespace {

// Each line is one notification the parent window got, in the order it got them: "command <id>
// <code>" or "hscroll/vscroll <code>" with " control" added when lparam was set. The tests clear
// it and then compare whole lists, so both the count and the order of notifications matter.
std::vector<std::string> heard;
// Counts the WM_MEASUREITEM messages the parent has answered. The owner-drawn test resets it to 0
// before the drop-down opens.
int measured = 0;
// Counts the WM_DRAWITEM messages the parent has answered. The owner-drawn test resets it to 0
// before the drop-down opens.
int drawn = 0;

// Every test's parent window uses this procedure. It turns notifications into lines in heard and
// answers the owner-draw questions. All other messages go to the default procedure.
os_lresult parent_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    switch (message) {
    case WM_COMMAND:
        // Edit fields tell of their focus too; the tests here listen to the rest.
        if (os_high_word(wparam) == static_cast<int>(EN_SETFOCUS) || os_high_word(wparam) == static_cast<int>(EN_KILLFOCUS))
            return 0;
        // The low word is the control's id and the high word is the notification code. For
        // example, the list box with id 8 sending code 1 becomes "command 8 1".
        heard.push_back("command " + std::to_string(os_low_word(wparam)) + " " + std::to_string(os_high_word(wparam)));
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // A non-zero lparam adds " control". The scroll bar and trackbar tests expect that suffix
        // on what those controls send.
        heard.push_back(std::string(message == WM_HSCROLL ? "hscroll " : "vscroll ") +
                        std::to_string(os_low_word(wparam)) + (lparam ? " control" : ""));
        return 0;
    case WM_MEASUREITEM:
        ++measured;
        // Every owner-drawn item is given a height of 24.
        reinterpret_cast<os_measure_item*>(lparam)->item_height = 24;
        return 1;
    case WM_DRAWITEM: {
        ++drawn;
        const auto* item = reinterpret_cast<const os_draw_item*>(lparam);
        // 0x00FF00 is green whichever way the red and blue bytes are ordered.
        os_fill_rect(item->dc, &item->item, 0x00FF00);
        return 1;
    }
    default: return os_def_window_proc(window, message, wparam, lparam);
    }
}

// Each test gets a freshly created, shown parent window and an empty heard. Controls are children
// of that parent, made by child().
class ControlKindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os_app_start(0, nullptr));
        os_window_class cls{"ControlKindParent", 0, parent_proc, 0, nullptr, 0, 0};
        os_window_class existing;
        // Every test's SetUp runs in the same process, so the class is registered only when the
        // lookup does not already find it.
        if (!os_get_class_info(cls.name, &existing)) {
            ASSERT_TRUE(os_register_class(&cls));
        }
        // The queue is emptied before the parent is made, so nothing left over from an earlier
        // test is delivered into this one.
        os_queue_reset();
        parent_ = os_create_window(0, "ControlKindParent", "p", WS_OVERLAPPED, 40, 40, 400, 300, nullptr, 0, nullptr);
        ASSERT_NE(parent_, nullptr);
        os_show_window(parent_, SW_SHOW);
        // heard is cleared after the parent is created and shown, so notifications from its own
        // creation are not counted by the tests.
        heard.clear();
    }
    void TearDown() override
    {
        // Destroying the parent also takes its child controls with it. The queue is then emptied
        // for the next test.
        os_destroy_window(parent_);
        os_queue_reset();
    }
    // Creates a visible child of parent_ at x 10, 160 by 24, at height y. It uses EXPECT rather
    // than ASSERT, so a failed creation is reported with its class name and the test goes on.
    os_hwnd child(const char* class_name, uint32_t style, intptr_t id, const char* text = "", int y = 10)
    {
        os_hwnd made = os_create_window(0, class_name, text, WS_CHILD | WS_VISIBLE | style, 10, y, 160, 24, parent_, id,
                                        nullptr);
        EXPECT_NE(made, nullptr) << class_name;
        return made;
    }
    // Delivers what is queued; key messages first go through the dialog's navigation.
    void drain()
    {
        os_msg message;
        // The guard of 1000 ends the loop if delivering messages keeps posting new ones. A WM_QUIT
        // stops the drain early.
        for (int guard = 0; guard < 1000 && os_peek_message(&message, true); ++guard) {
            if (message.message == WM_QUIT) break;
            // Keys that the dialog navigation uses are consumed there and are neither translated
            // nor dispatched.
            if (os_is_dialog_message(parent_, &message)) continue;
            os_translate_message(&message);
            os_dispatch_message(&message);
        }
    }
    // Sends a message whose lparam is a pointer to TEXT and returns the result as an int.
    static int text_send(os_hwnd window, uint32_t message, os_wparam wparam, const char* text)
    {
        return static_cast<int>(os_send_message(window, message, wparam, reinterpret_cast<os_lparam>(text)));
    }
    os_hwnd parent_ = nullptr;
};

TEST_F(ControlKindTest, ComboBoxesHoldItemsAndReportOnlyTheUsersChoices)
{
    os_hwnd combo = child("COMBOBOX", CBS_DROPDOWNLIST, 5);
    EXPECT_EQ(text_send(combo, CB_ADDSTRING, 0, "Nearest"), 0);
    EXPECT_EQ(text_send(combo, CB_ADDSTRING, 0, "Linear"), 1);
    // Inserting at 0 shifts the other items, so the list reads None, Nearest, Linear. That is why
    // index 2 is "Linear", whose length is 6.
    EXPECT_EQ(text_send(combo, CB_INSERTSTRING, 0, "None"), 0);
    EXPECT_EQ(os_send_message(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(os_send_message(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "nothing chosen yet";
    EXPECT_EQ(os_send_message(combo, CB_SETCURSEL, 2, 0), 2);
    // Index 9 lies past the 3 items, so it is refused with CB_ERR.
    EXPECT_EQ(os_send_message(combo, CB_SETCURSEL, 9, 0), CB_ERR);
    os_send_message(combo, CB_SETCURSEL, 2, 0);
    char text[32];
    ASSERT_EQ(os_send_message(combo, CB_GETLBTEXTLEN, 2, 0), 6);
    os_send_message(combo, CB_GETLBTEXT, 2, reinterpret_cast<os_lparam>(text));
    EXPECT_STREQ(text, "Linear");
    // The window text of a drop-down list follows the current selection.
    os_get_window_text(combo, text, sizeof text);
    EXPECT_STREQ(text, "Linear");
    os_send_message(combo, CB_SETITEMDATA, 1, 77);
    EXPECT_EQ(os_send_message(combo, CB_GETITEMDATA, 1, 0), 77);
    // The search ignores case, so "LINEAR" finds the item at index 2.
    EXPECT_EQ(text_send(combo, CB_FINDSTRINGEXACT, static_cast<os_wparam>(-1), "LINEAR"), 2);
    drain();
    EXPECT_TRUE(heard.empty()) << "the program's own changes are not reported";
    // The user picks with the keyboard: Up from Linear chooses Nearest.
    os_simulate_key(combo, VK_UP, 0, 0);
    drain();
    // Up moves the selection from index 2 to index 1.
    EXPECT_EQ(os_send_message(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"command 5 9", "command 5 1"})) << "SELENDOK then SELCHANGE";
    // Deleting returns the number of items left: 3 minus 1 gives 2.
    EXPECT_EQ(os_send_message(combo, CB_DELETESTRING, 0, 0), 2);
    os_send_message(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(os_send_message(combo, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ControlKindTest, EditableComboBoxesKeepTheirTextAndSelection)
{
    os_hwnd combo = child("COMBOBOX", CBS_DROPDOWN, 6, "typed");
    text_send(combo, CB_ADDSTRING, 0, "one");
    char text[32];
    os_get_window_text(combo, text, sizeof text);
    EXPECT_STREQ(text, "typed");
    // os_make_lparam packs start 1 and end 3 into one value. CB_GETEDITSEL then writes them back
    // through the two pointers.
    os_send_message(combo, CB_SETEDITSEL, 0, os_make_lparam(1, 3));
    uint32_t start = 0, end = 0;
    os_send_message(combo, CB_GETEDITSEL, reinterpret_cast<os_wparam>(&start), reinterpret_cast<os_lparam>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
}

TEST_F(ControlKindTest, OwnerDrawnComboBoxesAskTheirParent)
{
    os_hwnd combo = child("COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 7);
    text_send(combo, CB_ADDSTRING, 0, "\\sone");
    os_send_message(combo, CB_SETCURSEL, 0, 0);
    measured = drawn = 0;
    // Opening the drop-down of an owner-drawn combo asks the parent for item sizes and drawing.
    // Those requests are counted once the queue is drained.
    os_send_message(combo, CB_SHOWDROPDOWN, 1, 0);
    drain();
    EXPECT_GT(measured, 0);
    EXPECT_GT(drawn, 0);
    // The drop-down is closed again before the test ends.
    os_send_message(combo, CB_SHOWDROPDOWN, 0, 0);
    drain();
}

TEST_F(ControlKindTest, ListBoxesReportTheUsersSelection)
{
    os_hwnd list = child("LISTBOX", LBS_NOTIFY, 8);
    // The list is made 120 high instead of the 24 that child() gives.
    os_set_window_pos(list, nullptr, 10, 10, 160, 120, SWP_NOZORDER);
    // No sorting style is given, so the items keep the order in which they were added, and index 1
    // is "a".
    for (const char* item : {"b", "a", "c"}) text_send(list, LB_ADDSTRING, 0, item);
    EXPECT_EQ(os_send_message(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(os_send_message(list, LB_SETCURSEL, 1, 0), 1);
    char text[8];
    os_send_message(list, LB_GETTEXT, 1, reinterpret_cast<os_lparam>(text));
    EXPECT_STREQ(text, "a");
    drain();
    EXPECT_TRUE(heard.empty());
    // Down moves the selection from 1 to 2. The user's move is reported exactly once, as "command
    // 8 1".
    os_simulate_key(list, VK_DOWN, 0, 0);
    drain();
    EXPECT_EQ(os_send_message(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"command 8 1"}));
}

TEST_F(ControlKindTest, ScrollBarsAndTrackbarsReportToTheirParent)
{
    os_hwnd bar = child("SCROLLBAR", SBS_HORZ, 9);
    os_send_message(bar, SBM_SETRANGE, 0, 100);
    os_send_message(bar, SBM_SETPOS, 40, 1);
    EXPECT_EQ(os_send_message(bar, SBM_GETPOS, 0, 0), 40);
    os_simulate_key(bar, VK_RIGHT, 0, 0);
    drain();
    // Only a notification reaches the parent. The parent itself would have to move the bar.
    EXPECT_EQ(os_send_message(bar, SBM_GETPOS, 0, 0), 40) << "the position stays the program's";
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0], "hscroll 1 control") << testing::PrintToString(heard);

    heard.clear();
    // The trackbar is placed at y 60, below the scroll bar.
    os_hwnd slider = child("msctls_trackbar32", TBS_VERT, 10, "", 60);
    // os_make_lparam(0, 200) gives a range from 0 to 200, which TBM_GETRANGEMAX reads back as 200.
    os_send_message(slider, TBM_SETRANGE, 1, os_make_lparam(0, 200));
    os_send_message(slider, TBM_SETPOS, 1, 100);
    EXPECT_EQ(os_send_message(slider, TBM_GETPOS, 0, 0), 100);
    EXPECT_EQ(os_send_message(slider, TBM_GETRANGEMAX, 0, 0), 200);
    os_simulate_key(slider, VK_UP, 0, 0);
    drain();
    EXPECT_EQ(os_send_message(slider, TBM_GETPOS, 0, 0), 101) << "a trackbar moves by itself";
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0].rfind("vscroll ", 0), 0u);
    EXPECT_EQ(heard.back(), "vscroll 8 control") << "ended";
}

TEST_F(ControlKindTest, DialogKeysMoveTheFocusAndPressButtons)
{
    // The tab stops in creation order are edit (3), name (4), save (6) and tick (7). The label has
    // no tab stop and an id of -1.
    os_hwnd edit = child("EDIT", WS_TABSTOP, 3, "text", 10);
    os_hwnd label = child("STATIC", 0, -1, "&Name", 40);
    os_hwnd name = child("EDIT", WS_TABSTOP, 4, "", 70);
    os_hwnd save = child("BUTTON", uint32_t{BS_PUSHBUTTON} | WS_TABSTOP, 6, "&Save", 100);
    os_hwnd tick = child("BUTTON", uint32_t{BS_AUTOCHECKBOX} | WS_TABSTOP, 7, "&Tick", 130);
    (void)label;
    os_set_focus(edit);
    drain();
    // Tab and Shift+Tab go round the tab stops, skipping the label.
    os_simulate_key(edit, VK_TAB, '\t', 0);
    drain();
    // Tab from the first edit field passes the label and lands on the second field. Shift+Tab goes
    // back.
    EXPECT_EQ(os_get_focus(), name);
    os_simulate_key(name, VK_TAB, '\t', OS_INPUT_SHIFT);
    drain();
    EXPECT_EQ(os_get_focus(), edit);
    // Return: the focused push button, else OK; Escape: Cancel.
    os_set_focus(save);
    drain();
    heard.clear();
    // Return with a focused push button clicks that button (id 6). Return in the edit field gives
    // id 1, and Escape gives id 2. All three show up in one drain.
    os_simulate_key(save, VK_RETURN, '\r', 0);
    drain();
    os_set_focus(edit);
    drain();
    os_simulate_key(edit, VK_RETURN, '\r', 0);
    os_simulate_key(edit, VK_ESCAPE, 27, 0);
    drain();
    EXPECT_EQ(heard, (std::vector<std::string>{"command 6 0", "command 1 0", "command 2 0"}));
    // Mnemonics: typed where characters are not wanted, or with Alt anywhere.
    heard.clear();
    os_set_focus(save);
    drain();
    // A button takes no typed characters, so a plain 's' works as the &Save mnemonic.
    os_simulate_key(save, 'S', 's', 0);
    drain();
    EXPECT_EQ(heard, (std::vector<std::string>{"command 6 0"}));
    heard.clear();
    // 't' matches &Tick, and clicking the auto check box leaves it checked.
    os_simulate_key(save, 'T', 't', 0);
    drain();
    EXPECT_EQ(os_send_message(tick, BM_GETCHECK, 0, 0), BST_CHECKED) << "a check box is clicked";
    os_set_focus(edit);
    drain();
    // An edit field takes characters, so the mnemonic needs Alt. The &Name label passes the focus
    // on to the next control.
    os_simulate_key(edit, 'N', 'n', OS_INPUT_ALT);
    drain();
    EXPECT_EQ(os_get_focus(), name) << "a label hands the focus on";
    char text[16];
    os_get_window_text(edit, text, sizeof text);
    EXPECT_STREQ(text, "text") << "nothing typed into the field";
}

}  // namespace
