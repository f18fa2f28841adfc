// The confirmation dialog: the buttons and keys of each kind, Escape and the close box, the nested
// poll, the refusal of a second question, the owner disabled meanwhile and the focus restored.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/os_simulate.h"
#include "tests/toolkit/dialog_fixture.h"
#include "toolkit/base/report.h"
#include "toolkit/dialogs/confirm.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/callafter.h"

namespace {

// What the test does while the dialog is up (called from a timed call inside the nested poll).
std::function<void(os_hwnd dialog)> while_open;

// Runs inside tk_confirm's nested poll. If the dialog is not open, it does nothing.
tk_err act(void*)
{
    os_hwnd dialog = tk_confirm_window();
    if (while_open && dialog) while_open(dialog);
    return nullptr;
}

class ConfirmTest : public qx_test::ConfirmDialogTest {
protected:
    void TearDown() override
    {
        // Cleared so a lambda capturing a finished test's locals cannot run during a later test.
        while_open = nullptr;
        ConfirmDialogTest::TearDown();
    }
    // Asks a question of KIND and does ACTION once the dialog is up; returns the answer.
    int32_t ask(int32_t kind, std::function<void(os_hwnd)> action, os_hwnd owner = nullptr)
    {
        while_open = std::move(action);
        // tk_confirm blocks in a nested poll until answered, so this timed call is what fires
        // while the dialog is up and supplies the answer.
        tk_call_after(act, nullptr, 1);
        // 99 is not an answer any kind gives, so a question that never writes the answer shows up
        // as a failure.
        int32_t answer = 99;
        // The question is built from the pattern and its argument; the text it must produce is
        // checked in ButtonsAnswerAndOnlyTheKindsButtonsAreThere.
        EXPECT_EQ(tk_confirm(owner, kind, &answer, "%d {FS09}", 2), nullptr);
        EXPECT_FALSE(tk_confirm_is_open());
        return answer;
    }
    static void key(os_hwnd dialog, int virtual_key, uint32_t character = 0)
    {
        os_simulate_key(dialog, virtual_key, character, 0);
    }
};

TEST_F(ConfirmTest, KeysAnswerEachKind)
{
    // Answers are 1, 0 or -1. Return picks Save in the three-button kind and Yes in Yes/No, and an
    // upper-case 'C' character cancels just as a lower-case one does.
    struct Case {
        int32_t kind;
        int virtual_key;
        uint32_t character;
        int32_t answer;
    } cases[] = {
        {CONFIRM_DISCARD_CANCEL_SAVE, 'S', 's', 1},  {CONFIRM_DISCARD_CANCEL_SAVE, 'D', 'd', 0},
        {CONFIRM_DISCARD_CANCEL_SAVE, VK_ESCAPE, 27, -1}, {CONFIRM_DISCARD_CANCEL_SAVE, VK_RETURN, 13, 1},
        {CONFIRM_DISCARD_CANCEL_SAVE, 'C', 'C', -1}, {CONFIRM_YES_NO, VK_RETURN, 13, 1},
        {CONFIRM_YES_NO, 'Y', 'y', 1},               {CONFIRM_YES_NO, 'N', 'n', 0},
        {CONFIRM_YES_NO, VK_ESCAPE, 27, -1},         {CONFIRM_DISCARD_CANCEL, 'D', 'd', 1},
        {CONFIRM_DISCARD_CANCEL, 'C', 'c', -1},      {CONFIRM_DISCARD_CANCEL, VK_ESCAPE, 27, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " key " << c.virtual_key);
        // Capturing c by reference holds up because the action runs before ask returns.
        EXPECT_EQ(ask(c.kind, [&](os_hwnd dialog) { key(dialog, c.virtual_key, c.character); }), c.answer);
    }
}

TEST_F(ConfirmTest, KeysThatDecideNothingAreIgnored)
{
    // X means nothing; Return answers nothing in the Discard/Cancel kind; then Escape.
    EXPECT_EQ(ask(CONFIRM_DISCARD_CANCEL,
                  [](os_hwnd dialog) {
                      key(dialog, 'X', 'x');
                      key(dialog, VK_RETURN, 13);
                      // A second timed call, five later, proves the ignored keys left the dialog
                      // open and only then presses Escape. Otherwise the test would hang in the
                      // nested poll.
                      tk_call_after([](void*) -> tk_err {
                          EXPECT_TRUE(tk_confirm_is_open());
                          os_simulate_key(tk_confirm_window(), VK_ESCAPE, 27, 0);
                          return nullptr;
                      }, nullptr, 5);
                  }),
              -1);
}

TEST_F(ConfirmTest, ButtonsAnswerAndOnlyTheKindsButtonsAreThere)
{
    struct Case {
        int32_t kind;
        std::vector<int32_t> kept;
        int32_t clicked;
        int32_t answer;
    } cases[] = {
        {CONFIRM_YES_NO, {11, 0}, 11, 1},
        {CONFIRM_YES_NO, {11, 0}, 0, 0},
        {CONFIRM_DISCARD_CANCEL, {3, 4}, 3, 1},
        {CONFIRM_DISCARD_CANCEL, {3, 4}, 4, -1},
        {CONFIRM_DISCARD_CANCEL_SAVE, {3, 5, 6}, 6, 1},
        {CONFIRM_DISCARD_CANCEL_SAVE, {3, 5, 6}, 3, 0},
        {CONFIRM_DISCARD_CANCEL_SAVE, {3, 5, 6}, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " button " << c.clicked);
        int32_t answer = ask(c.kind, [&](os_hwnd dialog) {
            // Every gadget any kind might use is checked, so a button left over from another kind
            // fails here.
            for (int32_t gadget : {0, 3, 4, 5, 6, 11}) {
                bool kept = std::find(c.kept.begin(), c.kept.end(), gadget) != c.kept.end();
                EXPECT_EQ(os_get_dlg_item(dialog, gadget) != nullptr, kept) << "gadget " << gadget;
            }
            const char* text = nullptr;
            // Gadget 12 holds the question text once its pattern is expanded.
            tk_gadget_text(dialog, 12, &text);
            EXPECT_STREQ(text, "2 files modified.");
            char title[64];
            os_get_window_text(dialog, title, sizeof title);
            EXPECT_STREQ(title, "Quorix");
            // The buttons a kind keeps stand apart from each other.
            for (size_t a = 0; a < c.kept.size(); ++a)
                for (size_t b = a + 1; b < c.kept.size(); ++b) {
                    os_rect p, q;
                    os_get_window_rect(os_get_dlg_item(dialog, c.kept[a]), &p);
                    os_get_window_rect(os_get_dlg_item(dialog, c.kept[b]), &q);
                    // Two rectangles overlap when each starts before the other ends on both axes,
                    // and every pair of kept buttons must fail that test.
                    EXPECT_FALSE(p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom);
                }
            os_hwnd button = os_get_dlg_item(dialog, c.clicked);
            ASSERT_NE(button, nullptr);
            // The click lands five pixels inside the button's corner, within its bounds.
            os_simulate_click(button, 5, 5);
        });
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(ConfirmTest, TheCloseBoxAnswersMinusOne)
{
    // A posted WM_CLOSE stands for the close box and must give -1, like Escape.
    EXPECT_EQ(ask(CONFIRM_YES_NO, [](os_hwnd dialog) { os_post_message(dialog, WM_CLOSE, 0, 0); }), -1);
}

TEST_F(ConfirmTest, ASecondQuestionWhileOneIsOpenIsRefusedAtOnce)
{
    int32_t inner = 99;
    EXPECT_EQ(ask(CONFIRM_YES_NO,
                  [&](os_hwnd dialog) {
                      // The nested question returns no error, but writes -1 at once without
                      // showing a dialog. The outer dialog still takes the 'Y' that follows.
                      EXPECT_EQ(tk_confirm(nullptr, CONFIRM_DISCARD_CANCEL, &inner, "again?"), nullptr);
                      key(dialog, 'Y', 'y');
                  }),
              1);
    EXPECT_EQ(inner, -1);
}

TEST_F(ConfirmTest, TheOwnerIsDisabledMeanwhileAndTheFocusComesBack)
{
    os_hwnd owner = create("Noise");
    tk_open_centred(owner, 0);
    tk_set_gadget_text(owner, 5, "abcdef");
    // Selecting characters 2 to 4 in gadget 5 gives a caret the test can check is restored exactly
    // after the dialog closes.
    ASSERT_EQ(tk_set_caret(owner, 5, 2, 4), nullptr);
    // The queue is drained so the owner's focus and caret are settled before the question is
    // asked.
    qx_test::drain_queue();
    bool owner_enabled_meanwhile = true;
    EXPECT_EQ(ask(
                  CONFIRM_YES_NO,
                  [&](os_hwnd dialog) {
                      // Sampled while the dialog is up, since by the time ask returns the owner is
                      // enabled again.
                      owner_enabled_meanwhile = os_is_window_enabled(owner);
                      key(dialog, 'N', 'n');
                  },
                  owner),
              0);
    EXPECT_FALSE(owner_enabled_meanwhile);
    EXPECT_TRUE(os_is_window_enabled(owner));
    qx_test::drain_queue();  // the focus arrives through the window system
    tk_caret caret;
    tk_get_caret(&caret);
    EXPECT_EQ(caret.window, owner);
    EXPECT_EQ(caret.gadget, 5);
    EXPECT_EQ(caret.start, 2);
    EXPECT_EQ(caret.end, 4);
}

TEST_F(ConfirmTest, AHookAnswersWithoutADialog)
{
    // With a hook set, tk_confirm asks it instead of opening a dialog. The hook gets the kind and
    // the already-expanded question, and its return value becomes the answer.
    tk_set_confirm_hook([](int32_t kind, const char* question) -> int32_t {
        EXPECT_EQ(kind, CONFIRM_DISCARD_CANCEL_SAVE);
        EXPECT_STREQ(question, "1 file modified.");
        return 0;
    });
    int32_t answer = 99;
    ASSERT_EQ(tk_confirm(nullptr, CONFIRM_DISCARD_CANCEL_SAVE, &answer, "{FS10}"), nullptr);
    EXPECT_EQ(answer, 0);
}

}  // namespace
