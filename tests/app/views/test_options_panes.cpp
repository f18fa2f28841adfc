// The GIF, JPEG, PNG, TIFF, PBM, PCX, ICO and CUR options, driven through their gadgets as a user would: each shows
// its settings, OK stores what was changed and writes it to config.txt, Cancel and bad values
// change nothing. Under a real X screen (tests/e2e/options_pane_shots.sh) each is pictured.
#include <string>

#include "app/core/appmsg.h"
#include "app/formats/format.h"
#include "app/formats/clear.h"
#include "app/formats/draw.h"
#include "app/formats/eps.h"
#include "app/formats/gif.h"
#include "app/formats/ico.h"
#include "app/formats/jpeg_codec.h"
#include "app/formats/mtv.h"
#include "app/formats/pbm.h"
#include "app/formats/pcx.h"
#include "app/formats/png_codec.h"
#include "app/formats/tiff_codec.h"
#include "app/process/format.h"
#include "app/process/resize.h"
#include "app/views/options_pane.h"
#include "platform/os_simulate.h"
#include "tests/app/views/view_fixture.h"
#include "tests/support/x_shots.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/keys.h"
#include "toolkit/files/reg_paths.h"
#include "toolkit/graphics/sprites.h"

namespace qx_test {
namespace {

// Points the installation at a temporary directory, resets every format's settings and registers
// the formats whose panes are driven here.
class OptionsPaneTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // OK writes the configuration file of the installation.
        install_dir_ = temp_dir();
        // This is written before any pane opens, so that OK writes config.txt into install_dir_,
        // where config() reads it back.
        ASSERT_EQ(tk_reg_write_path("HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix\\", install_dir_.c_str()), nullptr);
        // The settings are globals shared between tests, so each test starts from the defaults
        // whatever an earlier test stored.
        defaults();
        ASSERT_EQ(gif_init(), nullptr);
        ASSERT_EQ(jpeg_init(), nullptr);
        ASSERT_EQ(png_init(), nullptr);
        ASSERT_EQ(tiff_init(), nullptr);
        ASSERT_EQ(pbm_init(), nullptr);
        ASSERT_EQ(pcx_init(), nullptr);
        ASSERT_EQ(ico_init(), nullptr);
        ASSERT_EQ(clear_init(), nullptr);
        ASSERT_EQ(mtv_init(), nullptr);
        ASSERT_EQ(draw_init(), nullptr);
        ASSERT_EQ(eps_init(), nullptr);
        // The tables are built after every init above, so the formats registered there can be
        // found by type in open_options.
        ASSERT_EQ(formats_build_tables(), nullptr);
    }
    void TearDown() override
    {
        // A pane left open by a failed assertion is closed here. The queue is drained before the
        // defaults are restored, so that anything the closing does cannot reach the next test's
        // settings.
        if (os_hwnd window = options_pane_window()) os_post_message(window, WM_CLOSE, 0, 0);
        drain_queue();
        defaults();
        ViewTest::TearDown();
    }
    static void defaults()
    {
        gif_settings = GIF_DEFAULTS;
        jpeg_settings = JPEG_DEFAULTS;
        png_settings = PNG_DEFAULTS;
        tiff_settings = TIFF_DEFAULTS;
        pbm_settings = PBM_DEFAULTS;
        pcx_settings = PCX_DEFAULTS;
        // ICO and CUR start from the same default record but are separate variables; the ICO and
        // CUR cases check that a change to one leaves the other alone.
        ico_settings = cur_settings = ICO_DEFAULTS;
        clear_settings = CLEAR_DEFAULTS;
        mtv_settings = MTV_DEFAULTS;
        // The EPS settings are reset through a function instead of being assigned a defaults
        // record.
        eps_settings_reset();
    }
    // Opens TYPE's options as the format's record offers them.
    static os_hwnd open_options(int32_t type)
    {
        const FileFormat* found = find_format(type);
        EXPECT_NE(found, nullptr) << type;
        // A missing format or missing options records a failure and returns null, and the caller's
        // ASSERT_NE then stops that case.
        const FormatOptions* options = found ? format_options(found) : nullptr;
        EXPECT_NE(options, nullptr) << type;
        if (!options) return nullptr;
        // After the open, the queue is drained so that the window exists. The window returned is
        // the one options_pane_window reports, since only that single pane window is looked at.
        EXPECT_EQ(options_pane_open(options, nullptr), nullptr);
        drain_queue();
        return options_pane_window();
    }
    static void click(os_hwnd window, int32_t gadget)
    {
        os_hwnd button = os_get_dlg_item(window, gadget);
        ASSERT_NE(button, nullptr) << gadget;
        os_simulate_click(button, 4, 4);
        drain_queue();
    }
    static std::string text_of(os_hwnd window, int32_t gadget)
    {
        char text[256] = "";
        tk_gadget_text_into(window, gadget, text, sizeof text);
        return text;
    }
    static bool checked(os_hwnd window, int32_t gadget)
    {
        bool on = false;
        EXPECT_EQ(tk_gadget_checked(window, gadget, &on), nullptr);
        return on;
    }
    // The file is read fresh on each call, so it shows what the most recent OK wrote.
    std::string config() const { return read_file(install_dir_ + "/config.txt"); }

    std::string install_dir_;
};

TEST_F(OptionsPaneTest, EachPaneShowsItsSettingsAndOkStoresAndWritesThem)
{
    // Each case opens one pane and checks its gadgets against the defaults. It then acts as the
    // user would, clicks gadget 1, and checks both the stored globals and a fragment of
    // config.txt. The cases share one test, so config.txt keeps the lines of earlier cases and the
    // settings of earlier cases stay changed.
    struct Case {
        const char* name;
        int32_t type;
        void (*show)(os_hwnd window);   // checks the gadgets against the defaults
        void (*change)(os_hwnd window); // what the user does
        bool (*stored)();               // the settings after OK
        const char* written;            // in config.txt
    } cases[] = {
        {"Clear", 0x690,
         [](os_hwnd w) {
             // In the Clear pane, gadgets 4 and 6 hold the x and y resolutions, both 90 by
             // default.
             EXPECT_EQ(text_of(w, 4), "90");
             EXPECT_EQ(text_of(w, 6), "90");
         },
         [](os_hwnd w) { ASSERT_EQ(tk_set_gadget_text(w, 6, "72"), nullptr); },
         [] { return clear_settings.x_res == 90 && clear_settings.y_res == 72; }, "Clear DefaultYRes 72"},
        {"MTV", 0x699,
         [](os_hwnd w) {
             EXPECT_EQ(text_of(w, 4), "90");
             EXPECT_EQ(text_of(w, 6), "45");
         },
         [](os_hwnd w) { ASSERT_EQ(tk_set_gadget_text(w, 4, "100"), nullptr); },
         [] { return mtv_settings.x_res == 100 && mtv_settings.y_res == 45; }, "MTV DefaultXRes 100"},
        {"EPS", 0xFF6,
         [](os_hwnd w) {
             // All three tick boxes start off, and gadget 12 shows the default preview size as
             // text.
             EXPECT_FALSE(checked(w, 8));
             EXPECT_FALSE(checked(w, 9));
             EXPECT_FALSE(checked(w, 19));
             EXPECT_EQ(text_of(w, 12), "10 x 10 %");
         },
         [](os_hwnd w) {
             click(w, 8);
             click(w, 9);
             click(w, 19);
         },
         [] { return eps_settings.jpeg == 1 && eps_settings.preview == 1 && eps_settings.preview_kind == EPS_PREVIEW_TIFF; },
         "EPS Preview 1"},
        {"GIF", 0x695,
         [](os_hwnd w) {
             // The GIF default resolutions differ (90 by 45), unlike the PNG pane's 90 by 90.
             EXPECT_FALSE(checked(w, 3));
             EXPECT_EQ(text_of(w, 5), "90");
             EXPECT_EQ(text_of(w, 7), "45");
         },
         [](os_hwnd w) {
             click(w, 3);
             ASSERT_EQ(tk_set_gadget_text(w, 7, "72"), nullptr);
         },
         [] { return gif_settings.interlace == 1 && gif_settings.default_x_res == 90 && gif_settings.default_y_res == 72; },
         "GIF DefaultYRes 72"},
        {"PNG", 0xB60,
         [](os_hwnd w) {
             EXPECT_FALSE(checked(w, 3));
             EXPECT_EQ(text_of(w, 5), "90");
             EXPECT_EQ(text_of(w, 7), "90");
         },
         [](os_hwnd w) {
             click(w, 3);
             ASSERT_EQ(tk_set_gadget_text(w, 5, "300"), nullptr);
         },
         [] { return png_settings.interlace == 1 && png_settings.default_x_res == 300 && png_settings.default_y_res == 90; },
         "PNG DefaultXRes 300"},
        {"JPEG", 0xC85, [](os_hwnd w) { EXPECT_EQ(text_of(w, 11), "75"); },
         [](os_hwnd w) { ASSERT_EQ(tk_set_gadget_text(w, 11, "92"), nullptr); },
         [] { return jpeg_settings.quality == 92; }, "JPEG Quality 92"},
        {"TIFF", 0xFF0,
         [](os_hwnd w) {
             // Gadget 6 (colour LZW) and gadget 3 (black and white Fax3) start ticked.
             EXPECT_TRUE(checked(w, 6)) << "LZW";
             EXPECT_FALSE(checked(w, 8));
             EXPECT_TRUE(checked(w, 3)) << "Fax3";
             EXPECT_FALSE(checked(w, 18));
         },
         [](os_hwnd w) {
             // Ticking 8 unticks 6, so the colour choices act as one group. Clicking 3 a second
             // time turns Fax3 off, which stores bw as 0. The config.txt line for that is checked
             // after the loop.
             click(w, 8);   // Zip
             click(w, 3);   // Fax3 again: none, the colour compression serves
             click(w, 18);
             EXPECT_FALSE(checked(w, 6));
             EXPECT_FALSE(checked(w, 3));
         },
         [] { return tiff_settings.colour == 32946 && tiff_settings.bw == 0 && tiff_settings.warnings == 1; },
         "TIFF Colour ZIP"},
        {"PBM", 0x69E,
         [](os_hwnd w) {
             EXPECT_FALSE(checked(w, 3));
             EXPECT_EQ(text_of(w, 5), "90");
             EXPECT_EQ(text_of(w, 7), "45");
         },
         [](os_hwnd w) {
             click(w, 3);
             ASSERT_EQ(tk_set_gadget_text(w, 7, "96"), nullptr);
         },
         [] { return pbm_settings.rawbits == 1 && pbm_settings.default_x_res == 90 && pbm_settings.default_y_res == 96; },
         "PBM Rawbits 1"},
        {"PCX", 0x697, [](os_hwnd w) { EXPECT_EQ(text_of(w, 4) + " " + text_of(w, 6), "90 45"); },
         [](os_hwnd w) { ASSERT_EQ(tk_set_gadget_text(w, 6, "90"), nullptr); },
         [] { return pcx_settings.default_x_res == 90 && pcx_settings.default_y_res == 90; }, "PCX DefaultYRes 90"},
        // The icon and cursor panes keep settings of their own.
        {"ICO", 0x132, [](os_hwnd w) { EXPECT_EQ(text_of(w, 5) + " " + text_of(w, 6), "90 90"); },
         [](os_hwnd w) { ASSERT_EQ(tk_set_gadget_text(w, 5, "120"), nullptr); },
         [] { return ico_settings.default_x_res == 120 && cur_settings.default_x_res == 90; }, "ICO DefaultXRes 120"},
        {"CUR", 0x133, [](os_hwnd w) { EXPECT_EQ(text_of(w, 5) + " " + text_of(w, 6), "90 90"); },
         [](os_hwnd w) { ASSERT_EQ(tk_set_gadget_text(w, 6, "60"), nullptr); },
         [] { return cur_settings.default_y_res == 60 && ico_settings.default_x_res == 120; }, "CUR DefaultYRes 60"},
    };
    for (const Case& c : cases) {
        // The trace names the pane in any failure reported inside this iteration.
        SCOPED_TRACE(c.name);
        os_hwnd window = open_options(c.type);
        ASSERT_NE(window, nullptr);
        c.show(window);
        c.change(window);
        // Gadget 1 commits: the pane must close and its values must already be in the globals and
        // in config.txt.
        click(window, 1);
        EXPECT_EQ(options_pane_window(), nullptr);
        EXPECT_TRUE(c.stored());
        EXPECT_NE(config().find(c.written), std::string::npos) << config();
    }
    // The TIFF case's clicks leave black and white with no compression. That line is written to
    // config.txt too, and it is checked once all the cases have run.
    EXPECT_NE(config().find("TIFF BW None"), std::string::npos) << config();
}

TEST_F(OptionsPaneTest, CancelEscapeAndBadValuesChangeNothing)
{
    // With how set to 2 the Cancel gadget is clicked, and with 27 Escape is raised. Either way the
    // pane must close without storing the ticked box or the typed 150.
    for (int32_t how : {2, 27}) {
        os_hwnd window = open_options(0xB60);
        ASSERT_NE(window, nullptr);
        click(window, 3);
        ASSERT_EQ(tk_set_gadget_text(window, 5, "150"), nullptr);
        if (how == 27) {
            int32_t key = 27;
            tk_raise_key(window, &key);
            drain_queue();
        } else {
            click(window, 2);
        }
        EXPECT_EQ(options_pane_window(), nullptr) << how;
        EXPECT_EQ(png_settings.interlace, 0);
        EXPECT_EQ(png_settings.default_x_res, 90);
    }

    struct Case {
        int32_t type;
        int32_t gadget;
        const char* text;
    } cases[] = {{0x695, 5, "0"}, {0x695, 7, "abc"}, {0xB60, 5, "100001"}, {0xC85, 11, "0"}, {0xC85, 11, "101"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        os_hwnd window = open_options(c.type);
        ASSERT_NE(window, nullptr);
        // The panes other than JPEG also have box 3 ticked. The interlace checks below then show
        // that a refused OK stores nothing at all, not just the bad field.
        if (c.type != 0xC85) click(window, 3);
        ASSERT_EQ(tk_set_gadget_text(window, c.gadget, c.text), nullptr);
        // The recorder must exist before OK, so that the error box is caught and counted instead
        // of shown.
        MessageBoxRecorder boxes;
        click(window, 1);
        EXPECT_EQ(boxes.boxes().size(), 1u) << "the error is shown";
        EXPECT_EQ(options_pane_window(), window) << "the dialog stays for a correction";
        EXPECT_EQ(gif_settings.interlace, 0);
        EXPECT_EQ(gif_settings.default_x_res, 90);
        EXPECT_EQ(png_settings.interlace, 0);
        EXPECT_EQ(jpeg_settings.quality, 75);
        // Cancel closes the pane that was kept open, so the next case opens a fresh one.
        click(window, 2);
        EXPECT_EQ(options_pane_window(), nullptr);
    }
}

TEST_F(OptionsPaneTest, ChoicesFromTheFileAreBroughtIntoRange)
{
    // Taking the fields in the order the checks below imply: a nonzero flag such as interlace 7,
    // rawbits 5 or warnings 2 becomes 1. A resolution of 0 or less, or one of 200000 or 100001,
    // goes back to its default rather than being clamped. Unknown TIFF compressions go back to
    // their defaults, while a quality of 400 is clamped to 100.
    gif_settings = {7, 0, -3};
    png_settings = {1, -1, 0};
    jpeg_settings.quality = 400;
    tiff_settings = {6, 9, 2};
    pbm_settings = {5, 0, 200000};
    pcx_settings = {-4, 0};
    cur_settings = {0, 100001};
    // The broadcast that follows loading choices from the file is what makes each format bring its
    // values into range.
    ASSERT_EQ(tk_broadcast(APPMSG_CHOICES_LOADED, nullptr, 0), nullptr);
    EXPECT_EQ(pbm_settings.rawbits, 1);
    EXPECT_EQ(pbm_settings.default_x_res, PBM_DEFAULTS.default_x_res);
    EXPECT_EQ(pbm_settings.default_y_res, PBM_DEFAULTS.default_y_res);
    EXPECT_EQ(pcx_settings.default_x_res, PCX_DEFAULTS.default_x_res);
    EXPECT_EQ(pcx_settings.default_y_res, PCX_DEFAULTS.default_y_res);
    EXPECT_EQ(cur_settings.default_x_res, ICO_DEFAULTS.default_x_res);
    EXPECT_EQ(cur_settings.default_y_res, ICO_DEFAULTS.default_y_res);
    EXPECT_EQ(gif_settings.interlace, 1);
    EXPECT_EQ(gif_settings.default_x_res, GIF_DEFAULTS.default_x_res);
    EXPECT_EQ(gif_settings.default_y_res, GIF_DEFAULTS.default_y_res);
    EXPECT_EQ(png_settings.default_x_res, PNG_DEFAULTS.default_x_res);
    EXPECT_EQ(png_settings.default_y_res, PNG_DEFAULTS.default_y_res);
    EXPECT_EQ(jpeg_settings.quality, 100);
    EXPECT_EQ(tiff_settings.colour, TIFF_DEFAULTS.colour);
    EXPECT_EQ(tiff_settings.bw, TIFF_DEFAULTS.bw);
    EXPECT_EQ(tiff_settings.warnings, 1);
}

// Takes a picture of each pane. It runs only when a shots directory is set, and otherwise skips
// before any setup.
class OptionsPaneShotsUnderX : public OptionsPaneTest {
protected:
    void SetUp() override
    {
        if (shots_dir().empty()) GTEST_SKIP() << "QX_E2E_SHOTS_DIR not set (run through tests/e2e/options_pane_shots.sh)";
        OptionsPaneTest::SetUp();
        ASSERT_EQ(tk_ui_sprites_load(), nullptr);  // the pop-up arrow
    }
    void TearDown() override
    {
        // The base TearDown runs only when SetUp got past the skip, so that it never closes or
        // resets a fixture that was never set up.
        if (!shots_dir().empty()) OptionsPaneTest::TearDown();
    }
};

TEST_F(OptionsPaneShotsUnderX, EachPaneFilledFromItsSettings)
{
    // These values differ from the defaults, so the pictures show each pane filled from its
    // current settings.
    png_settings.default_x_res = 300;
    jpeg_settings.quality = 85;
    tiff_settings.bw = 4;
    eps_settings.preview = 1;
    eps_settings.preview_kind = EPS_PREVIEW_TIFF;
    struct Shot {
        int32_t type;
        const char* name;
    } shots[] = {{0x695, "options-gif"}, {0xC85, "options-jpeg"}, {0xB60, "options-png"}, {0xFF0, "options-tiff"},
                 {0x69E, "options-pbm"}, {0x697, "options-pcx"}, {0x132, "options-ico"}, {0x133, "options-cur"},
                 {0x690, "options-clear"}, {0xFF6, "options-eps"}};
    for (const Shot& shot : shots) {
        os_hwnd window = open_options(shot.type);
        ASSERT_NE(window, nullptr) << shot.name;
        settle(120);  // a busy machine may take a while to paint it
        snap(window, shot.name);
        // Cancel closes each pane without storing anything, and the short settle lets it go before
        // the next pane opens.
        click(window, 2);
        settle(10);
    }
}

// The EPS preview's size and colour come from the resize and format dialogs in their settings
// mode; what they give shows in the pane and is stored on OK.
TEST_F(OptionsPaneTest, EpsPreviewSizeAndColourComeFromTheSettingsDialogs)
{
    os_hwnd window = open_options(0xFF6);
    ASSERT_NE(window, nullptr);
    // Gadget 10 opens the resize dialog in its settings mode. The width and height typed into
    // gadgets 4 and 7 come back to the pane when the dialog's OK is clicked, and the pane shows
    // them in gadget 12.
    click(window, 10);
    os_hwnd resize = resize_dialog_window();
    ASSERT_NE(resize, nullptr);
    ASSERT_EQ(tk_set_gadget_text(resize, 4, "25"), nullptr);
    ASSERT_EQ(tk_set_gadget_text(resize, 7, "30"), nullptr);
    click(resize, 1);
    EXPECT_EQ(resize_dialog_window(), nullptr);
    EXPECT_EQ(text_of(window, 12), "25 x 30 %");
    // Gadget 15 opens the format dialog. Its OK, with nothing changed, hands back a depth of 1,
    // which the pane shows in gadget 14.
    click(window, 15);
    os_hwnd format = format_dialog_window();
    ASSERT_NE(format, nullptr);
    click(format, 1);
    EXPECT_EQ(format_dialog_window(), nullptr);
    EXPECT_EQ(text_of(window, 14), "1bpp - None") << "the dialog shows 1 bit for a depth left unset";
    // The choices from both dialogs stay in the pane until its own OK; the global still holds the
    // default width 10.
    EXPECT_EQ(eps_settings.size.new_width, 10) << "nothing is stored before OK";
    click(window, 1);
    EXPECT_EQ(eps_settings.size.new_width, 25);
    EXPECT_EQ(eps_settings.size.new_height, 30);
    EXPECT_EQ(eps_settings.colour.depth, 1);
    // The new width reaches config.txt as well as the global.
    EXPECT_NE(config().find("EPS Width 25"), std::string::npos) << config();
}


}  // namespace
}  // namespace qx_test
