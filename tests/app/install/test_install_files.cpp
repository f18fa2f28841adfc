// Writing the user's data files on a first run: whole files, and a temporary file of each writer's
// own, so that two first runs at once cannot write into one another's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/install/install.h"
#include "tests/support/qx_test.h"

namespace qx_test {
namespace {

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(InstallFiles, AWriterNeverTouchesAnotherWritersTemporaryFile)
{
    const std::string dir = temp_dir();
    const std::string path = dir + "/config.txt";
    // What another process running its first run at the same moment is half-way through writing,
    // under the name every writer used to share.
    std::ofstream(path + ".new") << "half of another";
    ASSERT_EQ(install_write_text(path, "Units: 1\n"), nullptr);
    EXPECT_EQ(contents(path), "Units: 1\n");
    EXPECT_EQ(contents(path + ".new"), "half of another");
    ASSERT_EQ(install_write_text(path, "Units: 2\n"), nullptr);
    EXPECT_EQ(contents(path), "Units: 2\n");
    // Nothing of this writer's own is left behind.
    int left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) left += entry.path().filename() != "config.txt";
    EXPECT_EQ(left, 1);
}

}  // namespace
}  // namespace qx_test
