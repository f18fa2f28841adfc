// Scrap files over POSIX descriptors: pread/pwrite at 64-bit offsets, directories, locks.
#include "platform/os_scrap_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/os_error.h"

namespace {

bool fail_errno()
{
    os_set_last_error_from_errno();
    return false;
}

bool fail_code(const std::error_code& code)
{
    os_set_last_error(code.value());
    return false;
}

// The largest piece handed to one read or write call (Linux moves at most about 2 GB per call).
constexpr int64_t max_transfer = int64_t{1} << 30;

// Moves SIZE bytes at OFFSET with CALL (pread or pwrite), going on after short transfers and
// stopping at a transfer of nothing. *OUT_DONE is what was moved.
template <class Call>
bool transfer(Call call, int handle, int64_t offset, void* data, int64_t size, int64_t* out_done)
{
    char* bytes = static_cast<char*>(data);
    int64_t done = 0;
    while (done < size) {
        int64_t chunk = size - done < max_transfer ? size - done : max_transfer;
        ssize_t moved = call(handle, bytes + done, static_cast<size_t>(chunk), static_cast<off_t>(offset + done));
        if (moved < 0) {
            if (errno == EINTR) continue;
            *out_done = done;
            return fail_errno();
        }
        if (moved == 0) break;
        done += moved;
    }
    *out_done = done;
    return true;
}

}  // namespace

bool os_scrap_open(const char* path, int* out_handle)
{
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail_errno();
    *out_handle = fd;
    return true;
}

void os_scrap_close(int handle)
{
    if (handle >= 0) close(handle);
}

bool os_scrap_write_at(int handle, int64_t offset, const void* data, int64_t size, int64_t* out_written)
{
    return transfer(pwrite, handle, offset, const_cast<void*>(data), size, out_written);
}

bool os_scrap_read_at(int handle, int64_t offset, void* data, int64_t size, int64_t* out_read)
{
    return transfer(pread, handle, offset, data, size, out_read);
}

bool os_scrap_truncate(int handle, int64_t length)
{
    if (ftruncate(handle, static_cast<off_t>(length)) != 0) return fail_errno();
    return true;
}

bool os_scrap_make_dir(const char* path)
{
    if (mkdir(path, 0700) != 0) return fail_errno();
    return true;
}

bool os_scrap_make_dirs(const char* path)
{
    std::error_code code;
    std::filesystem::create_directories(path, code);
    if (code) return fail_code(code);
    return true;
}

bool os_scrap_remove_tree(const char* path)
{
    std::error_code code;
    std::filesystem::remove_all(path, code);
    if (code) return fail_code(code);
    return true;
}

bool os_scrap_lock_dir(const char* path, int* out_handle)
{
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return fail_errno();
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int code = errno;
        close(fd);
        os_set_last_error(code);
        return false;
    }
    *out_handle = fd;
    return true;
}

void os_scrap_unlock_dir(int handle)
{
    if (handle >= 0) close(handle);
}
