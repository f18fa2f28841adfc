// Folder handles on POSIX: openat with O_NOFOLLOW, fstatat, unlinkat and a readdir over a copy.
#include "platform/os_dir_at.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/os_error.h"

namespace {

// Copies errno into this thread's last error and returns false, so it must run straight after the
// failing system call, before anything else can change errno.
bool fail() { return os_set_last_error_from_errno(), false; }

// Records CODE itself: used for rejected arguments, and for an errno saved before a cleanup call
// could overwrite it.
bool fail_with(int code)
{
    os_set_last_error(code);
    return false;
}

// One component: not empty, no "/", not "." or "..".
bool single_name(const char* name)
{
    // Rejecting "/" keeps a name from reaching into other folders in one step, and "." or ".."
    // would name the folder itself or its parent. Each *_at call below therefore acts on exactly
    // one entry of DIR. Null and empty names fail too.
    return name && *name && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// O_NOFOLLOW makes the open fail with ELOOP when the last component is a symbolic link, and
// O_DIRECTORY fails with ENOTDIR for anything but a folder. O_CLOEXEC keeps the descriptor out of
// programs started later.
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

bool os_dir_open(const char* path, os_dir_handle* out_dir)
{
    *out_dir = OS_NO_DIR;
    // Only full paths are taken, since a relative one would depend on the working directory:
    // "tmp/x" fails with EINVAL.
    if (!path || path[0] != '/') return fail_with(EINVAL);
    int fd;
    // Retried while a signal interrupts the open (EINTR), so only a real failure reaches the
    // caller.
    do fd = open(path, folder_flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail();
    *out_dir = fd;
    return true;
}

bool os_dir_open_at(os_dir_handle dir, const char* name, os_dir_handle* out_dir)
{
    *out_dir = OS_NO_DIR;
    if (dir < 0 || !single_name(name)) return fail_with(EINVAL);
    int fd;
    do fd = openat(dir, name, folder_flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail();
    *out_dir = fd;
    return true;
}

bool os_dir_close(os_dir_handle dir)
{
    // A negative handle such as OS_NO_DIR closes successfully without a system call, so a handle
    // left unset by a failed open can be closed unconditionally.
    if (dir < 0) return true;
    return close(dir) == 0 || fail();
}

bool os_dir_stat_at(os_dir_handle dir, const char* name, os_entry_info* out_info)
{
    if (dir < 0 || !single_name(name)) return fail_with(EINVAL);
    struct stat st;
    // AT_SYMLINK_NOFOLLOW describes the link itself, so a link to a folder comes back as
    // OS_ENTRY_LINK, never OS_ENTRY_DIRECTORY.
    if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return fail();
    out_info->kind = S_ISLNK(st.st_mode)   ? OS_ENTRY_LINK
                     : S_ISDIR(st.st_mode) ? OS_ENTRY_DIRECTORY
                     : S_ISREG(st.st_mode) ? OS_ENTRY_FILE
                                           : OS_ENTRY_OTHER;
    // Only the owner's write bit counts, whoever runs the process: mode 0644 gives false, 0444
    // gives true.
    out_info->read_only = !(st.st_mode & S_IWUSR);
    return true;
}

bool os_dir_unlink_at(os_dir_handle dir, const char* name)
{
    if (dir < 0 || !single_name(name)) return fail_with(EINVAL);
    // With flags 0 only a non-folder entry is removed; a folder name fails.
    return unlinkat(dir, name, 0) == 0 || fail();
}

bool os_dir_remove_at(os_dir_handle dir, const char* name)
{
    if (dir < 0 || !single_name(name)) return fail_with(EINVAL);
    if (unlinkat(dir, name, AT_REMOVEDIR) == 0) return true;
    // Some file systems say EEXIST for a folder that is not empty.
    return fail_with(errno == EEXIST ? ENOTEMPTY : errno);
}

bool os_dir_names(os_dir_handle dir, std::vector<std::string>* out_names)
{
    // Cleared first, so a call rejected for a bad handle leaves no names from an earlier listing.
    out_names->clear();
    if (dir < 0) return fail_with(EINVAL);
    // The listing reads through a handle of its own, so DIR keeps its position and stays open.
    int copy = openat(dir, ".", folder_flags);
    // The new descriptor has its own read position; fdopendir takes it over and closedir later
    // closes it, leaving DIR untouched.
    if (copy < 0) return fail();
    DIR* listing = fdopendir(copy);
    if (!listing) {
        // errno is saved before close, which may change it.
        int code = errno;
        close(copy);
        return fail_with(code);
    }
    // readdir returns null both at the end and on an error, so errno is cleared before each call;
    // a nonzero value afterwards means an error.
    errno = 0;
    while (const dirent* entry = readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            out_names->push_back(entry->d_name);
        errno = 0;
    }
    int code = errno;
    closedir(listing);
    if (code != 0) return fail_with(code);
    // readdir's order depends on the file system. std::string compares bytes as unsigned values,
    // so "B" sorts before "a".
    std::sort(out_names->begin(), out_names->end());
    return true;
}
