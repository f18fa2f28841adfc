// Environment variables and the XDG base directories.
#include "platform/os_env.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/os_error.h"

const char* os_getenv(const char* name) { return name ? std::getenv(name) : nullptr; }

bool os_user_dir(os_user_dir_kind kind, const char* leaf, char* out, size_t size)
{
    static const struct {
        const char* variable;
        const char* fallback;  // below $HOME
    } kinds[] = {
        {"XDG_CONFIG_HOME", ".config"},
        {"XDG_DATA_HOME", ".local/share"},
        {"XDG_CACHE_HOME", ".cache"},
    };
    // OUT is emptied first, so on failure it holds an empty string whenever SIZE is not 0.
    if (size) out[0] = '\0';
    // KIND indexes the table directly, so it must be one of the three enum values.
    const char* base = std::getenv(kinds[kind].variable);
    int written;
    // The XDG rules ignore a relative base folder.
    if (base && base[0] == '/') {
        // With XDG_CONFIG_HOME set to /cfg, leaf "app" gives "/cfg/app" and a null leaf gives
        // "/cfg".
        written = std::snprintf(out, size, "%s%s%s", base, leaf ? "/" : "", leaf ? leaf : "");
    } else {
        const char* home = std::getenv("HOME");
        // An empty HOME counts as unset.
        if (!home || !*home) {
            os_set_last_error(ENOENT);
            return false;
        }
        written = std::snprintf(out, size, "%s/%s%s%s", home, kinds[kind].fallback, leaf ? "/" : "", leaf ? leaf : "");
    }
    // snprintf returns the length it wanted to write. With SIZE 10, a 9-character result fits,
    // while a 10-character one leaves no room for the terminator and fails.
    if (written < 0 || static_cast<size_t>(written) >= size) {
        if (size) out[0] = '\0';
        os_set_last_error(ENAMETOOLONG);
        return false;
    }
    return true;
}

bool os_executable_path(char* out, size_t size)
{
    if (size == 0) return false;
    // readlink writes no terminator, so it reads at most size - 1 bytes to leave room for one.
    ssize_t length = readlink("/proc/self/exe", out, size - 1);
    if (length < 0) {
        os_set_last_error_from_errno();
        out[0] = '\0';
        return false;
    }
    // A result that fills all size - 1 bytes may have been cut short, so it is treated as too
    // long: with SIZE 8, a 7-byte path fails as well.
    if (static_cast<size_t>(length) >= size - 1) {
        out[0] = '\0';
        os_set_last_error(ENAMETOOLONG);
        return false;
    }
    out[length] = '\0';
    return true;
}
