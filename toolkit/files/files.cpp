// Whole files and directories.
#include "toolkit/files/files.h"

#include <cerrno>
#include <cstring>

#include "toolkit/base/heap.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/files/catalogue.h"
#include "toolkit/files/dirscan.h"
#include "toolkit/files/path_expand.h"
#include "toolkit/files/paths.h"
#include "toolkit/files/sys_file.h"

namespace {

// Both errors count as "not there": a missing name, or a path through something that is not a
// directory.
bool not_found(tk_err err) { return err && (err->number == ENOENT || err->number == ENOTDIR); }

// What PATH (already expanded) is; *OUT_EXISTS false, without error, when it is not there.
tk_err describe(const char* path, os_file_info* out_info, bool* out_exists)
{
    tk_err err = tk_sys_get_file_attributes(path, out_info);
    *out_exists = !err;
    return not_found(err) ? nullptr : err;
}

// Creates parents first by cutting PATH at its last separator and recursing. PATH is changed while
// this runs and put back afterwards. Worked: for "/a/b/c" with nothing there, the recursion
// reaches "/a", whose only separator is at the start, so "/a", "/a/b" and "/a/b/c" are created in
// that order.
tk_err make_directories(char* path)
{
    os_file_info info;
    bool exists;
    TK_TRY(describe(path, &info, &exists));
    // Any existing object counts as done, a file included.
    if (exists) return nullptr;
    char* slash = std::strrchr(path, TK_DIR_SEP);
    if (slash && slash != path) {
        *slash = '\0';
        tk_err err = make_directories(path);
        *slash = TK_DIR_SEP;
        TK_TRY(err);
    }
    return tk_sys_create_directory(path);
}

// Deletes PATH (expanded, described by INFO) and, for a real directory, everything in it.
tk_err delete_tree(const char* path, const os_file_info& info)
{
    // A link to a directory is removed as a directory, not entered, so the deletion stays inside
    // the tree.
    bool real_directory = (info.attributes & OS_ATTR_DIRECTORY) && !(info.attributes & OS_ATTR_LINK);
    if (!real_directory)
        return (info.attributes & OS_ATTR_DIRECTORY) ? tk_sys_remove_directory(path) : tk_sys_delete_file(path);

    // Each recursion level sets aside its parent's search and later puts it back, so nested
    // enumerations continue where they stopped.
    os_find saved;
    tk_dir_scan_save(&saved);
    tk_err err = nullptr;
    for (;;) {
        tk_dir_entry entry;
        bool done = false;
        // The path is used as read from the file system, without expanding it again.
        err = tk_dir_scan_raw(path, "*", &entry, &done);
        if (err || done) break;
        char child[TK_PATH_SIZE];
        err = tk_path_join(child, sizeof child, path, entry.name);
        os_file_info child_info;
        bool exists = false;
        if (!err) err = describe(child, &child_info, &exists);
        // A child that vanished after being listed is skipped rather than treated as an error.
        if (!err && exists) err = delete_tree(child, child_info);
        if (err) break;
    }
    tk_dir_scan_restore(saved);  // also ends our enumeration when it stopped early
    TK_TRY(err);
    // The directory is removed only after everything in it has gone.
    return tk_sys_remove_directory(path);
}

}  // namespace

tk_err tk_dir_ensure(const char* path)
{
    char expanded[TK_PATH_SIZE];
    TK_TRY(tk_path_expand(path, expanded, sizeof expanded));
    size_t length = std::strlen(expanded);
    while (length > 1 && expanded[length - 1] == TK_DIR_SEP) expanded[--length] = '\0';
    return make_directories(expanded);
}

tk_err tk_delete(const char* path)
{
    char expanded[TK_PATH_SIZE];
    TK_TRY(tk_path_expand(path, expanded, sizeof expanded));
    os_file_info info;
    bool exists;
    TK_TRY(describe(expanded, &info, &exists));
    if (!exists) return nullptr;
    // A directory that still holds entries is left to tk_sys_remove_directory to refuse.
    return (info.attributes & OS_ATTR_DIRECTORY) ? tk_sys_remove_directory(expanded) : tk_sys_delete_file(expanded);
}

tk_err tk_delete_tree(const char* path)
{
    char expanded[TK_PATH_SIZE];
    TK_TRY(tk_path_expand(path, expanded, sizeof expanded));
    os_file_info info;
    bool exists;
    TK_TRY(describe(expanded, &info, &exists));
    return exists ? delete_tree(expanded, info) : nullptr;
}

tk_err tk_file_load(const char* path, char** out_block, int64_t* out_length)
{
    *out_block = nullptr;
    *out_length = 0;
    char expanded[TK_PATH_SIZE];
    TK_TRY(tk_path_expand(path, expanded, sizeof expanded));
    os_file_info info;
    bool exists;
    TK_TRY(describe(expanded, &info, &exists));
    // A directory or an object marked as a system object gives a null block and no error, the same
    // as a missing path.
    if (!exists || (info.attributes & (OS_ATTR_DIRECTORY | OS_ATTR_SYSTEM))) return nullptr;

    os_file file;
    TK_TRY(tk_sys_create_file(expanded, OS_OPEN_READ, &file));
    int64_t length = 0;
    char* block = nullptr;
    tk_err err = nullptr;
    if (!os_file_length(file, &length)) err = tk_os_last_error("GetFileSize", "%s", expanded);
    // Keeps the length plus the NUL byte from overflowing.
    if (!err && length > INT64_MAX - 64) err = tk_make_error(TK_ERR_NO_MEMORY);
    if (!err) err = tk_heap_alloc(&block, length + 1);
    if (!err) err = tk_read_all(file, block, static_cast<size_t>(length));
    static tk_error_block kept;
    // The handle is always closed; an earlier error is kept in preference to a close error.
    err = tk_error_keep(&kept, nullptr, err);
    err = tk_error_keep(&kept, err, tk_sys_close_handle(file));
    if (err) {
        // Any error, a close error included, frees the block, so *OUT_BLOCK stays null.
        tk_heap_free(&block);
        return err;
    }
    block[length] = '\0';
    *out_block = block;
    *out_length = length;
    return nullptr;
}

tk_err tk_file_load_into(const char* path, void* buffer, size_t capacity, size_t* out_length)
{
    if (out_length) *out_length = 0;
    char expanded[TK_PATH_SIZE];
    TK_TRY(tk_path_expand(path, expanded, sizeof expanded));
    os_file file;
    TK_TRY(tk_sys_create_file(expanded, OS_OPEN_READ, &file));
    int64_t length = 0;
    tk_err err = nullptr;
    if (!os_file_length(file, &length)) err = tk_os_last_error("GetFileSize", "%s", expanded);
    // A file exactly CAPACITY bytes long is accepted, and no NUL byte is added.
    if (!err && static_cast<uint64_t>(length) > capacity) err = tk_os_error(EFBIG, "ReadFile", "%s", expanded);
    if (!err) err = tk_read_all(file, buffer, static_cast<size_t>(length));
    tk_err close_err = tk_sys_close_handle(file);
    // A close error is reported only when nothing failed before it.
    if (!err) err = close_err;
    if (!err && out_length) *out_length = static_cast<size_t>(length);
    return err;
}

tk_err tk_file_open(const char* path, const char* mode, os_file* out_file)
{
    *out_file = OS_NO_FILE;
    char expanded[TK_PATH_SIZE];
    TK_TRY(tk_path_expand(path, expanded, sizeof expanded));
    os_open_mode how = std::strcmp(mode, "r") == 0   ? OS_OPEN_READ
                       : std::strcmp(mode, "u") == 0 ? OS_OPEN_UPDATE
                                                     : OS_OPEN_CREATE;
    return tk_sys_create_file(expanded, how, out_file);
}

tk_err tk_file_close(os_file file) { return tk_sys_close_handle(file); }

tk_err tk_read_all(os_file file, void* address, size_t length)
{
    char* at = static_cast<char*>(address);
    while (length > 0) {
        size_t count = 0;
        TK_TRY(tk_sys_read_file(file, at, length, &count));
        // A read that returns no bytes before LENGTH is reached means the file ended early.
        if (count == 0) return tk_make_error(TK_ERR_READ);
        at += count;
        length -= count;
    }
    return nullptr;
}

tk_err tk_write_all(os_file file, const void* address, size_t length)
{
    const char* at = static_cast<const char*>(address);
    while (length > 0) {
        size_t count = 0;
        TK_TRY(tk_sys_write_file(file, at, length, &count));
        if (count == 0) return tk_make_error(TK_ERR_WRITE);
        at += count;
        length -= count;
    }
    return nullptr;
}

tk_err tk_set_length(os_file file, int64_t length)
{
    // The position becomes LENGTH, and the end of the file is then set at that position, so the
    // file can be shortened or lengthened.
    TK_TRY(tk_sys_set_file_pointer(file, length, 0, nullptr));
    return tk_sys_set_end_of_file(file);
}
