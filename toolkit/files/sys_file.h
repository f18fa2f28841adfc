// The wrapped file and directory calls: one system call each, a failure turned into an error
// block that names the call ("CreateFile", "ReadFile", ...), with the path as detail where the
// call takes one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_dir.h"
#include "platform/os_file.h"
#include "toolkit/base/error.h"

tk_err tk_sys_delete_file(const char* path);       // "DeleteFile"
// "MoveFileEx": renames FROM to TO, replacing a file TO in one step; the detail is TO.
tk_err tk_sys_move_file(const char* from, const char* to);
tk_err tk_sys_remove_directory(const char* path);  // "Remove Directory"
tk_err tk_sys_create_directory(const char* path);  // "Create Directory"
// "GetFileAttributes": what stat tells about PATH.
tk_err tk_sys_get_file_attributes(const char* path, os_file_info* out_info);
// "CreateFile": opens PATH in MODE.
tk_err tk_sys_create_file(const char* path, os_open_mode mode, os_file* out_file);
// "SetFilePointer": moves the position (WHENCE 0 start, 1 current, 2 end); its detail is empty.
tk_err tk_sys_set_file_pointer(os_file file, int64_t offset, int whence, int64_t* out_position);
tk_err tk_sys_set_end_of_file(os_file file);  // "SetEndOfFile"
// "ReadFile" / "WriteFile": one transfer of up to LENGTH bytes; the count may be short.
tk_err tk_sys_read_file(os_file file, void* buffer, size_t length, size_t* out_count);
tk_err tk_sys_write_file(os_file file, const void* buffer, size_t length, size_t* out_count);
tk_err tk_sys_close_handle(os_file file);  // "CloseHandle"

// "FindFirstFile": starts a search (os_find_first). When nothing matches in an existing folder,
// *OUT_NONE is set, no search is left open and the result is null.
tk_err tk_sys_find_first_file(const char* pattern_path, os_find* out_search, os_find_data* out_data, bool* out_none);
// "FindNextFile": the next entry; *OUT_DONE is set, without error, at the end.
tk_err tk_sys_find_next_file(os_find search, os_find_data* out_data, bool* out_done);
tk_err tk_sys_find_close(os_find search);  // "FindClose"
