// The process environment and the per-user folders it names.
#pragma once
#include <cstddef>

// The value of the environment variable NAME, or null when it is not set.
const char* os_getenv(const char* name);

// The per-user base folders of the desktop (XDG base directories).
enum os_user_dir_kind {
    OS_USER_CONFIG,  // $XDG_CONFIG_HOME, else $HOME/.config
    OS_USER_DATA,    // $XDG_DATA_HOME, else $HOME/.local/share
    OS_USER_CACHE,   // $XDG_CACHE_HOME, else $HOME/.cache
};

// Writes the folder of KIND followed by "/" and LEAF (when LEAF is not null) into OUT. False (last
// error ENOENT) when neither the variable nor HOME is set, ENAMETOOLONG when it does not fit.
bool os_user_dir(os_user_dir_kind kind, const char* leaf, char* out, size_t size);

// The full path of the running program. False when the system cannot tell or it does not fit.
bool os_executable_path(char* out, size_t size);
