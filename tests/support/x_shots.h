// Pictures of the program's windows on a real X screen, taken by ImageMagick's import, for the
// end-to-end scripts that set QX_E2E_SHOTS_DIR (tests using them skip without it).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include "platform/os_window.h"
#include "toolkit/events/callafter.h"
#include "toolkit/windows/poll.h"

extern char** environ;

namespace qx_test {

// The folder the pictures go to, or "" when none was asked for.
inline std::string shots_dir()
{
    const char* dir = std::getenv("QX_E2E_SHOTS_DIR");
    return dir && *dir ? dir : "";
}

// Lets the window system show everything for CS centiseconds.
inline void settle(int32_t cs)
{
    static bool done;
    done = false;
    tk_call_after([](void*) -> tk_err { done = true; return nullptr; }, nullptr, cs);
    while (!done) tk_poll();
}

// Saves the screen area OUTER as NAME.png in the shots folder.
inline void snap(const os_rect& outer, const std::string& name)
{
    std::string crop = std::to_string(outer.right - outer.left) + "x" + std::to_string(outer.bottom - outer.top) +
                       "+" + std::to_string(outer.left) + "+" + std::to_string(outer.top);
    std::string path = shots_dir() + "/" + name + ".png";
    const char* argv[] = {"import", "-window", "root", "-crop", crop.c_str(), "+repage", path.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "import", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
}

// Saves the screen area of WINDOW's frame as NAME.png.
inline void snap(os_hwnd window, const std::string& name)
{
    os_rect outer;
    ASSERT_TRUE(os_get_window_rect(window, &outer));
    snap(outer, name);
}

}  // namespace qx_test
