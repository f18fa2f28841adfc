// Running programs with posix_spawn.
#include "platform/os_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "platform/os_error.h"

// The child gets the parent's environment through this.
extern char** environ;

int os_run_program(const char* const* argv)
{
    if (!argv || !argv[0]) {
        os_set_last_error(EINVAL);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's output and error streams go to /dev/null; its input is inherited.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child;
    // posix_spawnp returns an error number rather than setting errno, so that number becomes the
    // last error.
    int code = posix_spawnp(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (code != 0) {
        os_set_last_error(code);
        return -1;
    }
    int status = 0;
    // A wait cut short by a signal is retried.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            os_set_last_error_from_errno();
            return -1;
        }
    }
    // A child ended by a signal counts as a failure, reported as ECHILD.
    if (!WIFEXITED(status)) {
        os_set_last_error(ECHILD);
        return -1;
    }
    return WEXITSTATUS(status);
}

bool os_open_address(const char* address)
{
    const char* argv[] = {"xdg-open", address, nullptr};
    if (!address) {
        os_set_last_error(EINVAL);
        return false;
    }
    pid_t child;
    int code = posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ);
    if (code != 0) {
        os_set_last_error(code);
        return false;
    }
    // The browser may stay in the foreground for as long as it runs: reap it on the side.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
