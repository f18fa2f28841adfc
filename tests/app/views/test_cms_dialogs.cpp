// The "Colour profile" and "Colour management" dialogs driven as a user drives them: Colour >
// Profile... on an RGB picture, a CMYK profile chosen, Convert to CMYK (the buttons following the
// image), Undo giving back the very same pixels; Misc > Colour Management... with the system
// profile boxes greyed and its choices stored on OK. The same walk runs on a real X screen with
// pictures (tests/e2e/cms_dialogs.sh).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/undo.h"
#include "app/image/profile_table.h"
#include "app/process/cms.h"
#include "app/process/cms_internal.h"
#include "app/process/command.h"
#include "app/views/view_menu.h"
#include "platform/os_message.h"
#include "platform/os_msgids.h"
#include "tests/app/views/dialog_driver.h"
#include "tests/app/views/view_fixture.h"
#include "tests/support/x_shots.h"
#include "toolkit/graphics/sprites.h"

namespace qx_test {
namespace {

namespace fs = std::filesystem;
// Source of the three profiles each test copies. SetUp skips the test when default_cmyk.icc is
// missing here.
const fs::path system_profiles = "/usr/share/color/icc/ghostscript";

// Each test scans its own folder holding copies of just three profiles, so profile choices and
// combo entries resolve only against those. TearDown closes any dialog still open before it
// removes views and documents.
class CmsDialogTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        if (!fs::exists(system_profiles / "default_cmyk.icc")) GTEST_SKIP() << "no CMYK profile in " << system_profiles;
        process_clear();
        // The folder is emptied first because copy_file, with default options, fails when the
        // destination already exists from an earlier run.
        folder = fs::path(std::getenv("QUORIX_TEST_TMP") ? std::getenv("QUORIX_TEST_TMP") : "/tmp") / "cms-dialogs";
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* name : {"srgb.icc", "a98.icc", "default_cmyk.icc"})
            fs::copy_file(system_profiles / name, folder / name);
        // Settings are cleared before the scan, and choices are resolved after it, so the RGB and
        // CMYK choices point at entries of this scan.
        cms_settings = {};
        ASSERT_EQ(cms_scan({folder.string()}, nullptr), nullptr);
        cms_resolve_choices();
        ASSERT_EQ(cms_register_command(), nullptr);
    }
    void TearDown() override
    {
        // Dialogs are closed and the queue drained before documents go, so no dialog outlives the
        // view it was opened on.
        if (cms_profile_dialog_window()) tk_close_dialogue_of(cms_profile_dialog_window());
        if (cms_dialog_window()) tk_close_dialogue_of(cms_dialog_window());
        drain_queue();
        // Each pass removes the first document's view or destroys a document that has none, until
        // doc_first finds nothing.
        while (Document* doc = doc_first()) {
            if (doc->views) view_remove(doc->views);
            else doc_destroy(&doc);
        }
        cms_drop_transform();
        profile_set_files({});
        cms_settings = {};
        process_clear();
        ViewTest::TearDown();
    }
    // Clicking gadget 2 closes the dialog the way a user would.
    static void tk_close_dialogue_of(os_hwnd window) { dialog_click(window, 2); }
    static bool shaded(os_hwnd window, int32_t gadget)
    {
        tk_icon_state state{};
        EXPECT_EQ(tk_get_icon_state(window, gadget, &state), nullptr);
        return (state.flags & TK_ICON_SHADED) != 0;
    }
    // Chooses entry AT of the combo box GADGET as a user would.
    static void choose(os_hwnd window, int32_t gadget, int32_t at)
    {
        os_hwnd combo = os_get_dlg_item(window, gadget);
        ASSERT_NE(combo, nullptr);
        // The WM_COMMAND wparam carries the notification in its high 16 bits and the gadget in the
        // low ones. For example, gadget 1010 gives (CBN_SELCHANGE << 16) | 1010.
        os_send_message(combo, CB_SETCURSEL, static_cast<os_wparam>(at), 0);
        // Choosing from the list tells the dialog, as the list box does.
        os_send_message(window, WM_COMMAND, static_cast<os_wparam>(CBN_SELCHANGE) << 16 | static_cast<uint32_t>(gadget),
                        reinterpret_cast<os_lparam>(combo));
        // Draining lets the dialog finish reacting, so the caller's shading checks see the new
        // state.
        drain_queue();
    }

    void walk(bool shots)
    {
        // Undo must keep at least one step so the conversion below can be undone.
        choices.undo_steps = 3;
        Document* doc = document_with(picture(96, 64, 24, 90, colourful));
        View* view = open_view(doc);
        // The pixel bytes are copied now so they can be compared after Undo.
        const std::vector<uint8_t> before = image_bytes(view_frame_state(view)->image);

        ASSERT_EQ(view_menu_choose(view, 4, VIEW_CMD_PROFILE), nullptr);
        os_hwnd dialog = cms_profile_dialog_window();
        ASSERT_NE(dialog, nullptr);
        const ProfileEntry* rgb = profile_entry(cms_choices.rgb);
        EXPECT_EQ(dialog_shows(dialog, 100), std::string("24bpp RGB Profile ") + rgb->description);
        // The monitor profile is an RGB one: Convert and Assign, not the conversions across.
        EXPECT_FALSE(shaded(dialog, 7));
        EXPECT_FALSE(shaded(dialog, 8));
        EXPECT_TRUE(shaded(dialog, 3));
        EXPECT_TRUE(shaded(dialog, 4));
        EXPECT_FALSE(shaded(dialog, 5));
        if (shots) {
            settle(30);
            snap(dialog, "profile-first");
        }

        // Picking the CMYK profile swaps which buttons are usable: 7 greys and 3 becomes
        // available.
        choose(dialog, 1010, cms_find_profile("default_cmyk.icc"));
        EXPECT_TRUE(shaded(dialog, 7));
        EXPECT_FALSE(shaded(dialog, 3));
        // After the conversion the frame is 32 bpp CMYK. Button 3 greys again, since the picture
        // now matches the chosen profile.
        dialog_click(dialog, 3);
        Image* image = view_frame_state(view)->image;
        EXPECT_EQ(image->colour_space, IMAGE_CMYK);
        EXPECT_EQ(image->bits_per_pixel, 32);
        // rfind with position 0 tests for a prefix: it returns 0 only if the text starts there.
        EXPECT_EQ(dialog_shows(dialog, 100).rfind("32bpp CMYK Profile ", 0), 0u) << dialog_shows(dialog, 100);
        EXPECT_TRUE(shaded(dialog, 3));
        if (shots) {
            settle(30);
            snap(dialog, "profile-converted");
            snap(view->window, "view-cmyk");
        }
        // The dialog is closed before Undo, and the queue drained, so the restored bytes are the
        // view's current frame.
        tk_close_dialogue_of(dialog);
        undo_undo();
        drain_queue();
        EXPECT_EQ(image_bytes(view_frame_state(view)->image), before);

        ASSERT_EQ(view_menu_choose(view, 5, VIEW_CMD_COLOUR_MANAGEMENT), nullptr);
        os_hwnd cms = cms_dialog_window();
        ASSERT_NE(cms, nullptr);
        EXPECT_TRUE(shaded(cms, 1020));
        EXPECT_TRUE(shaded(cms, 1021));
        EXPECT_FALSE(shaded(cms, 1018));
        EXPECT_EQ(dialog_shows(cms, 1012), profile_entry(cms_find_profile("default_cmyk.icc"))->description);
        if (shots) {
            settle(30);
            snap(cms, "cms-dialog");
        }
        // Changes stay in the dialog until gadget 1 is clicked. After that the window is gone and
        // cms_settings holds active, intent and the CMYK description.
        dialog_click(cms, 1018);
        choose(cms, 1011, CMS_SATURATION);
        dialog_click(cms, 1);
        EXPECT_EQ(cms_dialog_window(), nullptr);
        EXPECT_EQ(cms_settings.active, 1);
        EXPECT_EQ(cms_settings.intent, CMS_SATURATION);
        EXPECT_STREQ(cms_settings.cmyk, profile_entry(cms_choices.cmyk)->description);
    }

    fs::path folder;
};

// The same walk without screenshots.
TEST_F(CmsDialogTest, ConvertToCmykFromTheDialogThenUndoAndChangeTheSettings) { walk(false); }

// Without profiles neither dialog opens, each saying why.
TEST_F(CmsDialogTest, NoProfilesNoDialogs)
{
    // An empty profile list makes both openers fail with CMS_ERR_NO_PROFILES instead of showing a
    // dialog.
    ASSERT_EQ(profile_set_files({}), nullptr);
    Document* doc = document_with(picture(8, 8, 24, 90, colourful));
    View* view = open_view(doc);
    tk_err err = open_profile_dialog(view, view->window);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, CMS_ERR_NO_PROFILES);
    err = open_cms_dialog(view, view->window);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, CMS_ERR_NO_PROFILES);
}

// Runs only when a screenshot folder is given, and also loads the UI sprites the dialogs draw
// with.
class CmsDialogUnderX : public CmsDialogTest {
protected:
    void SetUp() override
    {
        if (shots_dir().empty()) GTEST_SKIP() << "QX_E2E_SHOTS_DIR not set (run through tests/e2e/cms_dialogs.sh)";
        CmsDialogTest::SetUp();
        ASSERT_EQ(tk_ui_sprites_load(), nullptr);
    }
    void TearDown() override
    {
        // When SetUp skipped before the base SetUp ran, there is nothing to tear down.
        if (shots_dir().empty()) return;
        CmsDialogTest::TearDown();
    }
};

TEST_F(CmsDialogUnderX, ConvertToCmykFromTheDialogThenUndoAndChangeTheSettings) { walk(true); }

}  // namespace
}  // namespace qx_test
