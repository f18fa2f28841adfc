// The uninstaller's own templates made into windows, and the words of its last page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os_app.h"
#include "platform/os_font.h"
#include "platform/os_window.h"
#include "uninstall/messages.h"
#include "uninstall/pages.h"
#include "uninstall/templates.h"

namespace {

// Window creation in these tests needs the application started.
class PagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os_app_start(0, nullptr));
        os_window_class existing;
        if (!os_get_class_info("UnInstall", &existing)) {
            static const os_window_class window_class{"Uninstall", 0, os_def_window_proc, 30, nullptr, 0, 0};
            ASSERT_TRUE(os_register_class(&window_class));
        }
    }
};

TEST_F(PagesTest, EachPageFillsTheMainWindowWithItsControlsInside)
{
    un_template main_layout;
    ASSERT_EQ(un_template_load("Uninstall", &main_layout), "");
    EXPECT_EQ(main_layout.title, "Uninstall");
    // The main window has no parent; each page is made inside it.
    os_hwnd main = un_template_make(main_layout, nullptr);
    ASSERT_NE(main, nullptr);
    os_rect main_client;
    os_get_client_rect(main, &main_client);

    struct Page {
        const char* name;
        std::vector<int> ids;
    } pages[] = {
        {"Prompt1", {1011, 1012, 1013, 1021, 1, 2}},
        {"Prompt2", {1014, 1015, 1016, 1017, 1, 2}},
        {"Prompt3", {1018, 1019, 1020, 1022, 1}},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        un_template layout;
        ASSERT_EQ(un_template_load(page.name, &layout), "");
        os_hwnd window = un_template_make(layout, main);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(os_get_parent(window), main);
        os_rect client;
        os_get_client_rect(window, &client);
        EXPECT_EQ(client.right, main_client.right);
        EXPECT_EQ(client.bottom, main_client.bottom);
        // The template has exactly the listed controls, so the loop checks every one.
        EXPECT_EQ(layout.items.size(), page.ids.size());
        for (int id : page.ids) {
            os_hwnd control = os_get_dlg_item(window, id);
            ASSERT_NE(control, nullptr) << id;
            os_rect outer;
            os_get_window_rect(control, &outer);
            // The control's top-left corner in page client coordinates, for checking it lies
            // inside the page.
            os_point corner{outer.left, outer.top};
            os_screen_to_client(window, &corner);
            EXPECT_GE(corner.x, 0) << id;
            EXPECT_GE(corner.y, 0) << id;
            EXPECT_LE(corner.x + outer.right - outer.left, client.right) << id;
            EXPECT_LE(corner.y + outer.bottom - outer.top, client.bottom) << id;
            char text[256];
            os_get_window_text(control, text, sizeof text);
            std::string label;
            // Ampersands are left out of the label before it is measured.
            for (const char* c = text; *c; ++c)
                if (*c != '&') label += *c;
            // Controls without text have no width to check.
            if (label.empty()) continue;
            // Buttons keep a margin round their label; a check box has its box before it.
            int32_t room = id == 1021 ? 22 : 8;
            // For example, a label 40 pixels wide needs a control at least 48 wide, or 62 for
            // control 1021.
            EXPECT_LE(os_text_width(os_font_default(), label.c_str(), static_cast<int32_t>(label.size())) + room,
                      outer.right - outer.left)
                << label;
        }
        os_destroy_window(window);
    }
    os_destroy_window(main);
}

TEST(LastPage, SaysCompleteOnlyWhenNothingFailed)
{
    un_report done;
    un_report_add(&done, UN_REMOVED, "/a");
    un_report_add(&done, UN_KEPT, "/b", "you added it");
    // A copy, so "done" keeps only the removed and kept outcomes.
    un_report failed = done;
    un_report_add(&failed, UN_NOT_REMOVED, "/c", "it is read-only");
    un_report_add(&failed, UN_REFUSED, "/d", "it is a symbolic link");
    un_report unusable;
    // A log problem alone makes the last page say nothing was removed.
    unusable.log_problem = un_msg("LOGNONE", {"/x/install.log"});

    std::string texts[3];
    un_last_page_texts(done, texts);
    // The first text is empty when nothing failed.
    EXPECT_EQ(texts[0], "");
    EXPECT_EQ(texts[1], "The removal of Quorix is now complete.");
    EXPECT_EQ(texts[2], "Click on OK to finish this program");

    un_last_page_texts(failed, texts);
    // The count is the not-removed outcome plus the refused one.
    EXPECT_EQ(texts[0], "Not removed or refused: 2. These come first in the list below.");
    EXPECT_EQ(texts[1], "The removal of Quorix is not complete.");
    // Failures are listed first in the order added, then the other outcomes.
    std::vector<std::string> lines = un_report_lines(failed);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Not removed: /c (it is read-only)");
    EXPECT_EQ(lines[1], "Refused: /d (it is a symbolic link)");
    EXPECT_EQ(lines[2], "Removed /a");
    EXPECT_EQ(lines[3], "Kept /b (you added it)");

    // The second argument is taken as home: "/c" equals it and is shown as "~".
    lines = un_report_lines(failed, "/c");
    EXPECT_EQ(lines[0], "Not removed: ~ (it is read-only)");
    EXPECT_EQ(un_short_path("/home/ann/.local/x", "/home/ann"), "~/.local/x");
    // A home prefix counts only at a folder boundary, so "/home/anna" is not under "/home/ann".
    EXPECT_EQ(un_short_path("/home/anna/x", "/home/ann"), "/home/anna/x");

    un_last_page_texts(unusable, texts);
    EXPECT_EQ(texts[0], "The install log /x/install.log does not exist.");
    EXPECT_EQ(texts[1], "Nothing was removed.");
}

TEST(Messages, ArgumentsAreInsertedAsTheyAre)
{
    // A "%s" in an argument is inserted as it is, not expanded.
    EXPECT_EQ(un_msg("KEPT", {"/a %s b", "why"}), "Kept /a %s b (why)");
    // A missing argument is inserted as empty text.
    EXPECT_EQ(un_msg("KEPT", {"/a"}), "Kept /a ()");
    // An unknown token comes back as the message itself.
    EXPECT_EQ(un_msg("NO_SUCH_TOKEN"), "NO_SUCH_TOKEN");
    // Newline and tab are each shown as "?".
    EXPECT_EQ(un_printable("a\nb\tc"), "a?b?c");
}

}  // namespace
