// Directories: creation, removal and searches by name pattern, on POSIX.
//
// Every call returns false on failure and leaves the reason (an errno value, or
// OS_ERROR_NO_MORE_FILES at the end of a search) as the platform's last error.
#pragma once
#include <cstddef>

#include "platform/os_file.h"

// Creates one directory (its parent must exist).
bool os_dir_create(const char* path);
// Removes an empty directory, or a symbolic link that points at a directory (the link only).
bool os_dir_remove(const char* path);

// One entry found by a search: its leaf name and what stat tells about it.
struct os_find_data {
    char name[256];
    os_file_info info;
};

// An open search; closed with os_find_close.
struct os_find_state;
using os_find = os_find_state*;

// Starts a search. PATTERN_PATH is a folder, "/", and a leaf pattern in which "*" stands for any
// run of characters and "?" for any one (compared without regard to case; "*.*" matches every
// name). A leaf without wildcards names one object, found when it exists. The folder's own "."
// and ".." entries are reported as the folder lists them. A pattern (or name) that matches nothing
// in an existing folder fails with OS_ERROR_NO_MORE_FILES; a missing folder with its errno.
bool os_find_first(const char* pattern_path, os_find* out_search, os_find_data* out_data);
// The next matching entry; OS_ERROR_NO_MORE_FILES at the end.
bool os_find_next(os_find search, os_find_data* out_data);
// Ends the search (null does nothing).
bool os_find_close(os_find search);

// Whether NAME matches the leaf PATTERN by the rules of os_find_first.
bool os_name_matches(const char* pattern, const char* name);
