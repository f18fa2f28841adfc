// Bound dialogues driven headless: opening and refreshing, every click kind, adjusters with Shift,
// sliders, keys, text fields read back exactly, all-or-nothing closing across panes, availability
// and the caret of nested dialogues.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os_simulate.h"
#include "tests/support/qx_test.h"
#include "tests/toolkit/dialog_fixture.h"
#include "toolkit/dialogs/abx.h"
#include "toolkit/dialogs/bound.h"
#include "toolkit/dialogs/dlgtemplate.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/keys.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/poll.h"

namespace qx_test {
namespace {

// Keys for the two text templates, below the numbers from 1000 up that DialogTest gives the
// resource templates, so they never clash.
constexpr int32_t main_key = 900;
constexpr int32_t second_key = 901;

// A dialogue with a gadget of every kind the tests click.
const char main_template[] =
    "dialog 220 130\n"
    "title \"Bound\"\n"
    "style popup caption sysmenu\n"
    "check 10 \"&Option\" 4 4 60 10\n"
    "radio 11 \"A\" 4 16 30 10 group\n"
    "radio 12 \"B\" 36 16 30 10\n"
    "radio 13 \"C\" 4 28 30 10 group\n"
    "radio 14 \"D\" 36 28 30 10\n"
    "edit 20 \"\" 4 42 40 13\n"
    "abx 21 \"\\O!P\\E2\\OP\\E3\\O1\\C\\V\\aup\\KA\" 46 42 10 13\n"
    "abx 22 \"\\O!P\\E2\\OP\\E3\\O1\\C\\V\\adown\\KA\" 58 42 10 13\n"
    "edit 23 \"\" 4 60 40 13\n"
    "abx 30 \"\\k0xFFFFFF01\\F\\E3\\KD1\" 80 4 100 10\n"
    "abx 31 \"\\k0xFF000001\\F\\KD1\" 80 4 10 10\n"
    "abx 32 \"\\E3\\K1\" 80 20 0 10\n"
    "abx 33 \"\\aoptno\\K1\" 80 34 16 16\n"
    "abx 34 \"\\aoptno\\K1\" 100 34 16 16\n"
    "check 35 \"Bits\" 120 34 40 10\n"
    "push 1 \"OK\" 110 110 50 14\n"
    "push 2 \"Cancel\" 164 110 50 14\n";

// A second pane with one field, for dialogues of two panes and nested dialogues.
const char second_template[] =
    "dialog 120 40\n"
    "title \"Second\"\n"
    "style popup caption\n"
    "edit 5 \"\" 4 4 60 13\n";

// Values kept in ten-thousandths, shown with two decimals: "2.50" for 25037.
void format_hundredths(int32_t value, char* text, size_t size) { std::snprintf(text, size, "%.2f", value / 10000.0); }
// Reads a decimal and stores it rounded to the nearest ten-thousandth: 3.14159 gives 31415.9,
// rounded to 31416. Empty text, or anything left after the number, is rejected with
// TK_ERR_BAD_INTEGER.
tk_err parse_decimal(int32_t* value, const char* text)
{
    char* end = nullptr;
    const double read = std::strtod(text, &end);
    if (end == text || *end) return tk_make_error(TK_ERR_BAD_INTEGER);
    *value = static_cast<int32_t>(std::lround(read * 10000));
    return nullptr;
}

// Delivers what is queued as the poll loop does, dialog keys included.
void pump()
{
    os_msg message;
    // The guard bounds the loop at 10000 messages in case handling keeps queueing more; WM_QUIT
    // ends it without being dispatched.
    for (int guard = 0; guard < 10000 && os_peek_message(&message, true); ++guard) {
        if (message.message == WM_QUIT) break;
        tk_dispatch_message(&message);
    }
}

// Every variable the tables bind, kept as one object so tests can set and read them directly.
struct Vars {
    int32_t option, radio_ab, radio_cd, number, decimal, slider, zero, three, two, bits;
};

// Uses DialogTest's registered resources plus its own two parsed templates, and builds the binding
// tables and pane arrays fresh for each test.
class BoundTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        parse(main_template, "Bound", &main_);
        parse(second_template, "Second", &second_);
        // The extra entries carry no resource name; their parsed templates are attached through
        // the loaded field of the same array that was registered.
        ASSERT_EQ(tk_register_templates(table_extra_, &link_extra_), nullptr);
        table_extra_[0].loaded = &main_;
        table_extra_[1].loaded = &second_;
        // Starting values the tests rely on: number 5 shows as 5 and decimal 25037 as 2.50.
        vars_ = Vars{0, 0, 0, 5, 25037, 0, 0, 0, 0, 0};
        // These are static and shared with the close handler, so each test resets them.
        closes_ = 0;
        last_reason_ = 0;
        close_error_ = false;
        build();
    }
    void TearDown() override
    {
        // Both are closed by force whatever state a test left them in.
        tk_close_dialogue(panes_, TK_REASON_FORCED_CANCEL);
        tk_close_dialogue(nested_, TK_REASON_FORCED_CANCEL);
        DialogTest::TearDown();
    }
    static void parse(const char* text, const char* name, tk_dialog_template* out)
    {
        ASSERT_EQ(tk_dialog_template_parse(name, text, std::strlen(text), out), nullptr);
    }

    // The one close handler of every pane: it counts calls, keeps the last reason, and returns an
    // error while close_error_ is set, so a test can make closing fail.
    static tk_err closed(tk_pane*, int32_t reason)
    {
        ++closes_;
        last_reason_ = reason;
        return close_error_ ? tk_make_error(TK_ERR_BAD_INTEGER) : nullptr;
    }

    void build()
    {
        // Tests reach entries by position (gadgets_[0] is gadget 10, [5] is 20, [12] is 33), so
        // the order matters. Gadgets 10 and 20 share tag 7, which availability uses to shade both;
        // 10's value 4 is the mask it toggles. 21 and 22 step the same number as field 20 within 0
        // to 12, and 30 and 31 share the slider variable. An empty entry ends each table.
        tk_bound_gadget table[] = {
            {.gadget = 10, .variable = &vars_.option, .kind = TK_BG_OPTION, .tag = 7, .value = 4, .key = 'o'},
            {.gadget = 11, .variable = &vars_.radio_ab, .kind = TK_BG_RADIO, .value = 1, .group = 1},
            {.gadget = 12, .variable = &vars_.radio_ab, .kind = TK_BG_RADIO, .value = 2, .group = 1},
            {.gadget = 13, .variable = &vars_.radio_cd, .kind = TK_BG_RADIO_CLEARABLE, .value = 1, .group = 2},
            {.gadget = 14, .variable = &vars_.radio_cd, .kind = TK_BG_RADIO_CLEARABLE, .value = 2, .group = 2},
            {.gadget = 20, .variable = &vars_.number, .kind = TK_BG_TEXT, .tag = 7, .flags = TK_BG_ARROW_KEYS,
             .parse = tk_bound_parse_int, .format = tk_bound_format_int},
            {.gadget = 21, .variable = &vars_.number, .kind = TK_BG_UP, .value = 1, .max = 12, .min = 0},
            {.gadget = 22, .variable = &vars_.number, .kind = TK_BG_DOWN, .value = 1, .max = 12, .min = 0},
            {.gadget = 23, .variable = &vars_.decimal, .kind = TK_BG_TEXT, .parse = parse_decimal,
             .format = format_hundredths},
            {.gadget = 30, .variable = &vars_.slider, .kind = TK_BG_SLIDER, .max = 100, .min = 0},
            {.gadget = 31, .variable = &vars_.slider, .kind = TK_BG_KNOB},
            {.gadget = 32, .variable = &vars_.zero, .kind = TK_BG_SLIDER, .max = 100, .min = 0},
            {.gadget = 33, .variable = &vars_.three, .kind = TK_BG_THREE_WAY},
            {.gadget = 34, .variable = &vars_.two, .kind = TK_BG_TWO_BIT},
            {.gadget = 35, .variable = &vars_.bits, .kind = TK_BG_BIT, .value = 2, .group = 3},
            {.gadget = 1, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13},
            {.gadget = 2, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
            {},
        };
        static_assert(sizeof table / sizeof table[0] <= sizeof gadgets_ / sizeof gadgets_[0]);
        std::copy(std::begin(table), std::end(table), gadgets_);
        // The second pane's field is bound to option as well, so both panes show that variable.
        second_gadgets_[0] = {.gadget = 5, .variable = &vars_.option, .kind = TK_BG_TEXT, .parse = tk_bound_parse_int,
                              .format = tk_bound_format_int};
        second_gadgets_[1] = {};
        panes_[0] = tk_pane{.template_key = main_key, .close = closed, .gadgets = gadgets_};
        panes_[1] = tk_pane{.template_key = second_key, .close = closed, .gadgets = second_gadgets_};
        // nested_ reuses the second template as a dialogue of its own, opened over the main one in
        // the nesting test.
        nested_[0] = tk_pane{.template_key = second_key, .close = closed, .gadgets = second_gadgets_};
    }

    os_hwnd open(int32_t count = 1)
    {
        // Opens the first count panes and pumps so showing and caret placement are delivered;
        // returns the first pane's window.
        EXPECT_EQ(tk_open_dialogue(panes_, count, nullptr), nullptr);
        pump();
        return panes_[0].window;
    }
    bool checked(int32_t gadget, int32_t pane = 0)
    {
        bool on = false;
        EXPECT_EQ(tk_gadget_checked(panes_[pane].window, gadget, &on), nullptr);
        return on;
    }
    std::string text(int32_t gadget, int32_t pane = 0)
    {
        char out[256] = "";
        tk_gadget_text_into(panes_[pane].window, gadget, out, sizeof out);
        return out;
    }
    std::string sprite_of(int32_t gadget)
    {
        // The argument of the gadget's a command, i.e. the sprite it now shows, or empty text if
        // it has none.
        const std::string description = tk_abx_description(os_get_dlg_item(panes_[0].window, gadget));
        tk_abx_command command{};
        if (!tk_abx_find(description, 'a', &command)) return "";
        return description.substr(command.start, command.length);
    }
    void click(int32_t gadget, int32_t buttons = TK_BUTTON_SELECT)
    {
        // Calls the bound click handling directly for pane 0 at pointer (0, 0), with no mouse
        // messages; position matters only to sliders, which the slider test passes real
        // coordinates for.
        ASSERT_EQ(tk_bound_click(panes_, 0, gadget, buttons, 0, 0), nullptr) << gadget;
        pump();
    }
    // A click on a push button, check box or radio button as the user makes it.
    void click_real(int32_t gadget)
    {
        os_hwnd control = os_get_dlg_item(panes_[0].window, gadget);
        ASSERT_NE(control, nullptr);
        // (3, 3) lies inside each control, so the system's own button handling runs as for a real
        // click.
        os_simulate_mouse(control, WM_LBUTTONDOWN, 3, 3);
        os_simulate_mouse(control, WM_LBUTTONUP, 3, 3);
        pump();
    }
    // A press and release of the left button on an abx gadget, with MODIFIERS held.
    void press(int32_t gadget, uint32_t modifiers = 0)
    {
        os_hwnd control = os_get_dlg_item(panes_[0].window, gadget);
        ASSERT_NE(control, nullptr);
        for (uint32_t message : {uint32_t{WM_LBUTTONDOWN}, uint32_t{WM_LBUTTONUP}}) {
            // lparam (2, 2) is inside the gadget; the left-button flag is set only on the down
            // message, so the up reads as a release.
            os_msg input{control, message, 0, os_make_lparam(2, 2), 0, {0, 0},
                         modifiers | (message == WM_LBUTTONDOWN ? uint32_t{OS_INPUT_LBUTTON} : 0u), 0};
            ASSERT_TRUE(os_post_input(&input));
        }
        pump();
        // Then nothing held, as after the user lets go (what the press posted carries its keys).
        os_msg idle{control, WM_NULL, 0, 0, 0, {0, 0}, 0, 0};
        ASSERT_TRUE(os_post_input(&idle));
        pump();
    }
    // The screen x (OS units) of the pixel DX from the left of GADGET.
    int32_t screen_x(int32_t gadget, int32_t dx)
    {
        os_rect box;
        os_get_window_rect(os_get_dlg_item(panes_[0].window, gadget), &box);
        // tk_bound_click takes screen positions in OS units, so the pixel position is converted;
        // dx may be negative or past the width to test clamping.
        return tk_px_to_os_x(box.left + dx);
    }
    int32_t width_of(int32_t gadget)
    {
        os_rect box;
        os_get_window_rect(os_get_dlg_item(panes_[0].window, gadget), &box);
        return box.right - box.left;
    }
    void key(os_hwnd window, int32_t code)
    {
        // Passes the code as a key in window, then pumps so any click it triggers is handled.
        tk_raise_key(window, &code);
        pump();
    }

    tk_dialog_template main_, second_;
    tk_template_entry table_extra_[3] = {{main_key, 0, nullptr, nullptr}, {second_key, 0, nullptr, nullptr}, {0, 0, nullptr, nullptr}};
    tk_template_link link_extra_{};
    // Static so the addresses put in the binding tables point at one object in every test.
    static inline Vars vars_{};
    static inline int closes_ = 0;
    static inline int32_t last_reason_ = 0;
    static inline bool close_error_ = false;
    tk_bound_gadget gadgets_[24];
    tk_bound_gadget second_gadgets_[2];
    tk_pane panes_[2];
    tk_pane nested_[1];
};

TEST_F(BoundTest, OpeningShowsTheVariablesAndOpeningAgainRefreshesTheSameWindow)
{
    // Option 4 has gadget 10's mask set, and radio_ab 2 is radio 12's value, so those two show
    // checked.
    vars_.option = 4;
    vars_.radio_ab = 2;
    vars_.three = 3;
    vars_.two = 5;
    os_hwnd window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(os_is_window_visible(window));
    EXPECT_TRUE(checked(10));
    EXPECT_FALSE(checked(11));
    EXPECT_TRUE(checked(12));
    EXPECT_EQ(text(20), "5");
    EXPECT_EQ(text(23), "2.50");
    EXPECT_EQ(sprite_of(33), "opton");
    EXPECT_EQ(sprite_of(34), "opton") << "bit 2 and bit 0: index 3";
    tk_caret caret;
    tk_get_caret(&caret);
    EXPECT_EQ(caret.window, window);
    EXPECT_EQ(caret.gadget, 20) << "the first text field takes the caret";

    // Opening again while open refreshes the existing window from the changed variables.
    vars_.number = 9;
    vars_.option = 0;
    ASSERT_EQ(tk_open_dialogue(panes_, 1, nullptr), nullptr);
    EXPECT_EQ(panes_[0].window, window) << "no second window";
    EXPECT_EQ(text(20), "9");
    EXPECT_FALSE(checked(10));
}

TEST_F(BoundTest, AnUnknownPaneTypeOrTemplateOpensNothing)
{
    // Type 3 is no pane type, so nothing opens and the error text names it.
    panes_[1].type = 3;
    tk_err err = tk_open_dialogue(panes_, 2, nullptr);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, TK_ERR_BAD_PANE_TYPE);
    EXPECT_STREQ(err->text, "Bad pane type 3.");
    EXPECT_FALSE(tk_dialogue_is_open(panes_));

    // An unregistered key fails only after the first pane was made, and that pane is deleted, so
    // both window fields are null again.
    panes_[1].type = TK_PANE_DIALOGUE;
    panes_[1].template_key = 4242;
    err = tk_open_dialogue(panes_, 2, nullptr);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, TK_ERR_TEMPLATE_TAG);
    EXPECT_EQ(panes_[0].window, nullptr) << "the pane made first is deleted again";
    EXPECT_EQ(panes_[1].window, nullptr);
}

TEST_F(BoundTest, ClicksChangeTheirVariablesAndKeepBoundGadgetsInStep)
{
    open();
    struct Case {
        const char* name;
        int32_t gadget;
        int32_t buttons;
        int32_t* variable;
        int32_t before, after;
    } cases[] = {
        {"option sets its mask", 10, TK_BUTTON_SELECT, &vars_.option, 1, 5},
        {"option clears its mask", 10, TK_BUTTON_SELECT, &vars_.option, 5, 1},
        {"radio sets its value", 12, TK_BUTTON_SELECT, &vars_.radio_ab, 1, 2},
        {"the checked plain radio stays", 12, TK_BUTTON_SELECT, &vars_.radio_ab, 2, 2},
        {"clearable radio sets", 14, TK_BUTTON_SELECT, &vars_.radio_cd, 1, 2},
        {"the checked clearable radio clears", 14, TK_BUTTON_SELECT, &vars_.radio_cd, 2, 0},
        {"bit: select leaves only it", 35, TK_BUTTON_SELECT, &vars_.bits, 5, 2},
        {"bit: adjust toggles it", 35, TK_BUTTON_ADJUST, &vars_.bits, 5, 7},
        {"three-way: select 0 to 3", 33, TK_BUTTON_SELECT, &vars_.three, 0, 3},
        {"three-way: select 3 to 2", 33, TK_BUTTON_SELECT, &vars_.three, 3, 2},
        {"three-way: select 2 to 0, high bits kept", 33, TK_BUTTON_SELECT, &vars_.three, 0x12, 0x10},
        {"three-way: adjust 0 to 2", 33, TK_BUTTON_ADJUST, &vars_.three, 0, 2},
        {"three-way: state 1 counts as 0", 33, TK_BUTTON_ADJUST, &vars_.three, 1, 2},
        {"two-bit toggles bit 0 and sets bit 2", 34, TK_BUTTON_SELECT, &vars_.two, 1, 4},
    };
    // Each case sets the variable, refreshes so the gadget shows it, clicks, and checks. Worked
    // values: option 1 with mask 4 gives 5 and back; bit 2 with select on 5 leaves 2, with adjust
    // gives 5 xor 2, which is 7; three-way select cycles 0, 3, 2, 0 in the low bits, so 0x12 gives
    // 0x10; two-bit 1 loses bit 0 and gains bit 2, giving 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *c.variable = c.before;
        ASSERT_EQ(tk_refresh_bound(c.variable, panes_), nullptr);
        click(c.gadget, c.buttons);
        EXPECT_EQ(*c.variable, c.after);
    }
    // Every gadget of a variable shows it; the other group is untouched.
    vars_.radio_ab = 1;
    vars_.radio_cd = 2;
    tk_refresh_bound(&vars_.radio_ab, panes_);
    tk_refresh_bound(&vars_.radio_cd, panes_);
    // A real click on radio 12 goes through the system's button handling and still sets only
    // radio_ab.
    click_real(12);
    EXPECT_EQ(vars_.radio_ab, 2);
    EXPECT_EQ(vars_.radio_cd, 2) << "radios of another group and variable keep theirs";
    EXPECT_FALSE(checked(11));
    EXPECT_TRUE(checked(12));
    EXPECT_TRUE(checked(14));
    click_real(12);
    EXPECT_TRUE(checked(12)) << "clicking the checked radio leaves it checked";
    // The two-bit gadget shows the value 4 that the last case left.
    EXPECT_EQ(sprite_of(34), "optoff");

    // Read-only and shaded gadgets change nothing.
    gadgets_[0].flags |= TK_BG_READ_ONLY_OPTION;
    // The |= above kept the earlier flags and added read-only.
    vars_.option = 0;
    click(10);
    EXPECT_EQ(vars_.option, 0);
    EXPECT_FALSE(checked(10)) << "the check box does not keep the check the system gave it";
    // Plain assignment replaces those flags with shaded alone; flags are read at click time, so
    // changing the table after opening takes effect.
    gadgets_[0].flags = TK_BG_SHADED;
    click(10);
    EXPECT_EQ(vars_.option, 0);
    gadgets_[12].flags = TK_BG_READ_ONLY;  // three-way: states 0 and 1 skipped
    // From 2, select goes to 3 and then back to 2.
    vars_.three = 2;
    click(33);
    EXPECT_EQ(vars_.three, 3);
    click(33);
    EXPECT_EQ(vars_.three, 2);
}

TEST_F(BoundTest, AdjustersStepWithShiftTimesTenClampedTheWayTheyGo)
{
    open();
    // press sends real mouse messages, so Shift is read from the input's modifier word: 5 up one
    // is 6, then 6 plus 10 clamps to 12.
    press(21);
    EXPECT_EQ(vars_.number, 6);
    EXPECT_EQ(text(20), "6");
    press(21, OS_INPUT_SHIFT);
    EXPECT_EQ(vars_.number, 12) << "6 + 10 clamped to the maximum";
    click(21, TK_BUTTON_ADJUST);
    EXPECT_EQ(vars_.number, 11) << "adjust-click on up steps down";
    press(22, OS_INPUT_SHIFT);
    EXPECT_EQ(vars_.number, 1) << "11 - 10";
    press(22, OS_INPUT_SHIFT);
    EXPECT_EQ(vars_.number, 0) << "clamped to the minimum";
    // The field's typed text is where the arrows start from.
    ASSERT_EQ(tk_set_gadget_text(panes_[0].window, 20, "7"), nullptr);
    press(21);
    EXPECT_EQ(vars_.number, 8);
    EXPECT_EQ(text(20), "8");
    // A text the field's parser rejects stops the step, with one message box recorded rather than
    // shown.
    ASSERT_EQ(tk_set_gadget_text(panes_[0].window, 20, "x"), nullptr);
    MessageBoxRecorder boxes;
    press(21);
    EXPECT_EQ(vars_.number, 8) << "a bad text stops the step";
    EXPECT_EQ(boxes.boxes().size(), 1u);
    // Up and Down in the field drive its arrows.
    ASSERT_EQ(tk_set_gadget_text(panes_[0].window, 20, "3"), nullptr);
    ASSERT_EQ(tk_select_all(panes_[0].window, 20), nullptr);
    // 0x26 and 0x28 are the Up and Down virtual-key codes; Shift+Down from 4 steps by 10 and
    // clamps to 0.
    os_simulate_key(os_get_dlg_item(panes_[0].window, 20), 0x26, 0, 0);
    pump();
    EXPECT_EQ(vars_.number, 4);
    os_simulate_key(os_get_dlg_item(panes_[0].window, 20), 0x28, 0, OS_INPUT_SHIFT);
    pump();
    EXPECT_EQ(vars_.number, 0);
}

TEST_F(BoundTest, SlidersFollowThePointerAndANarrowOneDoesNothing)
{
    open();
    const int32_t width = width_of(30);
    // The slider needs enough width for its middle pixel to land near 50; the margin of 2 covers
    // rounding from pixels to values.
    ASSERT_GT(width, 20);
    ASSERT_EQ(tk_bound_click(panes_, 0, 30, TK_BUTTON_SELECT, screen_x(30, width / 2), 0), nullptr);
    EXPECT_NEAR(vars_.slider, 50, 2);
    EXPECT_NEAR(width_of(31), (width - 4) / 2, 2) << "the knob shows half";
    ASSERT_EQ(tk_bound_click(panes_, 0, 30, TK_BUTTON_ADJUST, screen_x(30, width + 40), 0), nullptr);
    EXPECT_EQ(vars_.slider, 100) << "clamped to the maximum";
    // The x lies 5 pixels left of the slider, past its minimum.
    ASSERT_EQ(tk_bound_click(panes_, 0, 31, TK_BUTTON_SELECT, screen_x(30, -5), 0), nullptr);
    EXPECT_EQ(vars_.slider, 0) << "a click on the knob works for its slider";
    EXPECT_EQ(width_of(31), 0);

    // Gadget 32's template width is 0, so no pointer position maps to a value.
    ASSERT_EQ(width_of(32), 0);
    vars_.zero = 17;
    ASSERT_EQ(tk_bound_click(panes_, 0, 32, TK_BUTTON_SELECT, screen_x(32, 0), 0), nullptr);
    EXPECT_EQ(vars_.zero, 17) << "a slider of no width does nothing";
}

TEST_F(BoundTest, AnUneditedFieldKeepsItsExactValueAndReturnAppliesAndCloses)
{
    open();
    EXPECT_EQ(text(23), "2.50");
    os_hwnd field = os_get_dlg_item(panes_[0].window, 20);
    // Return in field 20 applies the typed 11 and closes with reason OK through the one close
    // handler; field 23 was never edited, so its shown 2.50 is not parsed.
    ASSERT_EQ(tk_set_gadget_text(panes_[0].window, 20, "11"), nullptr);
    os_simulate_key(field, VK_RETURN, 13, 0);
    pump();
    EXPECT_FALSE(tk_dialogue_is_open(panes_));
    EXPECT_EQ(closes_, 1);
    EXPECT_EQ(last_reason_, TK_REASON_OK);
    EXPECT_EQ(vars_.number, 11);
    EXPECT_EQ(vars_.decimal, 25037) << "2.50 left alone gives back 2.5037";

    // Reopened, the OK action applies as Return did, so the typed 2.5 gives exactly 25000.
    open();
    ASSERT_EQ(tk_set_gadget_text(panes_[0].window, 23, "2.5"), nullptr);
    click(1);
    EXPECT_EQ(vars_.decimal, 25000) << "an edited field takes what was typed";
}

TEST_F(BoundTest, ABadFieldKeepsTheDialogueOpenAndChangesNoPane)
{
    os_hwnd window = open(2);
    ASSERT_NE(panes_[1].window, nullptr);
    vars_.option = 3;
    ASSERT_EQ(tk_refresh_bound(&vars_.option, panes_), nullptr);
    EXPECT_EQ(text(5, 1), "3") << "the second pane shows the variable too";
    // The first pane gets a good 12, the second a text the parser rejects. Return takes no field
    // of either pane, calls no close handler and shows one message box.
    ASSERT_EQ(tk_set_gadget_text(window, 20, "12"), nullptr);
    ASSERT_EQ(tk_set_gadget_text(panes_[1].window, 5, "many"), nullptr);
    MessageBoxRecorder boxes;
    os_simulate_key(os_get_dlg_item(window, 20), VK_RETURN, 13, 0);
    pump();
    EXPECT_TRUE(tk_dialogue_is_open(panes_)) << "Return with a bad field stays open";
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(vars_.number, 5) << "the good field of the other pane is not taken either";
    EXPECT_EQ(closes_, 0);
    tk_caret caret;
    tk_get_caret(&caret);
    EXPECT_EQ(caret.window, panes_[1].window);
    EXPECT_EQ(caret.gadget, 5) << "the bad field has the caret";

    // A close handler's error puts the fields' variables back.
    ASSERT_EQ(tk_set_gadget_text(panes_[1].window, 5, "8"), nullptr);
    // 8 is valid, so the fields are taken; the handler's error then puts number back to 5 and
    // option to 3 and leaves the dialogue open.
    close_error_ = true;
    EXPECT_NE(tk_close_dialogue(panes_, TK_REASON_OK), nullptr);
    EXPECT_TRUE(tk_dialogue_is_open(panes_));
    EXPECT_EQ(vars_.number, 5);
    EXPECT_EQ(vars_.option, 3);
    close_error_ = false;

    // Cancel closes without taking the fields, so both typed values are discarded.
    click(2);
    EXPECT_FALSE(tk_dialogue_is_open(panes_));
    EXPECT_EQ(last_reason_, TK_REASON_CANCEL);
    EXPECT_EQ(vars_.number, 5);
    EXPECT_EQ(vars_.option, 3);

    // Apply takes the fields and stays open.
    open(2);
    ASSERT_EQ(tk_set_gadget_text(panes_[0].window, 20, "4"), nullptr);
    ASSERT_EQ(tk_close_dialogue(panes_, TK_REASON_APPLY), nullptr);
    EXPECT_TRUE(tk_dialogue_is_open(panes_));
    EXPECT_EQ(vars_.number, 4);
}

TEST_F(BoundTest, KeysClickTheirGadgetsAndFallBackToTheFirstPane)
{
    open(2);
    vars_.option = 0;
    // Gadget 10's key is o, so the key clicks it and sets its mask 4.
    key(panes_[0].window, 'o');
    EXPECT_EQ(vars_.option, 4);
    // Escape in the second pane: nothing of its own answers, so the first pane's Cancel does.
    key(panes_[1].window, 27);
    EXPECT_FALSE(tk_dialogue_is_open(panes_));
    EXPECT_EQ(last_reason_, TK_REASON_CANCEL);
}

TEST_F(BoundTest, UnavailableGadgetsAreShadedAndLoseTheCaret)
{
    open();
    ASSERT_EQ(tk_select_all(panes_[0].window, 20), nullptr);
    // Set just before shading; the field then shows 2, so shading redisplays the variable. Tag 7
    // covers gadgets 10 and 20, and the caret that select_all put in 20 moves on to field 23.
    vars_.number = 2;  // shown again before it is shaded
    ASSERT_EQ(tk_set_gadget_availability(7, 1, panes_), nullptr);
    EXPECT_FALSE(os_is_window_enabled(os_get_dlg_item(panes_[0].window, 10)));
    EXPECT_EQ(text(20), "2");
    tk_caret caret;
    tk_get_caret(&caret);
    EXPECT_EQ(caret.gadget, 23) << "the caret moves to the first available field";
    vars_.option = 0;
    // A click on the shaded gadget changes nothing; once available again, the same click sets the
    // mask.
    click(10);
    EXPECT_EQ(vars_.option, 0);
    ASSERT_EQ(tk_set_gadget_availability(7, 0, panes_), nullptr);
    EXPECT_TRUE(os_is_window_enabled(os_get_dlg_item(panes_[0].window, 10)));
    click(10);
    EXPECT_EQ(vars_.option, 4);
}

TEST_F(BoundTest, ANestedDialogueGivesTheCaretBack)
{
    open();
    ASSERT_EQ(tk_select_all(panes_[0].window, 23), nullptr);
    // Opened with the main window as owner, the nested dialogue takes the caret and, on closing,
    // gives it back to the field that held it.
    ASSERT_EQ(tk_open_dialogue(nested_, 1, panes_[0].window), nullptr);
    pump();
    tk_caret caret;
    tk_get_caret(&caret);
    EXPECT_EQ(caret.window, nested_[0].window);
    ASSERT_EQ(tk_close_dialogue(nested_, TK_REASON_CANCEL), nullptr);
    pump();
    tk_get_caret(&caret);
    EXPECT_EQ(caret.window, panes_[0].window);
    EXPECT_EQ(caret.gadget, 23);

    // Closing the outer dialogue takes the nested one with it.
    ASSERT_EQ(tk_open_dialogue(nested_, 1, panes_[0].window), nullptr);
    // With the nested one open again, closing its owner closes it too.
    ASSERT_EQ(tk_close_dialogue(panes_, TK_REASON_CANCEL), nullptr);
    EXPECT_FALSE(tk_dialogue_is_open(nested_));
    EXPECT_EQ(last_reason_, TK_REASON_FORCED_CANCEL) << "the nested one is cancelled by force";
}

TEST_F(BoundTest, TypedTextIsParsedAsItChangesOrWhenItLosesTheFocus)
{
    // The first pane asks for text and focus changes, and gadgets_[5], field 20, parses while
    // typing. The second pane's flags are cleared and its field is rebound to number after
    // opening, then refreshed so it shows number.
    panes_[0].flags = TK_PANE_TEXT_CHANGES | TK_PANE_FOCUS_CHANGES;
    gadgets_[5].flags |= TK_BG_PARSE_TYPING;
    open(2);
    panes_[1].flags = 0;
    // A second field of the same variable follows the typing.
    second_gadgets_[0].variable = &vars_.number;
    ASSERT_EQ(tk_refresh_bound(&vars_.number, panes_), nullptr);
    // 42 parses, so the variable and the other field follow at once; 4x fails and is left as
    // typed, with number unchanged.
    ASSERT_EQ(tk_set_gadget_text(panes_[0].window, 20, "42"), nullptr);
    pump();
    EXPECT_EQ(vars_.number, 42);
    EXPECT_EQ(text(5, 1), "42");
    ASSERT_EQ(tk_set_gadget_text(panes_[0].window, 20, "4x"), nullptr);
    pump();
    EXPECT_EQ(vars_.number, 42) << "a text half typed is left alone";
    // The decimal field is read when it loses the focus, and shown as its format gives it.
    ASSERT_EQ(tk_select_all(panes_[0].window, 23), nullptr);
    // select_all gave field 23 the focus; moving it to gadget 10 makes 23 lose it, so 3.14159 is
    // parsed to 31416 and shown again through format_hundredths.
    ASSERT_EQ(tk_set_gadget_text(panes_[0].window, 23, "3.14159"), nullptr);
    ASSERT_EQ(tk_select_all(panes_[0].window, 10), nullptr);
    pump();
    EXPECT_EQ(vars_.decimal, 31416);
    EXPECT_EQ(text(23), "3.14");
}

}  // namespace
}  // namespace qx_test
