// Directories on POSIX: mkdir, rmdir and searches over readdir.
#include "platform/os_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/os_error.h"

struct os_find_state {
    DIR* dir = nullptr;         // null for a search that names one object
    std::string folder;         // with its trailing "/"
    std::string pattern;
};

namespace {

// The comma operator records errno as the last error, then yields false.
bool fail() { return os_set_last_error_from_errno(), false; }

bool fail_with(int code)
{
    os_set_last_error(code);
    return false;
}

bool has_wildcards(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

bool fold_equal(char a, char b)
{
    // Case is folded byte by byte with toupper, so each byte of a multibyte UTF-8 character is
    // compared separately.
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// Iterative wildcard match with single-star backtracking: linear in practice and never recursive,
// so a hostile pattern cannot exhaust the stack.
bool match(const char* pattern, const char* name)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && fold_equal(*pattern, *name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    // Trailing stars match the empty rest of the name.
    return *pattern == '\0';
}

bool fill(const std::string& folder, const char* name, os_find_data* out_data)
{
    size_t length = std::strlen(name);
    // The name must fit in the buffer together with its terminator; otherwise ENAMETOOLONG.
    if (length >= sizeof out_data->name) return fail_with(ENAMETOOLONG);
    std::memcpy(out_data->name, name, length + 1);
    return os_file_stat((folder + name).c_str(), &out_data->info);
}

}  // namespace

bool os_name_matches(const char* pattern, const char* name)
{
    // "*.*" matches every name, including names without a dot, which match() alone would reject.
    if (std::strcmp(pattern, "*.*") == 0) return true;
    return match(pattern, name);
}

bool os_dir_create(const char* path)
{
    if (!path || !*path) return fail_with(ENOENT);
    // mode 0777 is further limited by the process umask.
    return mkdir(path, 0777) == 0 ? true : fail();
}

bool os_dir_remove(const char* path)
{
    if (!path || !*path) return fail_with(ENOENT);
    struct stat st;
    // A symlink to a directory is removed as a link with unlink, because rmdir fails on a link. A
    // link to anything else gives ENOTDIR.
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        struct stat target;
        if (stat(path, &target) != 0 || !S_ISDIR(target.st_mode)) return fail_with(ENOTDIR);
        return unlink(path) == 0 ? true : fail();
    }
    return rmdir(path) == 0 ? true : fail();
}

bool os_find_first(const char* pattern_path, os_find* out_search, os_find_data* out_data)
{
    *out_search = nullptr;
    if (!pattern_path || !*pattern_path) return fail_with(ENOENT);
    const char* slash = std::strrchr(pattern_path, '/');
    std::string folder = slash ? std::string(pattern_path, slash + 1) : std::string();
    const char* leaf = slash ? slash + 1 : pattern_path;
    // A path ending in "/" has no leaf to search for.
    if (!*leaf) return fail_with(ENOENT);

    // A leaf without wildcards opens no directory. Its state has a null dir, so os_find_next then
    // reports no more files.
    if (!has_wildcards(leaf)) {
        if (!fill(folder, leaf, out_data)) {
            // A name missing from a folder that exists is a search without matches.
            struct stat st;
            if (os_last_error() == ENOENT && stat(folder.empty() ? "." : folder.c_str(), &st) == 0 &&
                S_ISDIR(st.st_mode))
                os_set_last_error(OS_ERROR_NO_MORE_FILES);
            return false;
        }
        *out_search = new os_find_state{nullptr, folder, leaf};
        return true;
    }
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return fail();
    os_find search = new os_find_state{dir, folder, leaf};
    // The first match is read here, so success means at least one match exists. The error is saved
    // because os_find_close may overwrite it.
    if (!os_find_next(search, out_data)) {
        int code = os_last_error();
        os_find_close(search);
        os_set_last_error(code);
        return false;
    }
    *out_search = search;
    return true;
}

bool os_find_next(os_find search, os_find_data* out_data)
{
    if (!search) return fail_with(EBADF);
    if (!search->dir) return fail_with(OS_ERROR_NO_MORE_FILES);
    for (;;) {
        // errno is cleared so that a null from readdir can tell the end of the directory (errno 0)
        // from a failure.
        errno = 0;
        struct dirent* entry = readdir(search->dir);
        if (!entry) return errno ? fail() : fail_with(OS_ERROR_NO_MORE_FILES);
        if (!os_name_matches(search->pattern.c_str(), entry->d_name)) continue;
        // An entry that vanished between readdir and stat is simply skipped.
        if (fill(search->folder, entry->d_name, out_data)) return true;
        // Entries that cannot be filled with ENOENT or ENAMETOOLONG are skipped; any other error
        // stops the search.
        if (os_last_error() != ENOENT && os_last_error() != ENAMETOOLONG) return false;
    }
}

bool os_find_close(os_find search)
{
    if (!search) return true;
    bool ok = !search->dir || closedir(search->dir) == 0;
    // errno is captured before the delete, which could change it.
    int code = errno;
    delete search;
    if (!ok) return fail_with(code);
    return true;
}
