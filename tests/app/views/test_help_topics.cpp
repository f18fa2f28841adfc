// Help > Help Topics: the manual's address, and a manual that is not installed.
#include <gtest/gtest.h>

#include <string>

#include "app/views/help_topics.h"
#include "tests/support/qx_test.h"
#include "toolkit/base/messages.h"
#include "toolkit/files/reg_paths.h"

namespace qx_test {
namespace {

// The test writes its temporary directory under this key, so that Help Topics looks for the manual
// in a folder the test controls.
const char* const app_path_key = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quorix.exe\\Path";

TEST(HelpTopics, AddressesEscapeEverythingThatCouldChangeTheirMeaning)
{
    const struct {
        const char* path;
        const char* address;
    } cases[] = {
        {"/home/ann/.local/share/quorix/Manual/index.html", "file:///home/ann/.local/share/quorix/Manual/index.html"},
        {"/home/my docs/a#b?c%d.html", "file:///home/my%20docs/a%23b%3Fc%25d.html"},
        {"/srv/it's;$(x)&y", "file:///srv/it%27s%3B%24%28x%29%26y"},
        {"/home/zo\xc3\xab/m.html", "file:///home/zo%C3%AB/m.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(help_file_address(c.path), c.address) << c.path;
}

TEST(HelpTopics, AManualThatIsNotInstalledIsReportedWithThePathLookedFor)
{
    // The message file is loaded so that the error's text carries its wording and can be matched
    // below.
    ASSERT_EQ(tk_msg_load(nullptr, "Messages.txt", nullptr), nullptr);
    const std::string dir = temp_dir();
    ASSERT_EQ(tk_reg_write_path(app_path_key, dir.c_str()), nullptr);
    // The directory is new and empty, so Manual/index.html is missing and opening must fail with
    // an error.
    tk_err err = help_topics_open();
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find(dir + "/Manual/index.html"), std::string::npos) << err->text;
    EXPECT_NE(std::string(err->text).find("manual is not installed"), std::string::npos) << err->text;
}

}  // namespace
}  // namespace qx_test
