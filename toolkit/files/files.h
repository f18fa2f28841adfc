// Whole files and directories: opening, reading and writing in full, loading, deleting.
//
// Paths go through tk_path_expand first.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_file.h"
#include "toolkit/base/error.h"

// Creates the directory PATH, and any missing folders above it, when nothing of that name exists.
tk_err tk_dir_ensure(const char* path);
// Deletes a file, or removes an empty directory; nothing when PATH does not exist.
tk_err tk_delete(const char* path);
// Deletes a directory with everything in it, depth first, then the directory itself; a file is
// simply deleted; nothing when PATH does not exist. Symbolic links are deleted as links: the tree
// deletion never follows one out of the directory.
tk_err tk_delete_tree(const char* path);

// Reads the whole file PATH into a new heap block (*OUT_BLOCK, freed with tk_heap_free) followed
// by one NUL byte that *OUT_LENGTH does not count. When PATH is not a file, *OUT_BLOCK stays null
// and *OUT_LENGTH 0, without error.
tk_err tk_file_load(const char* path, char** out_block, int64_t* out_length);
// Reads the whole file PATH into BUFFER of CAPACITY bytes; *OUT_LENGTH (may be null) receives its
// length. A file longer than CAPACITY is refused ("ReadFile", EFBIG) and nothing is read.
tk_err tk_file_load_into(const char* path, void* buffer, size_t capacity, size_t* out_length);

// Opens PATH: "r" an existing file for reading; "u" an existing or new file for reading and
// writing; any other mode a new or emptied file for reading and writing.
tk_err tk_file_open(const char* path, const char* mode, os_file* out_file);
// Closes FILE ("CloseHandle").
tk_err tk_file_close(os_file file);
// Reads LENGTH bytes at the current position; a read that returns nothing gives error 3.
tk_err tk_read_all(os_file file, void* address, size_t length);
// Writes LENGTH bytes at the current position; a write that writes nothing gives error 4.
tk_err tk_write_all(os_file file, const void* address, size_t length);
// Moves to LENGTH and makes it the end of the file.
tk_err tk_set_length(os_file file, int64_t length);
