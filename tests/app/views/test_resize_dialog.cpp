// The "Resize" dialog driven as a user drives it: opened from the Edit menu of a view, Percent
// ticked and 50 typed, OK resizing the frame (one undo step that gives back the very same pixels),
// the Resolution group with its keys, the locked aspect ratio, refused values, and the settings
// mode other modules use. The same walk runs on a real X screen with pictures
// (tests/e2e/resize_dialog.sh).
#include <string>
#include <vector>

#include "app/core/core_tables.h"
#include "app/core/undo.h"
#include "app/process/command.h"
#include "app/process/resize.h"
#include "app/views/view_menu.h"
#include "platform/os_simulate.h"
#include "tests/app/views/dialog_driver.h"
#include "tests/app/views/view_fixture.h"
#include "tests/support/qx_test.h"
#include "tests/support/x_shots.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/keys.h"
#include "toolkit/graphics/sprites.h"
#include "toolkit/windows/poll.h"

namespace qx_test {
namespace {

const ResizeSettings first_use = {0, 0, 0, 10, 0, 10, 0, 0, 0, 0, 0};

class ResizeDialogTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        process_clear();
        *resize_remembered() = first_use;
        ASSERT_EQ(resize_init(), nullptr);
    }
    void TearDown() override
    {
        resize_dialog_close();
        drain_queue();
        *resize_remembered() = first_use;
        process_clear();
        ViewTest::TearDown();
    }

    static os_hwnd window() { return resize_dialog_window(); }
    static void click(int32_t gadget) { dialog_click(window(), gadget); }
    // A key pressed where the caret is (in a field, or the dialog itself).
    static void key(int virtual_key, uint32_t character = 0)
    {
        tk_caret caret{};
        tk_get_caret(&caret);
        os_hwnd target = caret.window == window() && caret.gadget >= 0 ? os_get_dlg_item(window(), caret.gadget) : window();
        os_simulate_key(target, virtual_key, character, 0);
        // Through the toolkit's dispatch, whose dialog handling makes Return and Escape the
        // buttons' keys.
        os_msg message;
        for (int guard = 0; guard < 10000 && os_peek_message(&message, true); ++guard) {
            if (message.message == WM_QUIT) break;
            tk_dispatch_message(&message);
        }
    }
    // Puts the caret in the field and types TEXT over what it held.
    static void type(int32_t gadget, const char* text)
    {
        ASSERT_EQ(tk_select_all(window(), gadget), nullptr);
        ASSERT_EQ(tk_set_gadget_text(window(), gadget, text), nullptr);
        drain_queue();
    }
    static std::string shows(int32_t gadget) { return dialog_shows(window(), gadget); }
    static bool shaded(int32_t gadget)
    {
        tk_icon_state state{};
        EXPECT_EQ(tk_get_icon_state(window(), gadget, &state), nullptr);
        return (state.flags & TK_ICON_SHADED) != 0;
    }
    static bool checked(int32_t gadget) { return dialog_checked(window(), gadget); }
    static std::vector<uint8_t> bytes_of(Image* image) { return image_bytes(image); }
    static void choose_from_edit_menu(View* view)
    {
        const tk_menu_entry* edit = tk_menu_find(MENU_EDIT);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(os_menu_open(view->window, edit->menu));
        drain_queue();
        ASSERT_TRUE(os_menu_choose(edit->menu, VIEW_CMD_RESIZE));
        drain_queue();
        ASSERT_NE(window(), nullptr);
    }

    // Edit > Resize, Percent, 50 both ways, OK, then Undo; with SHOTS, pictures along the way.
    void walk(bool shots)
    {
        choices.undo_steps = 3;
        Document* doc = document_with(picture(96, 64, 24, 90, colourful));
        View* view = open_view(doc);
        std::vector<uint8_t> before = bytes_of(view_frame_state(view)->image);

        choose_from_edit_menu(view);
        os_hwnd dialog = window();
        char title[64] = "";
        os_get_window_text(dialog, title, sizeof title);
        EXPECT_STREQ(title, "Resize");
        // The view's units are pixels: the old and new sizes, the resolutions, the memory.
        EXPECT_EQ(shows(14), "96");
        EXPECT_EQ(shows(13), "64");
        EXPECT_EQ(shows(4), "96");
        EXPECT_EQ(shows(7), "64");
        EXPECT_EQ(shows(15), "90");
        EXPECT_EQ(shows(16), "90");
        EXPECT_EQ(shows(19), "18K");
        EXPECT_EQ(shows(18), "18K");
        EXPECT_TRUE(checked(31));
        EXPECT_FALSE(shaded(4));
        EXPECT_TRUE(shaded(10));
        if (shots) {
            settle(30);
            snap(dialog, "resize-first");
        }

        // Percent: the sizes become 100 % and the old ones show so; then 50 % each way.
        click(21);
        EXPECT_TRUE(checked(21));
        EXPECT_EQ(shows(4), "100");
        EXPECT_EQ(shows(7), "100");
        EXPECT_EQ(shows(14), "100%");
        type(4, "50");
        type(7, "50");
        EXPECT_EQ(shows(18), "4K") << "the new memory figure follows the typing";
        if (shots) {
            settle(30);
            snap(dialog, "resize-percent");
        }

        click(1);
        EXPECT_EQ(window(), nullptr);
        Image* resized = view_frame_state(view)->image;
        EXPECT_EQ(resized->width, 48);
        EXPECT_EQ(resized->height, 32);
        EXPECT_EQ(title_of(view), "Image0 *");
        EXPECT_EQ(resize_remembered()->percent, 1);
        EXPECT_EQ(resize_remembered()->new_width, 50);
        if (shots) {
            settle(30);
            snap(view->window, "resized");
        }

        // Undo in the view gives back the very same pixels.
        ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
        drain_queue();
        Image* restored = view_frame_state(view)->image;
        EXPECT_EQ(restored->width, 96);
        EXPECT_EQ(bytes_of(restored), before);
        if (shots) {
            settle(30);
            snap(view->window, "resize-undone");
        }
    }
};

TEST_F(ResizeDialogTest, EditResizeByPercentAndUndoRestores) { walk(false); }

TEST_F(ResizeDialogTest, ResolutionGroupKeysLockAndRefusedValues)
{
    Document* doc = document_with(picture(96, 64, 24, 90, colourful));
    View* view = open_view(doc);
    ASSERT_EQ(view_command(view, VIEW_CMD_RESIZE), nullptr);
    drain_queue();
    ASSERT_NE(window(), nullptr);

    // F3 chooses the Resolution group: the Size group is shaded.
    key(VK_F1 + 2);
    EXPECT_TRUE(checked(30));
    EXPECT_TRUE(shaded(4));
    EXPECT_TRUE(shaded(21));
    EXPECT_FALSE(shaded(10));

    // A resolution of 0 is refused where it is typed: OK shows why and nothing changes.
    {
        MessageBoxRecorder boxes;
        type(10, "0");
        click(1);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find("at least 1 dpi"), std::string::npos) << boxes.boxes()[0].text;
    }
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(view_frame_state(view)->image->width, 96);

    // Locked, the y resolution follows the x resolution as it is typed.
    click(20);
    type(10, "45");
    EXPECT_EQ(shows(11), "45");
    EXPECT_EQ(shows(18), "4K");
    key(VK_RETURN, 13);
    EXPECT_EQ(window(), nullptr);
    Image* image = view_frame_state(view)->image;
    EXPECT_EQ(image->width, 48);
    EXPECT_EQ(image->height, 32);
    EXPECT_EQ(image->x_res, 45);
    EXPECT_EQ(image->y_res, 45);

    // F2 back to sizes (remembered as Resolution): 20 pixels wide, the height following.
    ASSERT_EQ(view_command(view, VIEW_CMD_RESIZE), nullptr);
    drain_queue();
    EXPECT_TRUE(checked(30));
    EXPECT_TRUE(checked(20));
    EXPECT_EQ(shows(14), "48");
    key(VK_F1 + 1);
    EXPECT_TRUE(checked(31));
    type(4, "24");
    EXPECT_EQ(shows(7), "16");
    // Less than one pixel is refused; Escape closes without resizing.
    {
        MessageBoxRecorder boxes;
        type(4, "0");
        click(1);
        ASSERT_EQ(boxes.boxes().size(), 1u);
    }
    key(VK_ESCAPE, 27);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(view_frame_state(view)->image->width, 48);
}

TEST_F(ResizeDialogTest, LengthsAreExpressionsInTheViewsUnits)
{
    // 90 x 60 pixels at 90 dpi: one inch by two thirds, shown in millimetres.
    View* view = open_view(document_with(picture(90, 60, 24, 90, colourful)));
    ASSERT_EQ(view_command(view, VIEW_CMD_UNITS_FIRST + 1), nullptr);
    ASSERT_EQ(view_command(view, VIEW_CMD_RESIZE), nullptr);
    drain_queue();
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(shows(14), "25.4mm");
    EXPECT_EQ(shows(13), "16.93mm");
    // Units of their own, arithmetic, and a percentage of the old length.
    type(4, "2in - 1in/2");
    type(7, "50%");
    {
        MessageBoxRecorder boxes;
        click(1);
        EXPECT_TRUE(boxes.boxes().empty());
    }
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(view_frame_state(view)->image->width, 135);
    EXPECT_EQ(view_frame_state(view)->image->height, 30);

    // A unit the parser does not know is refused with its name for the fault (the error table
    // as start-up registers it).
    app_register_errors();
    ASSERT_EQ(view_command(view, VIEW_CMD_RESIZE), nullptr);
    drain_queue();
    {
        MessageBoxRecorder boxes;
        type(4, "3 furlongs");
        click(1);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find("Unknown type of units"), std::string::npos) << boxes.boxes()[0].text;
    }
    key(VK_ESCAPE, 27);
    EXPECT_EQ(view_frame_state(view)->image->width, 135);
}

ResizeSettings chosen;
int chosen_count = 0;
tk_err remember_choice(const ResizeSettings* settings)
{
    chosen = *settings;
    ++chosen_count;
    return nullptr;
}

TEST_F(ResizeDialogTest, SettingsModeHandsTheChoiceBack)
{
    const ResizeSettings settings = {0, 0, 0, 640, 0, 480, 0, 0, 150, 150, 0};
    chosen_count = 0;
    ASSERT_EQ(choose_resize(&settings, remember_choice, nullptr), nullptr);
    drain_queue();
    ASSERT_NE(window(), nullptr);
    for (int32_t old : {14, 13, 15, 16, 19, 18}) EXPECT_EQ(shows(old), "-") << old;
    EXPECT_EQ(shows(4), "640");
    EXPECT_EQ(shows(7), "480");
    // No old size to work from: ticking Percent leaves the numbers as they are.
    click(21);
    EXPECT_EQ(shows(14), "100%");
    EXPECT_EQ(shows(4), "640");
    type(4, "25");
    type(7, "30");
    click(1);
    EXPECT_EQ(window(), nullptr);
    ASSERT_EQ(chosen_count, 1);
    EXPECT_EQ(chosen.percent, 1);
    EXPECT_EQ(chosen.new_width, 25);
    EXPECT_EQ(chosen.new_height, 30);
    EXPECT_EQ(chosen.new_x_res, 150);
    // Nothing was remembered for the menu command.
    EXPECT_EQ(resize_remembered()->new_width, 10);
    char text[64];
    describe_resize(&chosen, text, sizeof text);
    EXPECT_STREQ(text, "25 x 30 %");
}

class ResizeDialogUnderX : public ResizeDialogTest {
protected:
    void SetUp() override
    {
        if (shots_dir().empty()) GTEST_SKIP() << "QX_E2E_SHOTS_DIR not set (run through tests/e2e/resize_dialog.sh)";
        ResizeDialogTest::SetUp();
        ASSERT_EQ(tk_ui_sprites_load(), nullptr);
    }
    void TearDown() override
    {
        if (shots_dir().empty()) return;
        ResizeDialogTest::TearDown();
    }
};

TEST_F(ResizeDialogUnderX, EditResizeByPercentAndUndoRestores) { walk(true); }

}  // namespace
}  // namespace qx_test
