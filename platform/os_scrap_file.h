// Scrap files and the scrap directory: positional 64-bit reads and writes, and the directory
// operations the per-run scrap directory needs beyond os_dir.h: private directories, whole trees
// and the lock that tells runs of the program apart.
//
// Every function that fails records the platform's last error (an errno code) and returns false.
#pragma once
#include <cstddef>
#include <cstdint>

// Creates PATH or reuses an existing file (emptied), for reading and writing, private to the user.
// Symbolic links are not followed.
bool os_scrap_open(const char* path, int* out_handle);
void os_scrap_close(int handle);
// Writes SIZE bytes at OFFSET, continuing after short writes. *OUT_WRITTEN is what was written
// before a failure or before a write that made no progress (then the result is still true).
bool os_scrap_write_at(int handle, int64_t offset, const void* data, int64_t size, int64_t* out_written);
// Reads SIZE bytes at OFFSET, continuing after short reads; *OUT_READ falls short at end of file.
bool os_scrap_read_at(int handle, int64_t offset, void* data, int64_t size, int64_t* out_read);
// Sets the file's length.
bool os_scrap_truncate(int handle, int64_t length);

// Creates directory PATH (private to the user); an existing one is an error (EEXIST).
bool os_scrap_make_dir(const char* path);
// Creates PATH and any missing parents; existing directories are fine.
bool os_scrap_make_dirs(const char* path);
// Removes PATH with everything in it, exactly as named (no expansion of any kind); a symbolic link
// is removed, never followed.
bool os_scrap_remove_tree(const char* path);

// Takes an exclusive lock on directory PATH for as long as the handle is open, so that other runs
// leave it alone. False with EWOULDBLOCK when another process holds it.
bool os_scrap_lock_dir(const char* path, int* out_handle);
void os_scrap_unlock_dir(int handle);
