// Help on dialog gadgets from the manual: the page reader, every shipped text naming a gadget that
// its dialog has, and help mode on open dialogs showing the manual's line.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/process/format.h"
#include "app/process/resize.h"
#include "app/views/help_texts.h"
#include "platform/os_popup.h"
#include "tests/app/views/view_fixture.h"
#include "tests/support/qx_test.h"
#include "toolkit/dialogs/dlgtemplate.h"
#include "toolkit/files/reg_paths.h"
#include "toolkit/windows/help.h"

namespace qx_test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so its bytes come back untranslated; a file that cannot be
// opened gives an empty string.
std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HelpTexts, PagesGiveTheTextsOfTheirGadgets)
{
    // Each case pairs a page fragment with the map the parser must return: the key -1 stands for
    // data-help="window", tags are dropped, entities decoded, and runs of whitespace, line breaks
    // included, become one space.
    const struct {
        const char* html;
        std::map<int32_t, std::string> texts;
    } cases[] = {
        {R"(<dd data-help="4">The new
             width.</dd>)", {{4, "The new width."}}},
        {R"(<p data-help="window">Turns <b>the</b> frame &amp; its mask &lt;all&gt;.</p><dd data-help="12">Up.</dd>)",
         {{-1, "Turns the frame & its mask <all>."}, {12, "Up."}}},
        {R"(<div data-help="3">Outer <div>inner</div> tail</div>)", {{3, "Outer inner tail"}}},
        {R"(<dd data-help="7 8  9">A weight.</dd>)", {{7, "A weight."}, {8, "A weight."}, {9, "A weight."}}},
        // Keys that are not gadget numbers, empty texts and an unfinished tag are passed over.
        {R"(<dd data-help="x1">No.</dd><dd data-help="-2">No.</dd><dd data-help="5 x">No.</dd><dd data-help="7"></dd><dd data-help="9">Yes</dd><dd data-help="8)",
         {{9, "Yes"}}},
        {"", {}},
    };
    // Streaming the fragment after the check names the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(help_texts_parse(c.html), c.texts) << c.html;
}

// A stale page (a gadget renumbered or gone, a dialog renamed) would give help for the wrong thing
// or none: every text must name a gadget that its dialog's template has.
TEST(HelpTexts, EveryManualTextNamesAGadgetOfItsDialog)
{
    const fs::path manual = fs::path(QX_SOURCE_DIR) / "resources/data/Manual";
    const fs::path templates = fs::path(QX_SOURCE_DIR) / "resources/embed/DIALOG";
    // Keys are lower-cased file names, so a lower-case page name finds its template whatever the
    // case of the file on disk.
    std::map<std::string, fs::path> by_name;
    for (const auto& entry : fs::directory_iterator(templates)) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        by_name[name] = entry.path();
    }
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(manual)) {
        const std::string leaf = entry.path().filename().string();
        // rfind with position 0 is a prefix test; only pages named dialog-*.html are checked, and
        // other manual pages are skipped.
        if (leaf.rfind("dialog-", 0) != 0 || entry.path().extension() != ".html") continue;
        ++pages;
        // Strips the 7-character "dialog-" and the 5-character ".html": "dialog-resize.html" (18
        // characters) gives substr(7, 6), "resize".
        const std::string name = leaf.substr(7, leaf.size() - 7 - 5);
        ASSERT_TRUE(by_name.count(name)) << leaf << " names no dialog";
        const std::string text = read_text(by_name[name]);
        tk_dialog_template dialog;
        // The page's gadget numbers are checked against the items of the parsed template, not
        // against a running dialog.
        ASSERT_EQ(tk_dialog_template_parse(name.c_str(), text.data(), text.size(), &dialog), nullptr) << name;
        const auto texts = help_texts_parse(read_text(entry.path()));
        // A page must also have a line for the dialog as a whole, the entry stored under -1.
        EXPECT_TRUE(texts.count(-1)) << leaf << " says nothing about the dialog as a whole";
        for (const auto& [gadget, line] : texts) {
            if (gadget == -1) continue;
            bool found = false;
            for (const tk_dialog_item& item : dialog.items) found = found || item.id == gadget;
            EXPECT_TRUE(found) << leaf << ": gadget " << gadget << " (\"" << line << "\") is not in the dialog";
        }
    }
    // Keeps the test from passing with nothing checked when the manual directory holds no dialog
    // pages.
    EXPECT_GT(pages, 10);
}

// The value read to find the data directory that holds the manual; SetUp and the help-mode test
// write it to choose where help texts come from.
const char* const app_path_key = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quorix.exe\\Path";

class HelpModeTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        const std::string data = std::string(QX_SOURCE_DIR) + "/resources/data";
        // Points the lookup at the source tree's data, so help mode reads the shipped Manual
        // pages.
        ASSERT_EQ(tk_reg_write_path(app_path_key, data.c_str()), nullptr);
        ASSERT_EQ(resize_init(), nullptr);
    }
    void TearDown() override
    {
        resize_dialog_close();
        format_dialog_close();
        drain_queue();
        ViewTest::TearDown();
    }
    // What help on GADGET of WINDOW shows.
    static std::string help_on(os_hwnd window, int32_t gadget)
    {
        // An empty popup first resets what os_text_popup_shown reports, so a gadget without help
        // yields "" rather than the previous line; a null result also becomes "".
        os_show_text_popup(0, 0, "", "", 0);
        tk_help_raise(window, gadget);
        return os_text_popup_shown() ? os_text_popup_shown() : "";
    }
};

TEST_F(HelpModeTest, DialogsWithoutHelpOfTheirOwnShowTheManualsLine)
{
    View* view = open_view(document_with(picture(40, 30, 24, 90, [](int32_t, int32_t) { return 0x336699u; })));
    // The expected lines are parsed from the same pages, so editing the manual's wording does not
    // break this test.
    const auto resize = help_texts_parse(read_text(std::string(QX_SOURCE_DIR) + "/resources/data/Manual/dialog-resize.html"));
    const auto format = help_texts_parse(read_text(std::string(QX_SOURCE_DIR) + "/resources/data/Manual/dialog-format.html"));

    ASSERT_EQ(open_resize_dialog(view, nullptr), nullptr);
    EXPECT_EQ(help_on(resize_dialog_window(), 20), resize.at(20));
    EXPECT_EQ(help_on(resize_dialog_window(), -1), resize.at(-1));
    // 999 is a gadget number that the resize page has no entry for.
    EXPECT_EQ(help_on(resize_dialog_window(), 999), "") << "a gadget the page does not describe shows nothing";

    ASSERT_EQ(open_format_dialog(view, nullptr), nullptr);
    EXPECT_EQ(help_on(format_dialog_window(), 13), format.at(13));

    // Without the manual nothing shows, and nothing fails.
    format_dialog_close();
    // The temporary directory holds no Manual, and help_texts_init re-reads from there before the
    // dialog opens again, so help finds no text and gives an empty line.
    ASSERT_EQ(tk_reg_write_path(app_path_key, temp_dir().c_str()), nullptr);
    help_texts_init();
    ASSERT_EQ(open_format_dialog(view, nullptr), nullptr);
    EXPECT_EQ(help_on(format_dialog_window(), 13), "");
}

}  // namespace
}  // namespace qx_test
