// Pictures of the views' dialogs as the program fills them, on a real X screen: both options
// dialogs with their Associate group, the About box and the "About this image" window (run by
// tests/e2e/view_shots.sh, which looks at them too; skipped elsewhere).
#include "app/formats/format.h"
#include "app/views/about.h"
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

// Opens TYPE's options dialog, ticks its first extension in the Associate pop-up as a user would,
// and takes its picture as NAME.
void shoot_options(int32_t type, const char* name)
{
    const FileFormat* format = find_format(type);
    ASSERT_NE(format, nullptr);
    ASSERT_EQ(format->open_options(nullptr), nullptr);
    os_hwnd window = options_window();
    ASSERT_NE(window, nullptr);
    os_simulate_click(os_get_dlg_item(window, OPTIONS_ASSOC_MENU), 4, 4);
    settle(30);
    const tk_menu_entry* entry = tk_menu_find(OPTIONS_ASSOC_MENU_KEY);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(os_menu_choose(entry->menu, static_cast<uint32_t>(OPTIONS_ASSOC_FIRST_COMMAND)));
    settle(60);
    snap(window, name);
    os_post_message(window, WM_CLOSE, 0, 0);
    settle(10);
}

TEST_F(ViewShotsUnderX, TheOptionsDialogs)
{
    shoot_options(0xFF9, "options-sprite");
    shoot_options(0x69C, "options-bmp");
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
