// Gadget operations on windows made from templates: texts, numbers, enabling, checks, the caret,
// icon states and gadgets made and removed at run time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/toolkit/dialog_fixture.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/windows/subclass.h"
#include "toolkit/windows/winops.h"

namespace {

// Fixture that opens the "BMP" template as a pane inside an 800 by 600 overlapped host window,
// centred and shown, before each test.
class GadgetTest : public qx_test::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A pane of the program's (edits 5 and 7, check 3) in a window of its own.
        os_hwnd host = make_window(WS_OVERLAPPEDWINDOW, 0, 0, 800, 600);
        window_ = create("BMP", nullptr, host);
        // A failed create stops here, since every test needs window_.
        ASSERT_NE(window_, nullptr);
        tk_open_centred(window_, 0);
    }
    os_hwnd window_ = nullptr;
};

// Counts the WM_SETTEXT messages the hook sees; it is reset to 0 before each counted stretch.
int settexts = 0;
// Subclass hook that only counts and returns no error.
tk_err count_settext(void*, os_hwnd, uint32_t message, os_wparam, os_lparam, bool*, os_lresult*)
{
    if (message == WM_SETTEXT) ++settexts;
    return nullptr;
}

TEST_F(GadgetTest, TextsAreSetReadAndFormatted)
{
    ASSERT_EQ(tk_set_gadget_text(window_, 5, "120"), nullptr);
    const char* text = nullptr;
    ASSERT_EQ(tk_gadget_text(window_, 5, &text), nullptr);
    EXPECT_STREQ(text, "120");
    char small[3];
    // The text is cut to fit the buffer: three bytes hold "12" and the terminator.
    ASSERT_EQ(tk_gadget_text_into(window_, 5, small, sizeof small), nullptr);
    EXPECT_STREQ(small, "12") << "cut to the buffer";
    // printf-style formatting, with "{NAME}" replaced as well.
    ASSERT_EQ(tk_set_gadget_textf(window_, 5, "%d {NAME}", 7), nullptr);
    ASSERT_EQ(tk_gadget_text(window_, 5, &text), nullptr);
    EXPECT_STREQ(text, "7 Quorix");

    ASSERT_EQ(tk_subclass_gadget(window_, 5, nullptr, count_settext), nullptr);
    settexts = 0;
    // Both calls compare the new text with the gadget's current text and send no WM_SETTEXT when
    // they are equal; adding one "!" sends exactly one.
    ASSERT_EQ(tk_set_gadget_text_if_changed(window_, 5, "7 Quorix"), nullptr);
    ASSERT_EQ(tk_set_gadget_textf_if_changed(window_, 5, "%d {NAME}", 7), nullptr);
    EXPECT_EQ(settexts, 0) << "the same text is not set again";
    ASSERT_EQ(tk_set_gadget_text_if_changed(window_, 5, "7 Quorix!"), nullptr);
    EXPECT_EQ(settexts, 1);
    // Removes the hook with the same arguments it was added with.
    tk_unsubclass_gadget(window_, 5, nullptr, count_settext);

    // Formatted texts are cut at 1024 bytes.
    std::string long_text(1500, 'x');
    ASSERT_EQ(tk_set_gadget_textf(window_, 5, "%s", long_text.c_str()), nullptr);
    ASSERT_EQ(tk_gadget_text(window_, 5, &text), nullptr);
    // 1023 characters, because the 1024th byte is the terminator.
    EXPECT_EQ(std::strlen(text), 1023u);
}

TEST_F(GadgetTest, IntegersReadAsPercentDDoes)
{
    struct Case {
        const char* text;
        bool good;
        int32_t value;
    } cases[] = {
        {"42", true, 42},         {"  -17", true, -17}, {"+5", true, 5},          {"12abc", true, 12},
        {"2147483647", true, 2147483647},               {"-2147483648", true, INT32_MIN},
        {"", false, 0},           {"abc", false, 0},    {"- 3", false, 0},        {"99999999999", false, 0},
    };
    // Leading blanks, a sign and trailing letters are taken as %d takes them; empty text, no
    // digits, a blank after the sign and a value beyond int32 fail with TK_ERR_BAD_INTEGER. value
    // starts at -1, so a good case must write it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tk_set_gadget_text(window_, 5, c.text);
        int32_t value = -1;
        tk_err err = tk_gadget_int(window_, 5, &value);
        if (c.good) {
            ASSERT_EQ(err, nullptr);
            EXPECT_EQ(value, c.value);
        } else {
            ASSERT_NE(err, nullptr);
            EXPECT_EQ(err->number, TK_ERR_BAD_INTEGER);
            EXPECT_STREQ(err->text, "Bad integer.");
        }
    }
}

TEST_F(GadgetTest, AMissingGadgetIsAnError)
{
    const char* text = nullptr;
    tk_err err = tk_gadget_text(window_, 999, &text);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::strstr(err->text, "(GetDlgItem)"), nullptr) << err->text;
    // On failure the text pointer is still set, to an empty string, not left null.
    EXPECT_STREQ(text, "");
    // Every gadget operation fails the same way for an id the window lacks.
    EXPECT_NE(tk_set_gadget_text(window_, 999, "x"), nullptr);
    EXPECT_NE(tk_disable_gadget(window_, 999), nullptr);
    EXPECT_NE(tk_select_gadget(window_, 999), nullptr);
    EXPECT_NE(tk_delete_gadget(window_, 999), nullptr);
}

TEST_F(GadgetTest, EnablingChecksAndIconStatesAgree)
{
    os_hwnd check = os_get_dlg_item(window_, 3);
    // Selecting checks the box and shading disables the gadget's window; the icon state reports
    // both.
    ASSERT_EQ(tk_select_gadget(window_, 3), nullptr);
    bool on = false;
    ASSERT_EQ(tk_gadget_checked(window_, 3, &on), nullptr);
    EXPECT_TRUE(on);
    ASSERT_EQ(tk_shade_gadget(window_, 3, true), nullptr);
    EXPECT_FALSE(os_is_window_enabled(check));
    tk_icon_state state;
    ASSERT_EQ(tk_get_icon_state(window_, 3, &state), nullptr);
    EXPECT_EQ(state.flags, uint32_t{TK_ICON_SHADED | TK_ICON_SELECTED});
    // The text keeps the "&" marker from the template.
    EXPECT_STREQ(state.text, "&OS2 format");
    // new = (old & ~clear) ^ eor
    ASSERT_EQ(tk_set_icon_state(window_, 3, TK_ICON_SHADED, TK_ICON_SELECTED), nullptr);
    EXPECT_TRUE(os_is_window_enabled(check));
    ASSERT_EQ(tk_gadget_checked(window_, 3, &on), nullptr);
    EXPECT_FALSE(on);
    ASSERT_EQ(tk_set_icon_state(window_, 3, TK_ICON_SELECTED, 0), nullptr);
    ASSERT_EQ(tk_gadget_checked(window_, 3, &on), nullptr);
    EXPECT_TRUE(on);
    ASSERT_EQ(tk_deselect_gadget(window_, 3), nullptr);
    ASSERT_EQ(tk_gadget_checked(window_, 3, &on), nullptr);
    EXPECT_FALSE(on);
}

TEST_F(GadgetTest, IconStateBoxesAreInWorkAreaUnits)
{
    tk_icon_state state;
    // The box is the edit's screen rectangle, turned into window client pixels and then OS units;
    // y is negated, so ymin comes from the bottom edge and lies below ymax.
    ASSERT_EQ(tk_get_icon_state(window_, 5, &state), nullptr);
    os_hwnd edit = os_get_dlg_item(window_, 5);
    os_rect outer;
    os_get_window_rect(edit, &outer);
    os_point top_left{outer.left, outer.top};
    os_screen_to_client(window_, &top_left);
    EXPECT_EQ(state.box.xmin, tk_px_to_os_x(top_left.x));
    EXPECT_EQ(state.box.ymax, -tk_px_to_os_dy(top_left.y)) << "y upwards from the top of the work area";
    os_point bottom_right{outer.right, outer.bottom};
    os_screen_to_client(window_, &bottom_right);
    EXPECT_EQ(state.box.xmax, tk_px_to_os_x(bottom_right.x));
    EXPECT_EQ(state.box.ymin, -tk_px_to_os_dy(bottom_right.y));
    EXPECT_LT(state.box.ymin, state.box.ymax);
}

TEST_F(GadgetTest, TheCaretGoesWhereItIsSentAndIsReadBack)
{
    tk_set_gadget_text(window_, 7, "123456");
    // Selection from 1 to 4 in edit 7.
    ASSERT_EQ(tk_set_caret(window_, 7, 1, 4), nullptr);
    qx_test::drain_queue();  // the focus arrives through the window system
    tk_caret caret;
    tk_get_caret(&caret);
    EXPECT_EQ(caret.window, window_);
    EXPECT_EQ(caret.gadget, 7);
    EXPECT_EQ(caret.start, 1);
    EXPECT_EQ(caret.end, 4);
    ASSERT_EQ(tk_select_all(window_, 7), nullptr);
    qx_test::drain_queue();
    tk_get_caret(&caret);
    EXPECT_EQ(caret.start, 0);
    EXPECT_EQ(caret.end, 6);
    // Gadget -1 puts the caret in the window itself, and the caret then reads back with start -1.
    ASSERT_EQ(tk_set_caret(window_, -1, 0, 0), nullptr);
    qx_test::drain_queue();
    tk_get_caret(&caret);
    EXPECT_EQ(caret.window, window_);
    EXPECT_EQ(caret.gadget, -1);
    EXPECT_EQ(caret.start, -1);
}

TEST_F(GadgetTest, GadgetsAreMadeAndRemovedAtRunTime)
{
    // An OS-unit box of xmin, ymin, xmax, ymax: 180 wide and 40 high, with y negative downwards.
    tk_box box{20, -120, 200, -80};
    // The flags word mixes a button style with TK_ICON_SELECTED, which is taken out and used as
    // the initial check.
    ASSERT_EQ(tk_create_gadget(window_, 50, &box, "BUTTON", "Made", uint32_t{BS_AUTOCHECKBOX} | TK_ICON_SELECTED), nullptr);
    os_hwnd made = os_get_dlg_item(window_, 50);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(os_is_window_visible(made));
    EXPECT_FALSE(os_get_window_style(made) & TK_ICON_SELECTED) << "the checked bit is not a style";
    bool on = false;
    tk_gadget_checked(window_, 50, &on);
    EXPECT_TRUE(on);
    tk_icon_state state;
    ASSERT_EQ(tk_get_icon_state(window_, 50, &state), nullptr);
    // Within 2 units, because the box passes through whole pixels and back.
    EXPECT_NEAR(state.box.xmin, box.xmin, 2);
    EXPECT_NEAR(state.box.ymax, box.ymax, 2);
    os_font font = nullptr, window_font = nullptr;
    tk_gadget_font(window_, 50, &font);
    // Gadget -1 asks for the window's own font.
    tk_gadget_font(window_, -1, &window_font);
    EXPECT_EQ(font, window_font) << "in the window's dialog font";
    ASSERT_EQ(tk_delete_gadget(window_, 50), nullptr);
    EXPECT_EQ(os_get_dlg_item(window_, 50), nullptr);
}

}  // namespace
