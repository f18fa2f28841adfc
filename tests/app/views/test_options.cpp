// The Sprite and BMP options dialogs with their Associate group, the About box and the "About this
// image" window, driven through their gadgets as a user would.
#include <cstring>
#include <string>

#include "app/core/appmsg.h"
#include "app/formats/assoc.h"
#include "app/formats/bmp.h"
#include "app/formats/format.h"
#include "app/formats/sprite.h"
#include "app/views/about.h"
#include "app/views/frame_info.h"
#include "app/views/options.h"
#include "platform/os_simulate.h"
#include "platform/os_url.h"
#include "tests/app/views/view_fixture.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/keys.h"
#include "toolkit/files/reg_paths.h"

namespace qx_test {
namespace {

class OptionsTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // Confirming a dialog writes the configuration file of the installation.
        install_dir_ = temp_dir();
        ASSERT_EQ(tk_reg_write_path("HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix\\", install_dir_.c_str()), nullptr);
        sprite_settings = SPRITE_DEFAULTS;
        bmp_settings = BMP_DEFAULTS;
        // Earlier tests in this process may have associated extensions; start with none.
        for (int32_t type : {0xFF9, 0x69C}) forget_associations(format(type));
        ASSERT_EQ(tk_broadcast(APPMSG_CHOICES_LOADED, nullptr, 0), nullptr);  // the formats re-read them
    }
    void TearDown() override
    {
        if (os_hwnd window = options_window()) os_post_message(window, WM_CLOSE, 0, 0);
        drain_queue();
        sprite_settings = SPRITE_DEFAULTS;
        bmp_settings = BMP_DEFAULTS;
        ViewTest::TearDown();
    }

    static const FileFormat* format(int32_t type)
    {
        const FileFormat* found = find_format(type);
        EXPECT_NE(found, nullptr) << type;
        return found;
    }
    // Opens TYPE's options dialog as the Choices window's button does.
    static os_hwnd open_options(int32_t type)
    {
        const FileFormat* found = format(type);
        if (!found || !found->open_options) return nullptr;
        EXPECT_EQ(found->open_options(nullptr), nullptr);
        drain_queue();
        return options_window();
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
    // What an abx gadget shows (its s text), such as the Associate field.
    static std::string abx_text(os_hwnd window, int32_t gadget = OPTIONS_ASSOC_FIELD)
    {
        tk_icon_state state{};
        EXPECT_EQ(tk_get_icon_state(window, gadget, &state), nullptr);
        return state.text;
    }
    // Pops up the Associate menu and chooses its item N.
    static void toggle_extension(os_hwnd window, int32_t n)
    {
        click(window, OPTIONS_ASSOC_MENU);
        const tk_menu_entry* entry = tk_menu_find(OPTIONS_ASSOC_MENU_KEY);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(os_menu_is_open(entry->menu));
        ASSERT_TRUE(os_menu_choose(entry->menu, static_cast<uint32_t>(OPTIONS_ASSOC_FIRST_COMMAND + n)));
        drain_queue();
    }
    static void forget_associations(const FileFormat* found)
    {
        if (!found) return;
        for (const char* extension = found->extensions; *extension; extension += std::strlen(extension) + 1) {
            char key[64];
            std::snprintf(key, sizeof key, "HKEY_CLASSES_ROOT\\.%s\\", extension);
            ASSERT_EQ(tk_reg_write_path(key, ""), nullptr) << key;
        }
    }
    static std::string registry_value(const char* extension)
    {
        char key[64], value[64] = "";
        std::snprintf(key, sizeof key, "HKEY_CLASSES_ROOT\\.%s\\", extension);
        size_t size = sizeof value;
        if (!tk_reg_read_path(key, value, &size)) return "";
        return value;
    }
    std::string install_dir_;
};

TEST_F(OptionsTest, AssociatedExtensionsAreListedInTheirOrder)
{
    const FileFormat* sprite = format(0xFF9);
    char text[64];
    struct Case {
        int32_t mask;
        const char* shown;
    } cases[] = {{0, ""}, {1, "spr"}, {2, "ff9"}, {3, "spr, ff9"}, {~0, "spr, ff9"}};
    for (const Case& c : cases) {
        options_assoc_text(sprite, c.mask, text, sizeof text);
        EXPECT_STREQ(text, c.shown) << c.mask;
    }
    // A short buffer is cut, never overrun.
    options_assoc_text(sprite, 3, text, 5);
    EXPECT_STREQ(text, "spr,");
}

TEST_F(OptionsTest, TheSpriteDialogShowsTheSettingsAndOkKeepsTheChanges)
{
    sprite_settings.square_modes[3] = 21;
    sprite_settings.new_format = 1;
    os_hwnd window = open_options(0xFF9);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(text_of(window, 6), "25");
    EXPECT_EQ(text_of(window, 13), "21");
    EXPECT_EQ(text_of(window, 17), "15");
    bool on = false;
    ASSERT_EQ(tk_gadget_checked(window, 19, &on), nullptr);
    EXPECT_TRUE(on);
    EXPECT_EQ(abx_text(window), "");

    ASSERT_EQ(tk_set_gadget_text(window, 14, "1"), nullptr);
    ASSERT_EQ(tk_set_gadget_check(window, 18, true), nullptr);
    toggle_extension(window, 1);
    EXPECT_EQ(abx_text(window), "ff9");
    toggle_extension(window, 0);
    EXPECT_EQ(abx_text(window), "spr, ff9");
    toggle_extension(window, 1);
    EXPECT_EQ(abx_text(window), "spr");
    EXPECT_EQ(format(0xFF9)->associations(1), 0) << "the working copy only, until OK";

    click(window, 1);
    EXPECT_EQ(options_window(), nullptr);
    EXPECT_EQ(sprite_settings.rect_modes[0], 1);
    EXPECT_EQ(sprite_settings.deep_sprites, 1);
    EXPECT_EQ(sprite_settings.square_modes[3], 21);
    EXPECT_EQ(format(0xFF9)->associations(1), 1);
    EXPECT_EQ(registry_value("spr"), "Quorix.ff9");
    EXPECT_EQ(registry_value("ff9"), "");
    EXPECT_EQ(assoc_read(format(0xFF9)), 1);
    const std::string config = read_file(install_dir_ + "/config.txt");
    EXPECT_NE(config.find("Rc1bpp"), std::string::npos) << config;
}

TEST_F(OptionsTest, CancelAndEscapeDropTheChanges)
{
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        os_hwnd window = open_options(0x69C);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(text_of(window, 5), "90");
        EXPECT_EQ(text_of(window, 7), "45");
        ASSERT_EQ(tk_set_gadget_text(window, 5, "300"), nullptr);
        ASSERT_EQ(tk_set_gadget_check(window, 3, true), nullptr);
        toggle_extension(window, 0);
        EXPECT_EQ(abx_text(window), "bmp");
        if (escape) {
            int32_t key = 27;
            tk_raise_key(window, &key);
            drain_queue();
        } else {
            click(window, 2);
        }
        EXPECT_EQ(options_window(), nullptr);
        EXPECT_EQ(bmp_settings.default_x_res, 90);
        EXPECT_EQ(bmp_settings.os2, 0);
        EXPECT_EQ(format(0x69C)->associations(1), 0);
        EXPECT_EQ(registry_value("bmp"), "");
    }
}

TEST_F(OptionsTest, ABadValueIsReportedAndChangesNothing)
{
    struct Case {
        int32_t type;
        int32_t gadget;
        const char* text;
    } cases[] = {{0x69C, 5, "0"}, {0x69C, 7, "abc"}, {0x69C, 5, "100001"}, {0xFF9, 6, "-1"}, {0xFF9, 17, "128"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        os_hwnd window = open_options(c.type);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(tk_set_gadget_check(window, c.type == 0x69C ? 3 : 18, true), nullptr);
        ASSERT_EQ(tk_set_gadget_text(window, c.gadget, c.text), nullptr);
        MessageBoxRecorder boxes;
        click(window, 1);
        EXPECT_EQ(boxes.boxes().size(), 1u) << "the error is shown";
        EXPECT_EQ(options_window(), window) << "the dialog stays for a correction";
        EXPECT_EQ(bmp_settings.os2, 0);
        EXPECT_EQ(bmp_settings.default_x_res, 90);
        EXPECT_EQ(sprite_settings.deep_sprites, 0);
        EXPECT_EQ(sprite_settings.square_modes[0], 25);
        click(window, 2);
        EXPECT_EQ(options_window(), nullptr);
    }
}

TEST_F(OptionsTest, OpeningAgainStartsAfreshFromTheSettings)
{
    os_hwnd first = open_options(0xFF9);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(tk_set_gadget_text(first, 6, "99"), nullptr);
    os_hwnd second = open_options(0x69C);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(os_is_window(first)) << "one options dialog at a time";
    click(second, 2);
    os_hwnd third = open_options(0xFF9);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(text_of(third, 6), "25");
}

// --- the About box -----------------------------------------------------------------------------

std::vector<std::string>& opened_urls()
{
    static std::vector<std::string> urls;
    return urls;
}

TEST_F(OptionsTest, TheAboutBoxShowsTheProgramAndOpensItsLinks)
{
    ASSERT_TRUE(about_box_available());
    opened_urls().clear();
    os_open_url_hook previous = os_set_open_url_hook([](const char* url) {
        opened_urls().push_back(url);
        return true;
    });
    ASSERT_EQ(about_box_open(), nullptr);
    os_hwnd window = about_box_window();
    ASSERT_NE(window, nullptr);
    char title[64] = "";
    os_get_window_text(window, title, sizeof title);
    EXPECT_STREQ(title, "About Quorix");
    const std::string version = abx_text(window, 1013);
    EXPECT_EQ(version.rfind("0.10 ", 0), 0u) << version;
    EXPECT_EQ(text_of(window, 1015), "Copyright (C) 2026 Tarnwick. All rights reserved.");

    ASSERT_EQ(about_box_open(), nullptr);
    EXPECT_EQ(about_box_window(), window) << "brought to the front, not opened twice";

    for (int32_t link : {1016, 1017, 1018}) click(window, link);
    EXPECT_EQ(opened_urls(), (std::vector<std::string>{"https://quorix.tarnwick.example/",
                                                        "mailto:support@tarnwick.example",
                                                        "https://www.tarnwick.example/"}));
    int32_t key = 27;
    tk_raise_key(window, &key);
    drain_queue();
    EXPECT_EQ(about_box_window(), nullptr);
    os_set_open_url_hook(previous);
}

TEST(OpenUrl, OnlyWebAndMailAddressesAreHandedOn)
{
    for (const char* url : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", ""})
        EXPECT_FALSE(os_open_url(url)) << url;
}

// --- About this image ----------------------------------------------------------------------------

TEST_F(OptionsTest, TheImageInfoWindowShowsTheLinesAndFitsThem)
{
    ASSERT_TRUE(frame_info_available());
    Document* doc = document_with(picture(8, 8, 8, 90, [](int32_t, int32_t) { return 0u; }));
    Frame* frame = &doc->frames[0];
    ASSERT_EQ(frame_set_info(frame, "Sprite file\n8 x 8 pixels, 8 bpp\nPalette of 256 colours"), nullptr);
    ASSERT_NE(open_view(doc), nullptr);
    ASSERT_EQ(frame_show_info(), nullptr);
    drain_queue();
    os_hwnd window = frame->info_window;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(text_of(window, 100), "Sprite file");
    EXPECT_EQ(text_of(window, 102), "Palette of 256 colours");
    EXPECT_EQ(text_of(window, 103), "");
    os_rect short_client;
    os_get_client_rect(window, &short_client);

    ASSERT_EQ(frame_set_info(frame, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10"), nullptr);
    frame_info_refresh(frame);
    drain_queue();
    EXPECT_EQ(text_of(window, 109), "10");
    os_rect long_client;
    os_get_client_rect(window, &long_client);
    EXPECT_GT(long_client.bottom - long_client.top, short_client.bottom - short_client.top + 40);

    int32_t key = 13;
    tk_raise_key(window, &key);
    drain_queue();
    EXPECT_EQ(frame->info_window, nullptr);
    EXPECT_FALSE(os_is_window(window));
}

}  // namespace
}  // namespace qx_test
