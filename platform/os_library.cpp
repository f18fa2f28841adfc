// Run-time libraries through the dynamic loader, by absolute path only.
#include "platform/os_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os_env.h"
#include "platform/os_error.h"

// The loader handle, boxed. The os_library pointer handed to callers points at this.
struct os_library_state {
    void* handle;
};

namespace {

// Per thread, so os_library_error reports only this thread's failure. Cleared at the start of each
// os_load_library; os_library_symbol does not set it.
thread_local std::string last_failure;
// Set by os_set_library_dir. While empty, os_library_dir works the folder out from the
// executable's path.
std::string library_dir_override;

bool is_directory(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Copies TEXT with its terminating NUL only when the whole of it fits. Otherwise OUT is made empty
// (when it has at least one byte) and the last error becomes ENAMETOOLONG. Example: a 10-character
// path needs SIZE 11.
bool fits(const std::string& text, char* out, size_t size)
{
    if (text.size() + 1 > size) {
        if (size) out[0] = '\0';
        os_set_last_error(ENAMETOOLONG);
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

os_library os_load_library(const char* path)
{
    last_failure.clear();
    if (!path || path[0] != '/') {
        last_failure = "not an absolute path";
        os_set_last_error(EINVAL);
        return nullptr;
    }
    struct stat info {};
    // Checked before dlopen so that a missing file reports its errno (such as ENOENT) and a
    // strerror text, not the loader's generic failure.
    if (stat(path, &info) != 0) {
        os_set_last_error_from_errno();
        last_failure = std::string(path) + ": " + std::strerror(errno);
        return nullptr;
    }
    // Clears any earlier loader error, so the text read after a failed dlopen belongs to this
    // call.
    dlerror();
    // Libraries that hold window-system objects and static tables must never be unmapped while
    // the process runs: a later call into a stale pointer would jump into nothing.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* text = dlerror();
        last_failure = text ? text : "cannot load";
        os_set_last_error(OS_ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto* library = new (std::nothrow) os_library_state{handle};
    if (!library) {
        dlclose(handle);
        os_set_last_error(ENOMEM);
        return nullptr;
    }
    return library;
}

void* os_library_symbol(os_library library, const char* name)
{
    if (!library || !name) {
        os_set_last_error(EINVAL);
        return nullptr;
    }
    // Clears any earlier loader error before the lookup. A symbol that resolves to null is
    // reported as ENOENT, just like a missing one.
    dlerror();
    void* address = dlsym(library->handle, name);
    if (!address) os_set_last_error(ENOENT);
    return address;
}

void os_free_library(os_library library)
{
    if (!library) return;
    dlclose(library->handle);
    delete library;
}

const char* os_library_error() { return last_failure.c_str(); }

void os_set_library_dir(const char* dir) { library_dir_override = dir ? dir : ""; }

bool os_library_dir(char* out, size_t size)
{
    if (!library_dir_override.empty()) return fits(library_dir_override, out, size);
    char program[4096];
    if (!os_executable_path(program, sizeof program)) return false;
    std::string folder = program;
    // Example: for /opt/q/bin/quorix the folder is /opt/q/bin and the parent is /opt/q. The result
    // is /opt/q/lib/quorix when that folder exists, else /opt/q/bin/lib/quorix.
    folder.erase(folder.find_last_of('/'));
    std::string parent = folder.substr(0, folder.find_last_of('/'));
    std::string installed = parent + "/lib/quorix";
    if (is_directory(installed)) return fits(installed, out, size);
    return fits(folder + "/lib/quorix", out, size);
}

bool os_library_path(const char* leaf, char* out, size_t size)
{
    char dir[4096];
    if (!os_library_dir(dir, sizeof dir)) return false;
    return fits(std::string(dir) + "/" + leaf, out, size);
}
