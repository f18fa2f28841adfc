// Pictures of the views' dialogs as the program fills them, on a real X screen: the Choices with
// each of its panes (the options panes with their Associate group), the About box and the "About
// this image" window (run by tests/e2e/view_shots.sh, which looks at them too; skipped elsewhere).
#include "app/core/choices.h"
#include "app/views/about.h"
#include "app/views/choices_dialog.h"
#include "app/views/frame_info.h"
#include "app/views/options.h"
#include "platform/os_simulate.h"
#include "tests/app/views/view_fixture.h"
#include "tests/support/x_shots.h"
#include "toolkit/graphics/sprites.h"

namespace qx_test {
namespace {

class ViewShotsUnderX : public ViewTest {
protected:
    void SetUp() override
    {
        if (shots_dir().empty()) GTEST_SKIP() << "QX_E2E_SHOTS_DIR not set (run through tests/e2e/view_shots.sh)";
        ViewTest::SetUp();
        // The UI sprites (the pop-up arrow, the program's icon), as start-up loads them.
        ASSERT_EQ(tk_ui_sprites_load(), nullptr);
    }
    void TearDown() override
    {
        if (shots_dir().empty()) return;
        ViewTest::TearDown();
    }
};

// Clicks GADGET of WINDOW and lets it show.
void press(os_hwnd window, int32_t gadget)
{
    os_simulate_click(os_get_dlg_item(window, gadget), 4, 4);
    settle(30);
}

TEST_F(ViewShotsUnderX, TheChoicesAndTheirPanes)
{
    ASSERT_NE(open_view(document_with(picture(64, 48, 8, 90, [](int32_t x, int32_t) { return uint32_t(x); }))), nullptr);
    choices_clamp();  // as start-up does once the configuration file is read
    ASSERT_EQ(choices_open(), nullptr);
    os_hwnd window = choices_window();
    ASSERT_NE(window, nullptr);
    settle(60);
    const struct {
        int32_t button;
        const char* name;
    } panes[] = {{20, "choices-page"}, {21, "choices-memory"}, {22, "choices-windows"}, {23, "choices-general"}};
    for (const auto& pane : panes) {
        press(window, pane.button);
        // Max RAM set to half of what the machine has with a click on its bar.
        if (pane.button == 21) {
            os_rect track;
            os_hwnd bar = os_get_dlg_item(choices_pane_window(), 6);
            ASSERT_TRUE(os_get_window_rect(bar, &track));
            os_simulate_mouse(bar, WM_LBUTTONDOWN, (track.right - track.left) / 2, 4);
            os_simulate_mouse(bar, WM_LBUTTONUP, (track.right - track.left) / 2, 4);
            settle(30);
        }
        snap(window, pane.name);
    }
    // The options panes, each with its first extension ticked in the Associate pop-up.
    const struct {
        int32_t n;
        const char* name;
    } formats[] = {{0, "choices-bmp"}, {1, "choices-sprite"}};
    for (const auto& format : formats) {
        press(choices_strip_window(), choices_strip_button(format.n));
        os_hwnd pane = choices_pane_window();
        ASSERT_NE(pane, nullptr);
        press(pane, OPTIONS_ASSOC_MENU);
        const tk_menu_entry* entry = tk_menu_find(OPTIONS_ASSOC_MENU_KEY);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(os_menu_choose(entry->menu, static_cast<uint32_t>(OPTIONS_ASSOC_FIRST_COMMAND)));
        settle(60);
        snap(window, format.name);
    }
    press(window, 2);
}

TEST_F(ViewShotsUnderX, TheAboutBoxAndTheImageInformation)
{
    ASSERT_EQ(about_box_open(), nullptr);
    settle(60);
    snap(about_box_window(), "about");
    os_post_message(about_box_window(), WM_CLOSE, 0, 0);
    settle(10);

    Document* doc = document_with(picture(160, 120, 8, 90, [](int32_t x, int32_t y) { return uint32_t((x ^ y) & 255); }));
    ASSERT_EQ(frame_set_info(&doc->frames[0], "RISC OS sprite file\nSprite \"castle\"\n160 x 120 pixels, 8 bpp\n"
                                              "Palette of 256 colours\nMode 28: 90 x 90 dpi\nMask: none"),
              nullptr);
    ASSERT_NE(open_view(doc), nullptr);
    ASSERT_EQ(frame_show_info(), nullptr);
    settle(60);
    snap(doc->frames[0].info_window, "image-info");
}

}  // namespace
}  // namespace qx_test
