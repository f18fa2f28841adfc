// Interactive help mode, help pop-ups, the pointer information block and pointer shapes.
#include <gtest/gtest.h>

#include <string>

#include "platform/os_cursor.h"
#include "platform/os_popup.h"
#include "tests/toolkit/window_fixture.h"
#include "toolkit/events/busy.h"
#include "toolkit/events/handlers.h"
#include "toolkit/windows/help.h"
#include "toolkit/windows/pointer.h"

namespace {

using qx_test::drain_queue;
using HelpTest = qx_test::WindowTest;

// Gadget 5 is the edit control made in the first test; every other gadget number, including the
// one used for the window itself, gets the window's text.
tk_err help_text(os_hwnd, void*, int32_t gadget, const char** text)
{
    *text = gadget == 5 ? "Type the width here." : "The whole window.";
    return nullptr;
}

// The message carries both points: the lParam holds the point in the target's client coordinates
// and the block keeps the screen point, so both are filled from one screen position.
void post_at(os_hwnd window, uint32_t message, os_point screen, uint32_t input)
{
    os_point client = screen;
    os_screen_to_client(window, &client);
    os_msg block{window, message, 0, os_make_lparam(client.x, client.y), 0, screen, input, 0};
    os_post_input(&block);
}

TEST_F(HelpTest, ShiftF1ThenAClickOnAGadgetShowsItsHelpAndSwallowsTheClick)
{
    os_hwnd dialog = make_window(WS_OVERLAPPEDWINDOW, 100, 100, 240, 160);
    // Its gadget number 5 is the one help_text answers with the edit's own text.
    os_hwnd edit = os_create_window(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 20, 30, 120, 24, dialog, 5, nullptr);
    ASSERT_NE(edit, nullptr);
    tk_register_help(dialog, nullptr, help_text);

    // Shift+F1 arms help mode: the help pointer shows.
    os_msg key{dialog, WM_KEYDOWN, VK_F1, 1, 0, {0, 0}, OS_INPUT_SHIFT, 0};
    os_post_input(&key);
    drain_queue();
    ASSERT_TRUE(tk_help_mode_armed());
    EXPECT_EQ(os_cursor_shape(os_get_cursor()), OS_CURSOR_HELP);

    os_point over_edit{30, 40};
    os_client_to_screen(dialog, &over_edit);
    // The real pointer is moved over the edit as well, so the pointer position agrees with the
    // click posted next.
    os_set_cursor_pos(over_edit.x, over_edit.y);
    // Down and up are both posted; help mode is expected to take the pair, which is why the edit
    // must not have the focus afterwards.
    post_at(edit, WM_LBUTTONDOWN, over_edit, OS_INPUT_LBUTTON);
    post_at(edit, WM_LBUTTONUP, over_edit, 0);
    drain_queue();
    EXPECT_FALSE(tk_help_mode_armed());
    EXPECT_EQ(std::string(os_text_popup_shown()), "Type the width here.");
    EXPECT_NE(os_get_focus(), edit) << "the click was not given to the gadget";
    // Once help has been shown, help mode is off, no busy count is left and the arrow is back.
    EXPECT_EQ(tk_pointer_busy_count(), 0);
    EXPECT_EQ(os_cursor_shape(os_get_cursor()), OS_CURSOR_ARROW);

    // F1 alone asks for help on the window itself.
    os_msg plain{dialog, WM_KEYDOWN, VK_F1, 1, 0, {0, 0}, 0, 0};
    // Plain F1 shows help at once without arming help mode, and it answers for the window rather
    // than a gadget.
    os_post_input(&plain);
    drain_queue();
    EXPECT_EQ(std::string(os_text_popup_shown()), "The whole window.");
    os_destroy_window(edit);
}

TEST_F(HelpTest, PointerInformationNamesTheToolkitWindowAndTheGadgetUnderThePointer)
{
    os_hwnd window = make_window(WS_OVERLAPPEDWINDOW, 100, 100, 240, 160);
    // The pane is a toolkit window of its own with number 9, moved to client point 150, 100, so
    // the case at 160, 110 falls inside it.
    os_hwnd pane = make_window(WS_CHILD | WS_VISIBLE, 0, 0, 60, 40, window, 9);
    os_set_window_pos(pane, nullptr, 150, 100, 60, 40, SWP_NOZORDER);
    os_hwnd button = os_create_window(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, window, 3, nullptr);
    ASSERT_NE(button, nullptr);
    struct Case {
        const char* name;
        os_hwnd relative_to;
        os_point at;
        intptr_t window;
        int32_t gadget;
    };
    // Each case gives a point in the client coordinates of relative_to and the window and gadget
    // the pointer block must report; -1 means no gadget.
    const Case cases[] = {
        {"work area", window, {120, 80}, reinterpret_cast<intptr_t>(window), -1},
        {"a control", window, {20, 20}, reinterpret_cast<intptr_t>(window), 3},
        {"a pane", window, {160, 110}, reinterpret_cast<intptr_t>(pane), 9},
    };
    for (const Case& each : cases) {
        os_point screen = each.at;
        os_client_to_screen(each.relative_to, &screen);
        // x and y are converted by separate calls, and the same conversions give the values the
        // pointer block is compared with.
        ASSERT_EQ(tk_set_pointer_position(tk_px_to_os_x(screen.x), tk_screen_px_to_os_y(screen.y)), nullptr);
        tk_pointer pointer;
        ASSERT_EQ(tk_get_pointer_info(&pointer), nullptr);
        EXPECT_EQ(pointer.x, tk_px_to_os_x(screen.x)) << each.name;
        EXPECT_EQ(pointer.y, tk_screen_px_to_os_y(screen.y)) << each.name;
        // Over the work area and over the button the window is the top window, with gadget -1 and
        // the button's number 3; over the pane the pane is the window.
        EXPECT_EQ(pointer.window, each.window) << each.name;
        EXPECT_EQ(pointer.gadget, each.gadget) << each.name;
        EXPECT_EQ(pointer.buttons, 0) << each.name;
    }
    os_destroy_window(button);
}

TEST_F(HelpTest, PointerShapeCodesChooseSystemShapesAndTheProgramsOwnCursors)
{
    struct Case {
        int32_t code;
        int shape;
    };
    // Only these codes are checked; other values between them are not tested here.
    const Case cases[] = {{0, OS_CURSOR_ARROW},  {2, OS_CURSOR_APPSTARTING}, {3, OS_CURSOR_CROSS},
                          {4, OS_CURSOR_HELP},   {5, OS_CURSOR_IBEAM},       {7, OS_CURSOR_NO},
                          {11, OS_CURSOR_SIZENS}, {13, OS_CURSOR_SIZEWE},    {15, OS_CURSOR_WAIT}};
    for (const Case& each : cases) {
        ASSERT_EQ(tk_set_pointer_shape(each.code, nullptr, nullptr), nullptr);
        EXPECT_EQ(os_cursor_shape(os_get_cursor()), each.shape) << each.code;
    }
    // TK_POINTER_UNCHANGED keeps the last shape, the wait pointer from code 15, the final case
    // above.
    ASSERT_EQ(tk_set_pointer_shape(TK_POINTER_UNCHANGED, nullptr, nullptr), nullptr);
    EXPECT_EQ(os_cursor_shape(os_get_cursor()), OS_CURSOR_WAIT);
    // TK_POINTER_NONE hides the pointer by leaving no cursor at all.
    ASSERT_EQ(tk_set_pointer_shape(TK_POINTER_NONE, nullptr, nullptr), nullptr);
    EXPECT_EQ(os_get_cursor(), nullptr);

    ASSERT_EQ(tk_set_pointer_shape(TK_POINTER_OWN, "ptr_magnify", nullptr), nullptr);
    os_hcursor own = os_get_cursor();
    EXPECT_EQ(os_cursor_shape(own), OS_CURSOR_IMAGE);
    // The same name in upper case, asked for as a resource, gives back the very same handle, so
    // the lookup ignores case and the cursor is reused.
    ASSERT_EQ(tk_set_pointer_shape(TK_POINTER_RESOURCE, "PTR_MAGNIFY", nullptr), nullptr);
    EXPECT_EQ(os_get_cursor(), own) << "a cursor resource is made once";

    // An unknown name returns an error whose text names FindResource, and the current pointer
    // stays as it was.
    tk_err err = tk_set_pointer_shape(TK_POINTER_OWN, "no_such_pointer", nullptr);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("FindResource"), std::string::npos) << err->text;
    EXPECT_EQ(os_get_cursor(), own) << "a missing cursor leaves the pointer alone";
    // The arrow is set again so later tests do not start with the loaded cursor.
    tk_set_pointer_shape(TK_POINTER_ARROW, nullptr, nullptr);
}

}  // namespace
