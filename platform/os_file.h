// Files: opening, reading, writing, positioning, attributes and deletion, on POSIX.
//
// Every call returns false on failure and leaves the reason (an errno value) as the platform's
// last error (platform/os_error.h).
#pragma once
#include <cstddef>
#include <cstdint>

// An open file. OS_NO_FILE is never a valid handle.
using os_file = int;
inline constexpr os_file OS_NO_FILE = -1;

// Attribute bits, with the meanings a desktop file system gives them.
enum : uint32_t {
    OS_ATTR_READONLY = 0x1,     // nobody may write it (no owner write permission)
    OS_ATTR_HIDDEN = 0x2,       // the name starts with a dot
    OS_ATTR_SYSTEM = 0x4,       // neither a regular file nor a directory (device, pipe, socket)
    OS_ATTR_DIRECTORY = 0x10,
    OS_ATTR_NORMAL = 0x80,      // a regular file with none of the bits above
    OS_ATTR_LINK = 0x400,       // the name itself is a symbolic link (the rest describes its target)
};

// What stat tells about an object.
struct os_file_info {
    uint32_t attributes;
    uint64_t size;      // bytes (0 for directories)
    int64_t mtime_sec;  // modification time, seconds since 1970-01-01 UTC
    int32_t mtime_nsec;
};

// How os_file_open opens.
enum os_open_mode {
    OS_OPEN_READ,    // an existing file, for reading
    OS_OPEN_UPDATE,  // an existing or new file, for reading and writing, contents kept
    OS_OPEN_CREATE,  // a new or emptied file, for reading and writing
};

// Opens PATH; the handle is closed with os_file_close.
bool os_file_open(const char* path, os_open_mode mode, os_file* out_file);
// Reads up to LENGTH bytes at the current position (fewer at the end of the file; 0 there).
bool os_file_read(os_file file, void* buffer, size_t length, size_t* out_count);
// Writes up to LENGTH bytes at the current position.
bool os_file_write(os_file file, const void* buffer, size_t length, size_t* out_count);
// Moves the position: WHENCE 0 from the start, 1 from the current position, 2 from the end.
// OUT_POSITION (may be null) receives the new position.
bool os_file_seek(os_file file, int64_t offset, int whence, int64_t* out_position);
// Makes the current position the end of the file.
bool os_file_set_end(os_file file);
// The file's length in bytes.
bool os_file_length(os_file file, int64_t* out_length);
// Forces the file's data to the disk.
bool os_file_sync(os_file file);
// Closes the handle (closing OS_NO_FILE succeeds and does nothing).
bool os_file_close(os_file file);

// Whether a new version of PATH can be written beside it and then put in its place (PATH is
// missing, or a regular file the user may write, possibly reached through symbolic links). The
// file to replace (the link's target for a link) goes to OUT_TARGET.
bool os_file_replaceable(const char* path, char* out_target, size_t size);
// Creates a new empty file, for reading and writing, in the folder of PATH under a hidden unique
// name, to become PATH later (os_file_replace). OUT_TEMP receives its path.
bool os_file_create_beside(const char* path, char* out_temp, size_t size, os_file* out_file);
// Puts the finished file TEMP in the place of TARGET in one step, with TARGET's permissions when
// it exists (else the ones a new file gets).
bool os_file_replace(const char* temp, const char* target);

// Deletes a file (or a symbolic link; never a directory).
bool os_file_delete(const char* path);
// Renames FROM to TO, replacing TO atomically when it is a file.
bool os_file_rename(const char* from, const char* to);
// Describes PATH (following a final symbolic link, whose presence sets OS_ATTR_LINK; a dangling
// link is described as the link itself). PATH's leaf name decides OS_ATTR_HIDDEN.
bool os_file_stat(const char* path, os_file_info* out_info);
// Whether the paths A and B name one and the same existing file (links followed). False when
// either does not exist.
bool os_file_same(const char* a, const char* b);
// The stored target of the symbolic link PATH (relative targets are joined to the link's folder).
// False when PATH is not a link or the target does not fit SIZE bytes.
bool os_link_target(const char* path, char* out, size_t size);
