// Test entry: headless by default, with a private registry and data folders, and no message box or
// confirmation ever waiting for a user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/os_msgbox.h"
#include "tests/support/qx_test.h"

// Sanitizer settings that every test run needs, whatever the environment says.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:detect_stack_use_after_return=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// Allocations the window system libraries keep for the life of the process, and those the
// scanner library's backends make and never free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libQt6Widgets\nleak:libdbus\n"
           "leak:libX11\nleak:libxcb\nleak:libEGL\nleak:libGLX\nleak:libsane\n";
}

namespace {
int refuse_box(const char* title, const char* text, unsigned)
{
    // A test that did not expect a box still must not hang waiting for a click.
    std::fprintf(stderr, "[message box] %s: %s\n", title ? title : "", text ? text : "");
    return OS_IDCANCEL;
}
}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const char* tmp_env = std::getenv("QUORIX_TEST_TMP");
    std::filesystem::path base = tmp_env && *tmp_env ? tmp_env : std::filesystem::temp_directory_path() / "quorix-tests";
    std::filesystem::path home = base / ("home-" + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    setenv("QUORIX_TEST_TMP", base.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("QUORIX_REGISTRY", (home / "registry").c_str(), 1);
    // Open requests go to a socket in this folder: never to a copy of the program the user runs.
    std::filesystem::create_directories(home / "run", ec);
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all, ec);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    os_set_message_box_hook(refuse_box);
    qx_test::install_refusing_confirmations();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::filesystem::remove_all(home, ec);
    return result;
}
