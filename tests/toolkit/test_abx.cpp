// The abx gadget: its description language, the text view of it, drawing from it, and the press
// state machine with click, release, drag and auto-repeat reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os_simulate.h"
#include "platform/os_timer.h"
#include "tests/toolkit/window_fixture.h"
#include "toolkit/dialogs/abx.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/handlers.h"
#include "toolkit/graphics/sprites.h"

namespace {

using qx_test::drain_queue;

struct Click {
    // One report to the parent window's click handler, with the tick count at which it was
    // recorded.
    int32_t gadget;
    int32_t buttons;
    uint64_t at_ms;
};
// Global because the handler has no context of its own; cleared in SetUp and again before each
// table case.
std::vector<Click> clicks;
tk_err record_click(os_hwnd, void*, const tk_mouse* mouse)
{
    // Its times line up with the ManualClock start in the auto-repeat tests, so os_ticks_ms
    // follows that clock there.
    clicks.push_back(Click{mouse->gadget, mouse->buttons, os_ticks_ms()});
    return nullptr;
}

// Each test gets a fresh 240 by 160 window with the recorder registered, and its abx gadgets, made
// as children, report through it with their ids.
class AbxTest : public qx_test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window_ = make_window(WS_OVERLAPPEDWINDOW, 40, 40, 240, 160);
        tk_register_click(window_, nullptr, record_click);
        clicks.clear();
    }
    // The defaults matter: tests address the gadget as id 7, and the points (10, 10) and (300,
    // 300) fall inside and outside its default 80 by 30 area.
    os_hwnd gadget(const char* description, int32_t id = 7, int32_t x = 20, int32_t y = 20, int32_t width = 80,
                   int32_t height = 30)
    {
        os_hwnd made = os_create_window(0, "abx", description, WS_CHILD | WS_VISIBLE, x, y, width, height, window_,
                                        id, nullptr);
        EXPECT_NE(made, nullptr);
        return made;
    }
    void mouse(os_hwnd target, uint32_t message, int32_t x = 10, int32_t y = 10)
    {
        // Drained so that whatever the message causes has been handled before the test looks.
        os_simulate_mouse(target, message, x, y);
        drain_queue();
    }
    os_hwnd window_ = nullptr;
};

TEST_F(AbxTest, TheLanguageSplitsCommandsAndKeepsDoubledBackslashesInArguments)
{
    // Text before any backslash is an s command, so plain\K1 gives splain and K1; doubled
    // backslashes stay inside an argument, so the run of four in the fourth case does not end it
    // before K2.
    struct Case {
        const char* description;
        std::vector<std::string> commands;  // letter, then the raw argument
    } cases[] = {
        {"\\E3\\C\\V\\s1200\\KD1", {"E3", "C", "V", "s1200", "KD1"}},
        {"plain\\K1", {"splain", "K1"}},
        {"a\\\\b\\s", {"sa\\\\b", "s"}},
        {"\\sx\\\\\\\\\\K2", {"sx\\\\\\\\", "K2"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        std::string description = c.description;
        std::vector<std::string> got;
        size_t pos = 0;
        tk_abx_command command;
        // tk_abx_next moves pos past each command and gives its argument as start and length
        // within the description; the empty description yields nothing.
        while (tk_abx_next(description, &pos, &command))
            got.push_back(command.letter + description.substr(command.start, command.length));
        EXPECT_EQ(got, c.commands);
    }
    // Unescaping halves each doubled backslash, two becoming one and four becoming two; escaping
    // doubles them.
    EXPECT_EQ(tk_abx_unescape("a\\\\b\\\\\\\\c"), "a\\b\\\\c");
    EXPECT_EQ(tk_abx_escape("a\\b"), "a\\\\b");
}

TEST_F(AbxTest, ConditionsCombineTermByTerm)
{
    // The cases show + as or, - as and, ! negating and 1 always true: for !S-!P with pressed set,
    // !P is false, so the whole fails.
    struct Case {
        const char* condition;
        uint32_t state;
        bool value;
    } cases[] = {
        {"S", TK_GADGET_SELECTED, true},   {"S", 0, false},
        {"S+P", TK_GADGET_PRESSED, true},  {"!S-!P", 0, true},
        {"!S-!P", TK_GADGET_PRESSED, false}, {"1", 0, true},
        {"0+G", TK_GADGET_GREYED, true},   {"F-M", TK_GADGET_FOCUS | TK_GADGET_M, true},
        {"F-M", TK_GADGET_FOCUS, false},   {"P+S-!G", TK_GADGET_SELECTED | TK_GADGET_GREYED, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tk_abx_condition(c.condition, c.state), c.value) << c.condition << " with " << c.state;
    EXPECT_TRUE(tk_abx_condition_mentions_grey("!G"));
    EXPECT_FALSE(tk_abx_condition_mentions_grey("S+P"));
}

TEST_F(AbxTest, SettingTheTextReplacesOnlyTheTextArgument)
{
    os_hwnd made = gadget("\\E3\\C\\V\\s1200\\KD1");
    // Only the s argument changes; the other commands keep their places and text.
    ASSERT_EQ(tk_set_gadget_text(window_, 7, "600"), nullptr);
    EXPECT_EQ(tk_abx_description(made), "\\E3\\C\\V\\s600\\KD1");
    const char* text = nullptr;
    ASSERT_EQ(tk_gadget_text(window_, 7, &text), nullptr);
    EXPECT_STREQ(text, "600");
    // Backslashes in a text are doubled in the description; reading gives the text as stored.
    ASSERT_EQ(tk_set_gadget_text(window_, 7, "a\\b"), nullptr);
    EXPECT_EQ(tk_abx_description(made), "\\E3\\C\\V\\sa\\\\b\\KD1");
    // Other commands are replaced the same way; a missing one is not added.
    ASSERT_EQ(tk_set_abx_command(window_, 7, 'E', "2"), nullptr);
    // Setting a command the description lacks still returns no error.
    ASSERT_EQ(tk_set_abx_command(window_, 7, 'a', "optoff"), nullptr);
    EXPECT_EQ(tk_abx_description(made), "\\E2\\C\\V\\sa\\\\b\\KD1");
}

TEST_F(AbxTest, StateBitsFollowEnablingChecksAndFocus)
{
    os_hwnd made = gadget("\\sx");
    EXPECT_EQ(tk_abx_state(made), 0u);
    tk_select_gadget(window_, 7);
    EXPECT_EQ(tk_abx_state(made), uint32_t{TK_GADGET_SELECTED});
    tk_disable_gadget(window_, 7);
    EXPECT_EQ(tk_abx_state(made), uint32_t{TK_GADGET_SELECTED | TK_GADGET_GREYED});
    // The icon-state view maps GREYED to SHADED and gives the s argument as its text.
    tk_icon_state state;
    ASSERT_EQ(tk_get_icon_state(window_, 7, &state), nullptr);
    EXPECT_EQ(state.flags, uint32_t{TK_ICON_SHADED | TK_ICON_SELECTED});
    EXPECT_STREQ(state.text, "x");
    // RISC OS style: toggle selected, clear shaded.
    ASSERT_EQ(tk_set_icon_state(window_, 7, TK_ICON_SELECTED, TK_ICON_SHADED), nullptr);
    // Zero: selected was on, so the toggle cleared it.
    EXPECT_EQ(tk_abx_state(made), 0u);
    os_send_message(made, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(tk_abx_state(made), uint32_t{TK_GADGET_FOCUS});
}

TEST_F(AbxTest, ErasingFillsOnlyUnderAHoldingCondition)
{
    // Red as a palette word is 0x0000FF00; its colour code adds 1.
    os_hwnd made = gadget("\\OS\\k0x0000FF01\\F\\O1\\k0x00FF0001", 7, 20, 20, 40, 20);
    // Unselected, the S condition fails and the red fill is skipped.
    drain_queue();
    uint32_t face = 0;
    ASSERT_TRUE(os_window_pixel(made, 20, 10, &face));
    EXPECT_NE(face, 0xFF0000u);
    // Selected, F fills in red; the colour given after \O1 comes after the fill and does not
    // change it.
    tk_select_gadget(window_, 7);
    drain_queue();
    uint32_t pixel = 0;
    ASSERT_TRUE(os_window_pixel(made, 20, 10, &pixel));
    EXPECT_EQ(pixel, 0xFF0000u) << "filled in the colour chosen before F";
}

TEST_F(AbxTest, TextIsDrawnAndGreyedWhenDisabled)
{
    os_hwnd made = gadget("\\C\\V\\g0x00000001\\sWWWW", 7, 20, 20, 80, 24);
    drain_queue();
    // Finds the pixel with the smallest sum of red, green and blue anywhere in the gadget.
    auto darkest = [&] {
        uint32_t best = 0xFFFFFF;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x) {
                uint32_t pixel = 0;
                os_window_pixel(made, x, y, &pixel);
                if ((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF) <
                    (best & 0xFF) + ((best >> 8) & 0xFF) + ((best >> 16) & 0xFF))
                    best = pixel;
            }
        return best;
    };
    EXPECT_EQ(darkest(), 0x000000u) << "black text";
    // Disabled, even the darkest pixel is not black.
    tk_disable_gadget(window_, 7);
    drain_queue();
    EXPECT_NE(darkest(), 0x000000u) << "embossed grey text";
}

TEST_F(AbxTest, SpritesOfTheUiAreaArePlottedAndGreyed)
{
    // AbxTest is no DialogTest, so the UI sprites that \a names are made and loaded here.
    ASSERT_EQ(tk_ui_sprites_create(), nullptr);
    ASSERT_EQ(tk_ui_sprites_load(), nullptr);
    os_hwnd made = gadget("\\L\\T\\awarning", 7, 20, 20, 40, 40);
    drain_queue();
    // The warning sign: yellow inside, drawn from the top-left corner.
    auto yellowish = [](uint32_t rgb) { return ((rgb >> 16) & 0xFF) > 0xC0 && ((rgb >> 8) & 0xFF) > 0xA0 && (rgb & 0xFF) < 0x80; };
    uint32_t pixel = 0;
    ASSERT_TRUE(os_window_pixel(made, 10, 26, &pixel));
    EXPECT_TRUE(yellowish(pixel)) << std::hex << pixel;
    tk_disable_gadget(window_, 7);
    drain_queue();
    ASSERT_TRUE(os_window_pixel(made, 10, 26, &pixel));
    EXPECT_FALSE(yellowish(pixel)) << "greyed: " << std::hex << pixel;
}

TEST_F(AbxTest, ClickLettersChooseWhenPressesAreReported)
{
    // After the first move every message goes to (300, 300), off the gadget, so the third KR1 case
    // releases away from it and reports nothing. R defers the report to the release, 2 adds the
    // double click, and D adds one drag report however many moves follow.
    struct Case {
        const char* description;
        std::vector<uint32_t> messages;   // at (10, 10) unless a move off (far away)
        std::vector<int32_t> reported;
    } cases[] = {
        {"\\K1", {WM_LBUTTONDOWN, WM_LBUTTONUP}, {TK_BUTTON_SELECT}},
        {"\\K1", {WM_RBUTTONDOWN, WM_RBUTTONUP}, {TK_BUTTON_ADJUST}},
        {"\\KR1", {WM_LBUTTONDOWN}, {}},
        {"\\KR1", {WM_LBUTTONDOWN, WM_LBUTTONUP}, {TK_BUTTON_SELECT}},
        {"\\KR1", {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}, {}},
        {"\\K12", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
         {TK_BUTTON_SELECT, TK_BUTTON_SELECT_DOUBLE}},
        {"\\KR2", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, {TK_BUTTON_SELECT_DOUBLE}},
        {"\\KD1", {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONUP}, {TK_BUTTON_SELECT, TK_BUTTON_SELECT_DRAG}},
        {"\\sno keys", {WM_LBUTTONDOWN, WM_LBUTTONUP}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        os_hwnd made = gadget(c.description);
        clicks.clear();
        bool off = false;
        for (uint32_t message : c.messages) {
            if (message == WM_MOUSEMOVE) off = true;
            mouse(made, message, off ? 300 : 10, off ? 300 : 10);
        }
        std::vector<int32_t> reported;
        for (const Click& click : clicks) {
            EXPECT_EQ(click.gadget, 7);
            reported.push_back(click.buttons);
        }
        EXPECT_EQ(reported, c.reported);
        // A case that ends still pressed is released here, so every case can require PRESSED to be
        // clear.
        if (!c.messages.empty() && c.messages.back() != WM_LBUTTONUP && c.messages.back() != WM_RBUTTONUP)
            mouse(made, WM_LBUTTONUP);
        EXPECT_EQ(tk_abx_state(made) & TK_GADGET_PRESSED, 0u);
        // So the next case's gadget is the only child with id 7.
        os_destroy_window(made);
    }
}

TEST_F(AbxTest, APressedGadgetLooksPressedOnlyWhileThePointerIsOverIt)
{
    os_hwnd made = gadget("\\K1");
    os_simulate_mouse(made, WM_LBUTTONDOWN, 10, 10);
    drain_queue();
    // Capture keeps moves from outside the gadget coming to it.
    EXPECT_EQ(os_get_capture(), made);
    EXPECT_TRUE(tk_abx_state(made) & TK_GADGET_PRESSED);
    // Off the gadget PRESSED clears while capture stays; back over it, the bit returns without a
    // new press.
    mouse(made, WM_MOUSEMOVE, 200, 200);
    EXPECT_FALSE(tk_abx_state(made) & TK_GADGET_PRESSED);
    mouse(made, WM_MOUSEMOVE, 12, 12);
    EXPECT_TRUE(tk_abx_state(made) & TK_GADGET_PRESSED);
    // The system taking the mouse away ends the press.
    os_release_capture();
    EXPECT_FALSE(tk_abx_state(made) & TK_GADGET_PRESSED);
}

TEST_F(AbxTest, AutoRepeatReportsAtThePressThenEveryTenthOfASecondFromSixTenths)
{
    qx_test::ManualClock clock;
    os_hwnd made = gadget("\\KA");
    // Times are taken relative to start, read before the press; the release follows 1000 ms of
    // clock, so the tick at 1000 counts, and the 300 ms after it must add nothing.
    const uint64_t start = clock.now();
    mouse(made, WM_LBUTTONDOWN);
    qx_test::run_clock(clock, 1000);
    mouse(made, WM_LBUTTONUP);
    qx_test::run_clock(clock, 300);
    std::vector<uint64_t> after_press;
    for (const Click& click : clicks) {
        after_press.push_back(click.at_ms - start);
        EXPECT_EQ(click.buttons, TK_BUTTON_SELECT);
    }
    // One at the press, the repeats from 600 ms on, nothing after the release.
    EXPECT_EQ(after_press, (std::vector<uint64_t>{0, 600, 700, 800, 900, 1000}));
}

TEST_F(AbxTest, AutoRepeatPausesWhileThePointerIsOffTheGadget)
{
    qx_test::ManualClock clock;
    os_hwnd made = gadget("\\KA");
    mouse(made, WM_LBUTTONDOWN);
    mouse(made, WM_MOUSEMOVE, 300, 300);
    // Off the gadget past the 600 ms delay nothing repeats; back over it, one 100 ms run gives the
    // next repeat, with no fresh 600 ms wait.
    qx_test::run_clock(clock, 900);
    EXPECT_EQ(clicks.size(), 1u) << "only the press";
    mouse(made, WM_MOUSEMOVE, 12, 12);
    qx_test::run_clock(clock, 100);
    EXPECT_EQ(clicks.size(), 2u) << "back over the gadget, the next tick repeats";
    mouse(made, WM_LBUTTONUP);
}

}  // namespace
