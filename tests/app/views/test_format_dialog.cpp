// The "Change format" dialog driven as a user drives it: opened from the Colour menu of a view,
// depth and palette stepped with the arrows, the dither chosen, OK converting the frame (one undo
// step that gives back the very same pixels), the keys, and the settings mode other modules use.
// The same walk runs on a real X screen with pictures (tests/e2e/view_shots.sh).
#include <string>
#include <vector>

#include "app/core/undo.h"
#include "app/process/command.h"
#include "app/process/format.h"
#include "app/process/palettes.h"
#include "app/views/view_menu.h"
#include "platform/os_simulate.h"
#include "tests/app/views/dialog_driver.h"
#include "tests/app/views/view_fixture.h"
#include "tests/support/x_shots.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/keys.h"
#include "toolkit/graphics/sprites.h"

namespace qx_test {
namespace {

class FormatDialogTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        process_clear();
        *format_remembered() = FormatSettings{};
        ASSERT_EQ(format_init(), nullptr);
    }
    void TearDown() override
    {
        format_dialog_close();
        drain_queue();
        *format_remembered() = FormatSettings{};
        process_clear();
        ViewTest::TearDown();
    }

    static void click(int32_t gadget, bool other_button = false)
    {
        dialog_click(format_dialog_window(), gadget, other_button);
    }
    static void key(int virtual_key, uint32_t character = 0)
    {
        os_simulate_key(format_dialog_window(), virtual_key, character, 0);
        drain_queue();
    }
    static std::string shows(int32_t gadget) { return dialog_shows(format_dialog_window(), gadget); }
    static bool checked(int32_t gadget) { return dialog_checked(format_dialog_window(), gadget); }
    static std::vector<uint8_t> bytes_of(Image* image) { return image_bytes(image); }

    // The whole walk; with SHOTS, pictures of the dialog and the view along the way.
    void walk(bool shots)
    {
        choices.undo_steps = 3;
        Document* doc = document_with(picture(96, 64, 24, 90, colourful));
        View* view = open_view(doc);
        std::vector<uint8_t> before = bytes_of(view_frame_state(view)->image);

        // Colour > Format... from the view's menu bar.
        const tk_menu_entry* colour = tk_menu_find(MENU_COLOUR);
        ASSERT_NE(colour, nullptr);
        ASSERT_TRUE(os_menu_open(view->window, colour->menu));
        drain_queue();
        ASSERT_TRUE(os_menu_choose(colour->menu, VIEW_CMD_FORMAT));
        drain_queue();
        os_hwnd dialog = format_dialog_window();
        ASSERT_NE(dialog, nullptr);
        char title[64] = "";
        os_get_window_text(dialog, title, sizeof title);
        EXPECT_STREQ(title, "Change format");
        // First use: the image's depth and the RISC OS palette; no dither.
        EXPECT_EQ(shows(5), "24");
        EXPECT_EQ(shows(10), "None");
        EXPECT_EQ(shows(4), "24");
        EXPECT_EQ(shows(6), "RISC OS");
        EXPECT_TRUE(checked(3));
        if (shots) {
            settle(30);
            snap(dialog, "format-first");
        }

        // Depth down three steps to 4, up one with the other button and down again; the palette
        // up to Optimal; error diffusion.
        for (int i = 0; i < 3; ++i) click(14);
        EXPECT_EQ(shows(4), "4");
        click(14, true);
        EXPECT_EQ(shows(4), "8");
        click(14);
        click(16);
        EXPECT_EQ(shows(6), "Optimal");
        click(13);
        EXPECT_TRUE(checked(13));
        EXPECT_FALSE(checked(3));
        if (shots) {
            settle(30);
            snap(dialog, "format-chosen");
        }

        // OK converts the frame and the dialog stays, showing the new format as the old one.
        click(1);
        ASSERT_EQ(format_dialog_window(), dialog);
        Image* converted = view_frame_state(view)->image;
        EXPECT_EQ(converted->bits_per_pixel, 4);
        EXPECT_EQ(converted->palette_size, 16);
        EXPECT_EQ(shows(5), "4");
        EXPECT_EQ(shows(10), "Optimal");
        EXPECT_EQ(title_of(view), "Image0 *");
        EXPECT_EQ(format_remembered()->depth, 4);
        EXPECT_EQ(format_remembered()->dither, FORMAT_DITHER_FS);
        if (shots) {
            settle(30);
            snap(view->window, "format-converted");
        }

        // Escape closes it; Undo in the view gives back the very same pixels.
        key(VK_ESCAPE, 27);
        EXPECT_EQ(format_dialog_window(), nullptr);
        ASSERT_EQ(view_command(view, VIEW_CMD_UNDO), nullptr);
        drain_queue();
        Image* restored = view_frame_state(view)->image;
        EXPECT_EQ(restored->bits_per_pixel, 24);
        EXPECT_EQ(bytes_of(restored), before);
        if (shots) {
            settle(30);
            snap(view->window, "format-undone");
        }
    }
};

TEST_F(FormatDialogTest, ColourFormatConvertsAndUndoRestores) { walk(false); }

TEST_F(FormatDialogTest, KeysAndTheArrowsLimits)
{
    Document* doc = document_with(picture(8, 8, 8, 90, [](int32_t x, int32_t) { return static_cast<uint32_t>(x); }));
    View* view = open_view(doc);
    ASSERT_EQ(view_command(view, VIEW_CMD_FORMAT), nullptr);
    drain_queue();
    ASSERT_NE(format_dialog_window(), nullptr);
    // An 8-bit grey ramp is shown as such.
    EXPECT_EQ(shows(10), "Linear GS");
    // The arrows stop at the ends of their lists.
    for (int i = 0; i < 9; ++i) click(12);
    EXPECT_EQ(shows(4), "32");
    for (int i = 0; i < 9; ++i) click(15);
    EXPECT_EQ(shows(6), "None");
    key(VK_F1 + 1);
    EXPECT_TRUE(checked(32));
    key(VK_F1 + 3);
    key(VK_F1 + 4);
    key(VK_F1 + 5);
    EXPECT_TRUE(checked(19));
    EXPECT_TRUE(checked(20));
    EXPECT_TRUE(checked(21));
    key(VK_F1 + 4);
    EXPECT_FALSE(checked(20));
    // Return is OK: the frame becomes 32 bits.
    key(VK_RETURN, 13);
    EXPECT_EQ(view_frame_state(view)->image->bits_per_pixel, 32);
    // Cancel closes without converting again.
    click(2);
    EXPECT_EQ(format_dialog_window(), nullptr);
}

FormatSettings chosen;
int chosen_count = 0;
tk_err remember_choice(const FormatSettings* settings)
{
    chosen = *settings;
    ++chosen_count;
    return nullptr;
}

TEST_F(FormatDialogTest, SettingsModeHandsTheChoiceBack)
{
    FormatSettings settings{};
    settings.depth = 8;
    settings.palette_kind = PALETTE_OPTIMAL;
    settings.dither = FORMAT_DITHER_FS;
    chosen_count = 0;
    ASSERT_EQ(choose_format(&settings, remember_choice, nullptr), nullptr);
    drain_queue();
    ASSERT_NE(format_dialog_window(), nullptr);
    EXPECT_EQ(shows(5), "-");
    EXPECT_EQ(shows(10), "-");
    EXPECT_EQ(shows(4), "8");
    EXPECT_EQ(shows(6), "Optimal");
    EXPECT_TRUE(checked(13));
    click(14);
    key(VK_F1);
    click(1);
    EXPECT_EQ(format_dialog_window(), nullptr);
    ASSERT_EQ(chosen_count, 1);
    EXPECT_EQ(chosen.depth, 4);
    EXPECT_EQ(chosen.depth_index, 3);
    EXPECT_EQ(chosen.dither, FORMAT_DITHER_NONE);
    EXPECT_EQ(chosen.palette_kind, PALETTE_OPTIMAL);
    // Nothing was remembered for the menu command.
    EXPECT_EQ(format_remembered()->depth, 0);
    char text[64];
    describe_format(&chosen, text, sizeof text);
    EXPECT_STREQ(text, "4bpp - Optimal");
}

class FormatDialogUnderX : public FormatDialogTest {
protected:
    void SetUp() override
    {
        if (shots_dir().empty()) GTEST_SKIP() << "QX_E2E_SHOTS_DIR not set (run through tests/e2e/view_shots.sh)";
        FormatDialogTest::SetUp();
        ASSERT_EQ(tk_ui_sprites_load(), nullptr);
    }
    void TearDown() override
    {
        if (shots_dir().empty()) return;
        FormatDialogTest::TearDown();
    }
};

TEST_F(FormatDialogUnderX, ColourFormatConvertsAndUndoRestores) { walk(true); }

}  // namespace
}  // namespace qx_test
