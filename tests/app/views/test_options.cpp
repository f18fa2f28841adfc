// The Associate group's list of extensions, the About box and the "About this image" window,
// driven through their gadgets as a user would (the options panes themselves: test_choices.cpp).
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

// Adds small helpers to ViewTest for finding formats and working dialog gadgets as a user would.
class OptionsTest : public ViewTest {
protected:
    // A type with no format records a test failure but still returns null, so the caller decides
    // whether to go on.
    static const FileFormat* format(int32_t type)
    {
        const FileFormat* found = find_format(type);
        EXPECT_NE(found, nullptr) << type;
        return found;
    }
    // The click lands a few pixels inside the gadget's corner. The queue is then drained so that
    // the click's handlers have run before the test looks at anything. The ASSERT only returns
    // from this helper, not from the test.
    static void click(os_hwnd window, int32_t gadget)
    {
        os_hwnd button = os_get_dlg_item(window, gadget);
        ASSERT_NE(button, nullptr) << gadget;
        os_simulate_click(button, 4, 4);
        drain_queue();
    }
    static std::string text_of(os_hwnd window, int32_t gadget)
    {
        // The buffer starts empty, so a read that writes nothing gives an empty string.
        char text[256] = "";
        tk_gadget_text_into(window, gadget, text, sizeof text);
        return text;
    }
    // What an abx gadget shows (its s text).
    static std::string abx_text(os_hwnd window, int32_t gadget)
    {
        // A failed query is recorded as a failure, and the value-initialised state's text is
        // returned anyway.
        tk_icon_state state{};
        EXPECT_EQ(tk_get_icon_state(window, gadget, &state), nullptr);
        return state.text;
    }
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
    // With 5 bytes, "spr, ff9" is cut to the four characters "spr," plus the terminator.
    EXPECT_STREQ(text, "spr,");
}

// --- the About box -----------------------------------------------------------------------------

std::vector<std::string>& opened_urls()
{
    // The list is a function-local static because the hook below is a captureless lambda and can
    // reach no other state.
    static std::vector<std::string> urls;
    return urls;
}

TEST_F(OptionsTest, TheAboutBoxShowsTheProgramAndOpensItsLinks)
{
    ASSERT_TRUE(about_box_available());
    opened_urls().clear();
    // The hook stands in for really opening a URL: it records each URL and reports success. The
    // previous hook is kept so it can be put back at the end.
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

    // Opening the box again while it is open must reuse the same window.
    ASSERT_EQ(about_box_open(), nullptr);
    EXPECT_EQ(about_box_window(), window) << "brought to the front, not opened twice";

    // The three link gadgets are clicked in this order, so the URLs must be recorded in the same
    // order.
    for (int32_t link : {1016, 1017, 1018}) click(window, link);
    EXPECT_EQ(opened_urls(), (std::vector<std::string>{"https://quorix.tarnwick.example/",
                                                        "mailto:support@tarnwick.example",
                                                        "https://www.tarnwick.example/"}));
    // Key 27 (Escape) closes the About box, after which about_box_window reports null.
    int32_t key = 27;
    tk_raise_key(window, &key);
    drain_queue();
    EXPECT_EQ(about_box_window(), nullptr);
    os_set_open_url_hook(previous);
}

TEST(OpenUrl, OnlyWebAndMailAddressesAreHandedOn)
{
    // None of these is a web or mail address, and the empty string is included, so each must be
    // refused.
    for (const char* url : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", ""})
        EXPECT_FALSE(os_open_url(url)) << url;
}

// --- About this image ----------------------------------------------------------------------------

TEST_F(OptionsTest, TheImageInfoWindowShowsTheLinesAndFitsThem)
{
    ASSERT_TRUE(frame_info_available());
    // An 8 by 8 picture in which every pixel is 0.
    Document* doc = document_with(picture(8, 8, 8, 90, [](int32_t, int32_t) { return 0u; }));
    Frame* frame = &doc->frames[0];
    // Each line of the info text fills its own gadget, numbered upward from 100. So 100 holds the
    // first line, 102 the third, and 103 is empty because there is no fourth line.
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

    // Ten lines reach gadget 109. The window must then grow by more than 40 units of client height
    // over the three-line size, so a refresh refits the window as well as refilling its text.
    ASSERT_EQ(frame_set_info(frame, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10"), nullptr);
    frame_info_refresh(frame);
    drain_queue();
    EXPECT_EQ(text_of(window, 109), "10");
    os_rect long_client;
    os_get_client_rect(window, &long_client);
    EXPECT_GT(long_client.bottom - long_client.top, short_client.bottom - short_client.top + 40);

    // Key 13 (Return) closes the window. The frame's info_window is cleared, and the window itself
    // must no longer exist.
    int32_t key = 13;
    tk_raise_key(window, &key);
    drain_queue();
    EXPECT_EQ(frame->info_window, nullptr);
    EXPECT_FALSE(os_is_window(window));
}

}  // namespace
}  // namespace qx_test
