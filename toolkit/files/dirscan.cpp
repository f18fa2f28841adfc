// Directory enumeration over the wrapped search calls.
#include "toolkit/files/dirscan.h"

#include <cstring>

#include "toolkit/base/strfmt.h"
#include "toolkit/files/path_expand.h"
#include "toolkit/files/paths.h"
#include "toolkit/files/sys_file.h"

namespace {

// The single open search; null means no enumeration is open, so the next scan call starts a new
// one.
os_find current = nullptr;

bool is_dot_entry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Closes the search even after an error. The incoming error takes precedence over a close error,
// and current is always reset so the next scan starts afresh.
tk_err close_current(tk_err err)
{
    static tk_error_block kept;
    err = tk_error_keep(&kept, nullptr, err);
    tk_err close_err = tk_sys_find_close(current);
    current = nullptr;
    return err ? err : close_err;
}

}  // namespace

tk_err tk_dir_scan(const char* directory, const char* pattern, tk_dir_entry* out_entry, bool* out_done)
{
    *out_done = false;
    // With a search open, DIRECTORY and PATTERN are not used: the open search simply continues.
    if (current) return tk_dir_scan_raw(directory, pattern, out_entry, out_done);
    char path[TK_PATH_SIZE];
    TK_TRY(tk_path_expand(directory, path, sizeof path));
    return tk_dir_scan_raw(path, pattern, out_entry, out_done);
}

tk_err tk_dir_scan_raw(const char* directory, const char* pattern, tk_dir_entry* out_entry, bool* out_done)
{
    *out_done = false;
    os_find_data data;
    bool end = false;
    if (!current) {
        char path[TK_PATH_SIZE];
        // The search path is DIRECTORY with PATTERN appended; a null PATTERN searches DIRECTORY as
        // it stands.
        TK_TRY(xzstrncpyu(path, directory, sizeof path));
        if (pattern) TK_TRY(fs_strcat(path, sizeof path, pattern));
        TK_TRY(tk_sys_find_first_file(path, &current, &data, &end));
    } else {
        tk_err err = tk_sys_find_next_file(current, &data, &end);
        if (err) return close_current(err);
    }
    // "." and ".." are skipped on every call, including the first result of a new search.
    while (!end && is_dot_entry(data.name)) {
        tk_err err = tk_sys_find_next_file(current, &data, &end);
        if (err) return close_current(err);
    }
    if (end) {
        *out_done = true;
        // If no search was opened there is nothing to close.
        return current ? close_current(nullptr) : nullptr;
    }
    tk_catinfo_from(data.name, data.info, &out_entry->info);
    std::memcpy(out_entry->name, data.name, sizeof out_entry->name);
    return nullptr;
}

// current is left null so the next tk_dir_scan starts a new enumeration.
void tk_dir_scan_save(os_find* out_saved)
{
    *out_saved = current;
    current = nullptr;
}

void tk_dir_scan_restore(os_find saved)
{
    // Any enumeration opened since the save is closed first, so its handle is not lost.
    tk_dir_scan_end();
    current = saved;
}

void tk_dir_scan_end()
{
    if (current) close_current(nullptr);
}
