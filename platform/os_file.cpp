// Files on POSIX descriptors.
#include "platform/os_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/os_error.h"

namespace {

// Sets the platform's last error from errno and returns false, so a failing call can end with
// return fail(); errno must still hold the failed call's value, so nothing may run in between.
bool fail() { return os_set_last_error_from_errno(), false; }

// For failures found here rather than by a system call: CODE, an errno value, becomes the last
// error.
bool fail_with(int code)
{
    os_set_last_error(code);
    return false;
}

// The part after the last '/', or the whole path when there is none; "a/b/" gives an empty leaf.
const char* leaf_of(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Maps a stat result to OS_ATTR bits. A symbolic link counts as neither directory nor system, and
// a leaf that starts with a dot but is not "." or ".." is hidden, so ".profile" gets
// OS_ATTR_HIDDEN. OS_ATTR_NORMAL appears only when no other bit was set.
uint32_t attributes_of(const char* path, const struct stat& st, bool link)
{
    uint32_t attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= OS_ATTR_DIRECTORY;
    else if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        attributes |= OS_ATTR_SYSTEM;
    if (!(st.st_mode & S_IWUSR)) attributes |= OS_ATTR_READONLY;
    const char* leaf = leaf_of(path);
    if (leaf[0] == '.' && std::strcmp(leaf, ".") != 0 && std::strcmp(leaf, "..") != 0) attributes |= OS_ATTR_HIDDEN;
    if (link) attributes |= OS_ATTR_LINK;
    if (attributes == 0) attributes = OS_ATTR_NORMAL;
    return attributes;
}

}  // namespace

// On every failure the handle stays OS_NO_FILE, which os_file_close accepts. The 0666 mode matters
// only when O_CREAT makes a file, and the process umask trims it: 0666 with umask 022 gives 0644.
// O_CLOEXEC keeps the descriptor out of programs started with exec.
bool os_file_open(const char* path, os_open_mode mode, os_file* out_file)
{
    *out_file = OS_NO_FILE;
    if (!path) return fail_with(EINVAL);
    int flags = O_CLOEXEC;
    switch (mode) {
    case OS_OPEN_READ: flags |= O_RDONLY; break;
    case OS_OPEN_UPDATE: flags |= O_RDWR | O_CREAT; break;
    case OS_OPEN_CREATE: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    int fd;
    // A signal arriving during open makes it fail with EINTR, and it is then simply tried again.
    do fd = open(path, flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail();
    // A directory opens on POSIX but cannot be read as a file: refuse it here, as a desktop
    // system refuses to open a folder as a file.
    struct stat st;
    // If fstat itself fails the descriptor is kept; only a confirmed directory is refused.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return fail_with(EISDIR);
    }
    *out_file = fd;
    return true;
}

// A count below LENGTH is not an error, so callers that need every byte loop until the count is 0
// or the total is reached.
bool os_file_read(os_file file, void* buffer, size_t length, size_t* out_count)
{
    *out_count = 0;
    ssize_t count;
    do count = read(file, buffer, length);
    while (count < 0 && errno == EINTR);
    if (count < 0) return fail();
    *out_count = static_cast<size_t>(count);
    return true;
}

// As with reading, a write may take only part of BUFFER, and the count says how much.
bool os_file_write(os_file file, const void* buffer, size_t length, size_t* out_count)
{
    *out_count = 0;
    ssize_t count;
    do count = write(file, buffer, length);
    while (count < 0 && errno == EINTR);
    if (count < 0) return fail();
    *out_count = static_cast<size_t>(count);
    return true;
}

bool os_file_seek(os_file file, int64_t offset, int whence, int64_t* out_position)
{
    // Any WHENCE other than 1 or 2 counts as 0, from the start.
    int how = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    off_t position = lseek(file, static_cast<off_t>(offset), how);
    if (position < 0) return fail();
    if (out_position) *out_position = position;
    return true;
}

// Truncates or extends to the current position: at position 100 a 250-byte file becomes 100 bytes,
// and past the end ftruncate pads with zero bytes.
bool os_file_set_end(os_file file)
{
    off_t position = lseek(file, 0, SEEK_CUR);
    if (position < 0) return fail();
    int result;
    do result = ftruncate(file, position);
    while (result < 0 && errno == EINTR);
    return result == 0 ? true : fail();
}

bool os_file_length(os_file file, int64_t* out_length)
{
    struct stat st;
    if (fstat(file, &st) != 0) return fail();
    *out_length = st.st_size;
    return true;
}

bool os_file_sync(os_file file) { return fsync(file) == 0 ? true : fail(); }

bool os_file_close(os_file file)
{
    if (file == OS_NO_FILE) return true;
    // POSIX leaves the descriptor closed even when close reports EINTR, so it is never retried.
    if (close(file) != 0 && errno != EINTR) return fail();
    return true;
}

// A missing PATH is itself the target, since a new file will be created there. realpath resolves a
// link through its whole chain, and the final object is then checked, so writing the target leaves
// the link in place. The name must fit SIZE bytes with its terminator, else ENAMETOOLONG.
bool os_file_replaceable(const char* path, char* out_target, size_t size)
{
    if (!path || !*path || size == 0) return fail_with(EINVAL);
    struct stat st;
    if (lstat(path, &st) != 0) {
        // Only a missing object is accepted; other lstat errors, such as no permission to search a
        // folder, are passed on.
        if (errno != ENOENT) return fail();
        if (std::strlen(path) >= size) return fail_with(ENAMETOOLONG);
        std::memcpy(out_target, path, std::strlen(path) + 1);
        return true;
    }
    char resolved[PATH_MAX];
    const char* target = path;
    if (S_ISLNK(st.st_mode)) {
        if (!realpath(path, resolved) || stat(resolved, &st) != 0) return fail();
        target = resolved;
    }
    // Anything else (a device, a pipe) is written in place; so is a file the user may not write,
    // where the open then fails as it should.
    if (!S_ISREG(st.st_mode)) return fail_with(EINVAL);
    if (access(target, W_OK) != 0) return fail();
    if (std::strlen(target) >= size) return fail_with(ENAMETOOLONG);
    std::memcpy(out_target, target, std::strlen(target) + 1);
    return true;
}

// The temporary file sits in the same folder, so the later rename stays on one file system, and
// its name is the leaf hidden behind a dot: "/a/b/doc.txt" becomes "/a/b/.doc.txt.new-" plus six
// characters that mkostemp picks. Without a slash the folder part is empty and the file goes in
// the current folder.
bool os_file_create_beside(const char* path, char* out_temp, size_t size, os_file* out_file)
{
    *out_file = OS_NO_FILE;
    if (!path || size == 0) return fail_with(EINVAL);
    const char* slash = std::strrchr(path, '/');
    // The length includes the slash, so "%.*s" copies "/a/b/".
    int folder_length = slash ? static_cast<int>(slash - path + 1) : 0;
    const char* leaf = slash ? slash + 1 : path;
    int written = std::snprintf(out_temp, size, "%.*s.%s.new-XXXXXX", folder_length, path, leaf);
    if (written < 0 || static_cast<size_t>(written) >= size) return fail_with(ENAMETOOLONG);
    // mkostemp replaces the X's, creates the file exclusively and gives it mode 0600, which
    // os_file_replace later widens.
    int fd = mkostemp(out_temp, O_CLOEXEC);
    if (fd < 0) return fail();
    *out_file = fd;
    return true;
}

// TEMP must be on TARGET's file system for rename to replace in one step, which
// os_file_create_beside ensures for its own files. TARGET's permission bits carry over, set-id and
// sticky bits included; its owner does not.
bool os_file_replace(const char* temp, const char* target)
{
    struct stat st;
    mode_t mode;
    if (stat(target, &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // umask cannot be read without setting it, so it is set to 0 and restored at once; with a
        // mask of 022 a new file gets 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (chmod(temp, mode) != 0) return fail();
    return std::rename(temp, target) == 0 ? true : fail();
}

bool os_file_delete(const char* path)
{
    if (!path) return fail_with(EINVAL);
    struct stat st;
    // lstat rather than stat, so a link to a directory is itself unlinked and only a real
    // directory is refused.
    if (lstat(path, &st) == 0 && S_ISDIR(st.st_mode)) return fail_with(EISDIR);
    return unlink(path) == 0 ? true : fail();
}

bool os_file_rename(const char* from, const char* to)
{
    if (!from || !to) return fail_with(EINVAL);
    return std::rename(from, to) == 0 ? true : fail();
}

bool os_file_stat(const char* path, os_file_info* out_info)
{
    *out_info = {};
    if (!path || !*path) return fail_with(ENOENT);
    struct stat link_st;
    if (lstat(path, &link_st) != 0) return fail();
    bool link = S_ISLNK(link_st.st_mode);
    struct stat st;
    if (!link || stat(path, &st) != 0) st = link_st;  // a dangling link describes itself
    out_info->attributes = attributes_of(path, st, link);
    out_info->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    out_info->mtime_sec = st.st_mtim.tv_sec;
    out_info->mtime_nsec = static_cast<int32_t>(st.st_mtim.tv_nsec);
    return true;
}

// Device and inode numbers decide, so two hard links to one file, or a path and a link to it,
// count as the same. A failing stat returns false without setting the last error.
bool os_file_same(const char* a, const char* b)
{
    struct stat first;
    struct stat second;
    if (!a || !b || stat(a, &first) != 0 || stat(b, &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// readlink does not terminate its result, hence the byte kept free. A relative target is joined to
// the link's folder as stored: link "/x/y/lnk" with target "../z" gives "/x/y/../z". An absolute
// target, or a link named without a folder, is copied as it is.
bool os_link_target(const char* path, char* out, size_t size)
{
    if (!path || size == 0) return fail_with(EINVAL);
    char target[4096];
    ssize_t length = readlink(path, target, sizeof target - 1);
    if (length < 0) return fail();
    target[length] = '\0';
    int written;
    const char* slash = std::strrchr(path, '/');
    if (target[0] == '/' || !slash)
        written = std::snprintf(out, size, "%s", target);
    else
        written = std::snprintf(out, size, "%.*s/%s", static_cast<int>(slash - path), path, target);
    // On overflow OUT is left empty rather than holding a cut path.
    if (written < 0 || static_cast<size_t>(written) >= size) {
        out[0] = '\0';
        return fail_with(ENAMETOOLONG);
    }
    return true;
}
