// The wrapped file and directory calls.
#include "toolkit/files/sys_file.h"

#include <cerrno>

#include "platform/os_error.h"

namespace {

// A failed call must never read as success, even if the platform left no code behind.
void ensure_code()
{
    // A code the platform did leave is kept as it stands; only a zero is replaced, by EIO from
    // <cerrno>.
    if (os_last_error() == 0) os_set_last_error(EIO);
}

// For calls that take a handle rather than a path, so the error block carries no detail.
tk_err failed(const char* call)
{
    ensure_code();
    return tk_os_last_error(call, nullptr);
}

// The code is made nonzero before tk_os_last_error reads it, so the order of these two calls
// matters; a null PATH becomes an empty detail rather than reaching the formatter.
tk_err failed_on(const char* call, const char* path)
{
    ensure_code();
    return tk_os_last_error(call, "%s", path ? path : "");
}

}  // namespace

tk_err tk_sys_delete_file(const char* path)
{
    return os_file_delete(path) ? nullptr : failed_on("DeleteFile", path);
}

tk_err tk_sys_move_file(const char* from, const char* to)
{
    // The detail is the destination TO, not FROM, so a failed move names the path that was to be
    // written.
    return os_file_rename(from, to) ? nullptr : failed_on("MoveFileEx", to);
}

tk_err tk_sys_remove_directory(const char* path)
{
    return os_dir_remove(path) ? nullptr : failed_on("Remove Directory", path);
}

tk_err tk_sys_create_directory(const char* path)
{
    return os_dir_create(path) ? nullptr : failed_on("Create Directory", path);
}

tk_err tk_sys_get_file_attributes(const char* path, os_file_info* out_info)
{
    return os_file_stat(path, out_info) ? nullptr : failed_on("GetFileAttributes", path);
}

tk_err tk_sys_create_file(const char* path, os_open_mode mode, os_file* out_file)
{
    return os_file_open(path, mode, out_file) ? nullptr : failed_on("CreateFile", path);
}

tk_err tk_sys_set_file_pointer(os_file file, int64_t offset, int whence, int64_t* out_position)
{
    // A handle has no path, so this passes an empty detail through failed_on rather than no detail
    // through failed.
    return os_file_seek(file, offset, whence, out_position) ? nullptr : failed_on("SetFilePointer", "");
}

tk_err tk_sys_set_end_of_file(os_file file) { return os_file_set_end(file) ? nullptr : failed("SetEndOfFile"); }

tk_err tk_sys_read_file(os_file file, void* buffer, size_t length, size_t* out_count)
{
    return os_file_read(file, buffer, length, out_count) ? nullptr : failed("ReadFile");
}

tk_err tk_sys_write_file(os_file file, const void* buffer, size_t length, size_t* out_count)
{
    return os_file_write(file, buffer, length, out_count) ? nullptr : failed("WriteFile");
}

tk_err tk_sys_close_handle(os_file file) { return os_file_close(file) ? nullptr : failed("CloseHandle"); }

tk_err tk_sys_find_first_file(const char* pattern_path, os_find* out_search, os_find_data* out_data, bool* out_none)
{
    *out_none = false;
    // On success *OUT_NONE stays false, as set above, and the open search is the caller's to close
    // with tk_sys_find_close.
    if (os_find_first(pattern_path, out_search, out_data)) return nullptr;
    // The last error is read straight after the failed call, before anything else can change it;
    // no more files becomes an empty result with *OUT_NONE set, not an error.
    if (os_last_error() == OS_ERROR_NO_MORE_FILES) {
        *out_none = true;
        return nullptr;
    }
    // Any other code becomes an error block with the pattern as detail, and *OUT_NONE stays false.
    return failed_on("FindFirstFile", pattern_path);
}

tk_err tk_sys_find_next_file(os_find search, os_find_data* out_data, bool* out_done)
{
    *out_done = false;
    if (os_find_next(search, out_data)) return nullptr;
    // As with the first entry, the end of the listing is a flag rather than an error, and the
    // search is still open and still needs tk_sys_find_close.
    if (os_last_error() == OS_ERROR_NO_MORE_FILES) {
        *out_done = true;
        return nullptr;
    }
    return failed("FindNextFile");
}

tk_err tk_sys_find_close(os_find search) { return os_find_close(search) ? nullptr : failed("FindClose"); }
