// The registry calls over the per-user store file: cached reads, locked atomic writes.
#include "platform/os_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/os_env.h"
#include "platform/os_error.h"

// State behind an open handle. Each call looks the key up again by root and normalised path, so a
// handle names a path rather than a node. If the key is deleted after opening, a read through the
// handle gets ENOENT. The access bits are checked by each value call.
struct os_hkey_state {
    int root;
    std::string path;  // normalised
    unsigned access;
};

namespace {

// Files larger than this are not a registry this program wrote; only their start is read.
constexpr size_t max_store_bytes = 64u << 20;

// The store as last read, and what the file looked like then.
struct Cache {
    // Path of the store whose contents are cached. When the path changes, the whole cache is
    // reset.
    std::string file;
    // True only while the stat fields below describe the file that `store` was parsed from. False
    // forces the next refresh to stat and parse again.
    bool valid = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec mtime {};
    // Parsed contents. modify's changes are applied here first, then written out by save.
    os_reg_store store;
};
// Shared by every call that reads or changes the registry. Each of those calls holds `lock` while
// it touches the cache.
Cache cache;
// Serialises threads of this process only. Other processes are kept out by the flock taken in
// modify.
std::mutex lock;

// Leaves CODE as the platform's last error and hands it back, so a call can end with `return
// result(...)`.
int result(int code)
{
    os_set_last_error(code);
    return code;
}

// A non-empty QUORIX_REGISTRY wins. Otherwise the path comes from the user config directory. An
// empty string means no path could be made, and callers turn that into ENOENT.
std::string store_file()
{
    const char* over = os_getenv("QUORIX_REGISTRY");
    if (over && *over) return over;
    char path[4096];
    if (!os_user_dir(OS_USER_CONFIG, "quorix/registry", path, sizeof path)) return {};
    return path;
}

// Records the file's identity so same_file can later tell whether the file on disk changed.
void remember(const struct stat& st)
{
    cache.valid = true;
    cache.device = st.st_dev;
    cache.inode = st.st_ino;
    cache.size = st.st_size;
    cache.mtime = st.st_mtim;
}

// All of device, inode, size and nanosecond mtime must match. A store replaced by rename gets a
// new inode, so it is noticed even when size and mtime agree.
bool same_file(const Cache& c, const struct stat& st)
{
    return c.valid && c.device == st.st_dev && c.inode == st.st_ino && c.size == st.st_size &&
           c.mtime.tv_sec == st.st_mtim.tv_sec && c.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

// Brings the cache up to date with the file. A missing file is an empty registry; an unreadable
// one reads as empty too (writing will then report the failure).
int refresh()
{
    std::string file = store_file();
    if (file.empty()) return ENOENT;
    // A different path means the cached store belongs to another file, so it is dropped.
    if (file != cache.file) {
        cache = Cache{};
        cache.file = file;
    }
    struct stat st;
    // Without a file the store is empty. valid stays false so the next call stats again and
    // notices the file once it appears.
    if (stat(file.c_str(), &st) != 0) {
        cache.store.keys.clear();
        cache.valid = false;
        return 0;
    }
    // The file is unchanged since it was last parsed, so the cached store is reused without
    // reading.
    if (same_file(cache, st)) return 0;
    std::string text;
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[65536];
        for (;;) {
            ssize_t count = read(fd, buffer, sizeof buffer);
            // A read interrupted by a signal is retried rather than taken as end of file.
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;
            text.append(buffer, static_cast<size_t>(count));
            if (text.size() >= max_store_bytes) break;
        }
        close(fd);
    }
    // Parsing clears the store first, so the cache holds exactly what this text says.
    os_reg_store_parse(&cache.store, text.data(), text.size());
    remember(st);
    return 0;
}

// Creates the folders above FILE.
int make_parents(const std::string& file)
{
    // The search starts at index 1 so a leading "/" never yields mkdir(""). For
    // "/home/u/.config/quorix/registry" it makes "/home", "/home/u", "/home/u/.config" and
    // "/home/u/.config/quorix", but not the last component.
    for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
        std::string folder = file.substr(0, slash);
        // Folders that already exist are fine. Any other failure stops and reports its errno.
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

int write_all(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t count = write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        // A write that returns 0 is reported as EIO instead of looping forever.
        if (count <= 0) return count < 0 ? errno : EIO;
        done += static_cast<size_t>(count);
    }
    return 0;
}

// Writes the cached store to a temporary file and renames it over the store.
int save()
{
    const std::string& file = cache.file;
    // The process id keeps temporary names of different processes apart.
    std::string temp = file + ".new-" + std::to_string(getpid());
    std::string text = os_reg_store_format(cache.store);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int code = write_all(fd, text);
    // The data is flushed to disk before the rename makes it the store, so a crash leaves the old
    // file or the complete new one.
    if (code == 0 && fsync(fd) != 0) code = errno;
    if (close(fd) != 0 && code == 0) code = errno;
    // rename replaces the store in one step. Readers see the old contents or the new, never a mix.
    if (code == 0 && rename(temp.c_str(), file.c_str()) != 0) code = errno;
    if (code != 0) {
        // On any failure the store file is left as it was and the partial temporary file is
        // removed.
        unlink(temp.c_str());
        return code;
    }
    struct stat st;
    // Recording the new file's stat stops the next refresh from re-reading what was just written.
    // If this stat fails, the old stat stays and the next call parses the file again.
    if (stat(file.c_str(), &st) == 0) remember(st);
    return 0;
}

// Runs CHANGE on the up-to-date store while holding the store's lock file, and saves the store
// when CHANGE reports that it changed something. CHANGE returns an error code.
template <class Change>
int modify(Change change)
{
    std::string file = store_file();
    if (file.empty()) return ENOENT;
    // The parents must exist before the lock file, which lives beside the store, can be created.
    if (int code = make_parents(file)) return code;
    // The lock is held on a separate file because the store itself is replaced by rename, and a
    // lock on its old inode would not bind the next writer.
    int lock_fd = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0) return errno;
    int code;
    // flock interrupted by a signal is retried until it succeeds or fails for another reason.
    do code = flock(lock_fd, LOCK_EX);
    while (code != 0 && errno == EINTR);
    if (code != 0) {
        code = errno;
        close(lock_fd);
        return code;
    }
    // Refreshing under the lock folds in other processes' changes before CHANGE is applied, so
    // saving cannot discard them.
    code = refresh();
    bool changed = false;
    if (code == 0) code = change(&changed);
    // CHANGE leaves `changed` false when the store already matched, and then nothing is written.
    if (code == 0 && changed) code = save();
    // Whatever failed, the next call reads the file again rather than trusting the cache.
    if (code != 0) cache.valid = false;
    flock(lock_fd, LOCK_UN);
    close(lock_fd);
    return code;
}

// Roots are the indices of os_reg_root, 0 to OS_REG_ROOT_COUNT - 1.
bool valid_root(int root) { return root >= 0 && root < OS_REG_ROOT_COUNT; }

// Copies SIZE bytes to DATA when there is room, reporting the size as the registry does.
int give(const std::string& bytes, void* data, size_t* in_out_size)
{
    size_t room = in_out_size ? *in_out_size : 0;
    if (in_out_size) *in_out_size = bytes.size();
    if (!data) return 0;
    if (room < bytes.size()) return ERANGE;
    std::memcpy(data, bytes.data(), bytes.size());
    return 0;
}

}  // namespace

// *OUT_KEY is cleared first, so it is null after any failure.
int os_reg_open_key(int root, const char* path, unsigned access, os_hkey* out_key)
{
    *out_key = nullptr;
    if (!valid_root(root)) return result(EINVAL);
    std::lock_guard<std::mutex> guard(lock);
    if (int code = refresh()) return result(code);
    std::string normal = os_reg_normalise(path ? path : "");
    // An empty path opens the root, which needs no entry in the store. Any other path must already
    // exist.
    if (!normal.empty() && !os_reg_store_find(&cache.store, root, normal)) return result(ENOENT);
    *out_key = new os_hkey_state{root, normal, access};
    return result(0);
}

// Creating through modify saves only when the key was missing. os_reg_store_create also adds any
// missing parents. For an empty path it adds the root's own entry when absent.
int os_reg_create_key(int root, const char* path, unsigned access, os_hkey* out_key)
{
    *out_key = nullptr;
    if (!valid_root(root)) return result(EINVAL);
    std::lock_guard<std::mutex> guard(lock);
    std::string normal = os_reg_normalise(path ? path : "");
    int code = modify([&](bool* changed) {
        if (!os_reg_store_find(&cache.store, root, normal)) {
            os_reg_store_create(&cache.store, root, normal);
            *changed = true;
        }
        return 0;
    });
    if (code) return result(code);
    *out_key = new os_hkey_state{root, normal, access};
    return result(0);
}

int os_reg_close_key(os_hkey key)
{
    delete key;
    return result(0);
}

// The type is stored before give runs, so it is set even when the data does not fit.
int os_reg_query_value(os_hkey key, const char* name, uint32_t* out_type, void* data, size_t* in_out_size)
{
    if (!key) return result(EBADF);
    if (!(key->access & OS_KEY_READ)) return result(EACCES);
    std::lock_guard<std::mutex> guard(lock);
    if (int code = refresh()) return result(code);
    os_reg_key_node* node = os_reg_store_find(&cache.store, key->root, key->path);
    os_reg_value* value = node ? os_reg_store_value(node, name ? name : "") : nullptr;
    if (!value) return result(ENOENT);
    if (out_type) *out_type = value->type;
    return result(give(value->data, data, in_out_size));
}

// DATA may be null only with SIZE 0, which sets an empty value.
int os_reg_set_value(os_hkey key, const char* name, uint32_t type, const void* data, size_t size)
{
    if (!key) return result(EBADF);
    if (!(key->access & OS_KEY_WRITE)) return result(EACCES);
    if (!data && size) return result(EINVAL);
    std::lock_guard<std::mutex> guard(lock);
    // The bytes are copied before locking the file, so the lambda compares and stores a private
    // copy.
    std::string bytes(static_cast<const char*>(data), size);
    const char* value_name = name ? name : "";
    return result(modify([&](bool* changed) {
        os_reg_key_node* node = os_reg_store_find(&cache.store, key->root, key->path);
        if (!node && !key->path.empty()) return ENOENT;  // deleted since it was opened
        // A handle on a root recreates the root's entry instead of failing.
        if (!node) node = os_reg_store_create(&cache.store, key->root, key->path);
        if (os_reg_value* value = os_reg_store_value(node, value_name)) {
            // Setting the same type and bytes again is not a change, so the file is not rewritten.
            if (value->type == type && value->data == bytes) return 0;
            value->type = type;
            value->data = bytes;
        } else {
            // A new value goes at the end, keeping the first-set order that enumeration and the
            // file follow.
            node->values.push_back(os_reg_value{value_name, type, bytes});
        }
        *changed = true;
        return 0;
    }));
}

int os_reg_delete_value(os_hkey key, const char* name)
{
    if (!key) return result(EBADF);
    if (!(key->access & OS_KEY_WRITE)) return result(EACCES);
    std::lock_guard<std::mutex> guard(lock);
    return result(modify([&](bool* changed) {
        os_reg_key_node* node = os_reg_store_find(&cache.store, key->root, key->path);
        os_reg_value* value = node ? os_reg_store_value(node, name ? name : "") : nullptr;
        if (!value) return ENOENT;
        // The index is recovered from the value's address inside node->values.
        node->values.erase(node->values.begin() + (value - node->values.data()));
        *changed = true;
        return 0;
    }));
}

int os_reg_delete_key(int root, const char* path)
{
    if (!valid_root(root)) return result(EINVAL);
    std::string normal = os_reg_normalise(path ? path : "");
    // Paths that normalise to nothing, such as "\\" or "", name the root too.
    if (normal.empty()) return result(EACCES);  // a root cannot be deleted
    std::lock_guard<std::mutex> guard(lock);
    return result(modify([&](bool* changed) {
        if (!os_reg_store_find(&cache.store, root, normal)) return ENOENT;
        // Only leaves can be deleted, so callers remove subkeys first.
        if (os_reg_store_has_subkeys(cache.store, root, normal)) return ENOTEMPTY;
        cache.store.keys.erase(os_reg_store_id(root, normal));
        *changed = true;
        return 0;
    }));
}

// INDEX counts values in the order they were first set.
int os_reg_enum_value(os_hkey key, uint32_t index, char* name, size_t name_size, uint32_t* out_type, void* data,
                      size_t* in_out_size)
{
    if (!key) return result(EBADF);
    if (!(key->access & OS_KEY_READ)) return result(EACCES);
    std::lock_guard<std::mutex> guard(lock);
    if (int code = refresh()) return result(code);
    os_reg_key_node* node = os_reg_store_find(&cache.store, key->root, key->path);
    // A root without an entry in the store simply has no values.
    if (!node) return result(key->path.empty() ? OS_ERROR_NO_MORE_ITEMS : ENOENT);
    if (index >= node->values.size()) return result(OS_ERROR_NO_MORE_ITEMS);
    const os_reg_value& value = node->values[index];
    // The name must fit with its NUL. A 5-character name needs NAME_SIZE of at least 6.
    if (!name || value.name.size() >= name_size) return result(ERANGE);
    std::memcpy(name, value.name.c_str(), value.name.size() + 1);
    if (out_type) *out_type = value.type;
    return result(give(value.data, data, in_out_size));
}

// Because os_reg_store_create inserts every parent and os_reg_delete_key removes only leaves, each
// direct child has its own map entry. This loop therefore visits each child once.
int os_reg_enum_key(os_hkey key, uint32_t index, char* name, size_t name_size)
{
    if (!key) return result(EBADF);
    if (!(key->access & OS_KEY_READ)) return result(EACCES);
    std::lock_guard<std::mutex> guard(lock);
    if (int code = refresh()) return result(code);
    // For HKCU\Software the prefix is "1\software\". For a root it is "1\" alone, since store ids
    // already put "\" after the root digit.
    std::string prefix = os_reg_store_id(key->root, key->path);
    if (!key->path.empty()) prefix.push_back('\\');
    uint32_t seen = 0;
    // Ids are sorted, so every descendant lies in one run starting at the prefix. The order is
    // that of the lower-cased ids.
    for (auto it = cache.store.keys.lower_bound(prefix); it != cache.store.keys.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        // Skips the key's own entry and grandchildren. Among "1\software\a", "1\software\a\x" and
        // "1\software\b", index 1 is "b".
        if (it->first.size() == prefix.size() || it->first.find('\\', prefix.size()) != std::string::npos) continue;
        if (seen++ != index) continue;
        const std::string& path = it->second.path;
        size_t slash = path.rfind('\\');
        // The leaf is cut from the stored path, so it keeps the case it was first created with.
        std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!name || leaf.size() >= name_size) return result(ERANGE);
        std::memcpy(name, leaf.c_str(), leaf.size() + 1);
        return result(0);
    }
    return result(OS_ERROR_NO_MORE_ITEMS);
}

bool os_reg_file_path(char* out, size_t size)
{
    std::string file = store_file();
    // SIZE must exceed the length so the NUL fits.
    if (file.empty() || file.size() >= size) return false;
    std::memcpy(out, file.c_str(), file.size() + 1);
    return true;
}

int os_reg_remove_empty_store()
{
    std::lock_guard<std::mutex> guard(lock);
    std::string file = store_file();
    struct stat st;
    // No file means nothing to remove, which counts as success.
    if (file.empty() || lstat(file.c_str(), &st) != 0) return result(0);
    return result(modify([&](bool*) {
        // Any entry, even a section with no values such as "[HKCU]", keeps the store.
        if (!cache.store.keys.empty()) return ENOTEMPTY;
        if (unlink(file.c_str()) != 0 && errno != ENOENT) return errno;
        // The lock file is unlinked while this process still holds its lock.
        unlink((file + ".lock").c_str());
        // The lambda never sets `changed`, so save does not write the file back. Clearing valid
        // makes the next call stat again and find no file.
        cache.valid = false;
        return 0;
    }));
}
