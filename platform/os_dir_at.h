// Folders held open as handles, and the names inside them reached without following symbolic links.
//
// Work below a folder that is known to be sound (opened by its full path) goes one name at a time
// from a handle, so a symbolic link planted in the tree can never lead the work outside it, and
// paths of any length can be reached. Every call returns false on failure and leaves the reason
// (an errno value) as the platform's last error: ELOOP or ENOTDIR where a symbolic link stood in
// the way.
#pragma once
#include <string>
#include <vector>

// An open folder; OS_NO_DIR is never a valid one.
using os_dir_handle = int;
inline constexpr os_dir_handle OS_NO_DIR = -1;

// What a name in a folder is, the name itself not followed when it is a symbolic link.
enum os_entry_kind { OS_ENTRY_FILE, OS_ENTRY_DIRECTORY, OS_ENTRY_LINK, OS_ENTRY_OTHER };
struct os_entry_info {
    os_entry_kind kind;
    bool read_only;  // no write permission for its owner
};

// Opens the folder at the full path PATH. Links among the folders above it are followed; the
// last component must be the folder itself, not a link to one.
bool os_dir_open(const char* path, os_dir_handle* out_dir);
// Opens the folder NAME (one component, no "/") inside DIR, failing when NAME is a link.
bool os_dir_open_at(os_dir_handle dir, const char* name, os_dir_handle* out_dir);
// Closes DIR (OS_NO_DIR is accepted and does nothing).
bool os_dir_close(os_dir_handle dir);

// What NAME inside DIR is.
bool os_dir_stat_at(os_dir_handle dir, const char* name, os_entry_info* out_info);
// Deletes the file NAME inside DIR; a symbolic link is deleted itself, its target untouched.
bool os_dir_unlink_at(os_dir_handle dir, const char* name);
// Removes the empty folder NAME inside DIR (ENOTEMPTY when it holds anything).
bool os_dir_remove_at(os_dir_handle dir, const char* name);
// The names inside DIR, without "." and "..", in byte order.
bool os_dir_names(os_dir_handle dir, std::vector<std::string>* out_names);

