// Temporary file numbers, their paths and the run's scrap directory.
#include "app/image/tempfile.h"

#include <cerrno>
#include <cstring>
#include <set>

#include "platform/os_dir.h"
#include "platform/os_env.h"
#include "platform/os_error.h"
#include "platform/os_scrap_file.h"
#include "toolkit/base/report.h"
#include "toolkit/base/strfmt.h"

namespace {

constexpr size_t path_capacity = 1024;
constexpr int32_t group_bits = 5;
constexpr int32_t group_count = 6;            // bits 25-29 down to 0-4
constexpr int32_t largest_number = (1 << 30) - 1;

char scrap_path[260] = "";                    // the ScrapPath choice
char base_dir[path_capacity] = "";            // taken at start-up
char run_dir[path_capacity] = "";             // set when the run directory exists
int run_lock = -1;                            // keeps other runs from deleting it
std::set<int32_t> taken;                      // numbers in use, 0 (the run directory) included

const char* application_name()
{
    const char* name = tk_app_name();
    // An empty name would make every all-digit entry of the base look like an old run.
    return name && name[0] ? name : "Quorix";
}

// The per-user cache folder's "quorix", else the same under the system's temporary folder.
void default_base(char* out, size_t capacity)
{
    if (os_user_dir(OS_USER_CACHE, "quorix", out, capacity)) return;
    const char* tmp = os_getenv("TMPDIR");
    tk_snprintf(capacity, nullptr, out, "%s/quorix", tmp && tmp[0] == '/' ? tmp : "/tmp");
}

void choose_base()
{
    if (scrap_path[0])
        tk_strncpy_quiet(base_dir, scrap_path, sizeof base_dir);
    else
        default_base(base_dir, sizeof base_dir);
    // Drop trailing separators so that the names joined on below have exactly one.
    size_t length = std::strlen(base_dir);
    while (length > 1 && base_dir[length - 1] == '/') base_dir[--length] = '\0';
}

// True when NAME is the application name followed by one or more decimal digits only.
bool is_old_run_name(const char* name)
{
    const char* app = application_name();
    size_t app_length = std::strlen(app);
    if (std::strncmp(name, app, app_length) != 0) return false;
    const char* digits = name + app_length;
    if (!*digits) return false;
    for (const char* c = digits; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    return true;
}

void remove_old_run(const char* name)
{
    if (!is_old_run_name(name)) return;
    char path[path_capacity];
    if (tk_snprintf(sizeof path, nullptr, path, "%s/%s", base_dir, name)) return;
    int lock = -1;
    if (!os_scrap_lock_dir(path, &lock)) {
        // Held by a running copy of the program: its scrap files are in use.
        if (os_last_error() == EWOULDBLOCK) return;
    }
    os_scrap_remove_tree(path);
    os_scrap_unlock_dir(lock);
}

// Size of the range of numbers below directory number DIRECTORY (its own files and subdirectories
// lie in DIRECTORY + 1 ... DIRECTORY + span - 1).
int64_t directory_span(int32_t directory)
{
    if (directory == 0) return int64_t{1} << (group_bits * group_count);
    int32_t shift = 0;
    while (((directory >> shift) & 31) == 0) shift += group_bits;
    return int64_t{1} << shift;
}

// The directory numbers on the way to NUMBER, outermost first (the run directory excluded).
int ancestors_of(int32_t number, int32_t* out)
{
    int count = 0;
    for (int group = group_count - 1; group >= 1; --group) {
        int32_t prefix_mask = ~((int32_t{1} << (group * group_bits)) - 1);
        int32_t prefix = number & prefix_mask;
        int32_t value = (number >> (group * group_bits)) & 31;
        if (value != 0 && prefix != number) out[count++] = prefix;
    }
    return count;
}

// Creates the run directory: the first free <application><n> under the base, locked for this run.
tk_err make_run_dir()
{
    if (!base_dir[0]) choose_base();
    if (!os_scrap_make_dirs(base_dir)) return tk_os_last_error_always("CreateDirectory", "%s", base_dir);
    for (int run = 0; run < 1000; ++run) {
        char path[path_capacity];
        TK_TRY(tk_snprintf(sizeof path, nullptr, path, "%s/%s%d", base_dir, application_name(), run));
        if (!os_scrap_make_dir(path)) {
            // Another running copy keeps its own directory; anything else is a real failure.
            if (os_last_error() == EEXIST) continue;
            return tk_os_last_error_always("CreateDirectory", "%s", path);
        }
        if (!os_scrap_lock_dir(path, &run_lock)) run_lock = -1;  // unlockable file systems still work
        tk_strncpy_quiet(run_dir, path, sizeof run_dir);
        taken.insert(0);
        return nullptr;
    }
    return tk_os_error(EEXIST, "CreateDirectory", "%s", base_dir);
}

void remove_empty_directories(int32_t number)
{
    int32_t ancestors[group_count];
    int count = ancestors_of(number, ancestors);
    for (int i = count - 1; i >= 0; --i) {
        int32_t directory = ancestors[i];
        if (!taken.count(directory)) continue;
        auto next = taken.upper_bound(directory);
        if (next != taken.end() && *next < directory + directory_span(directory)) return;
        char path[path_capacity];
        if (!temp_file_path(directory, path, sizeof path)) os_dir_remove(path);
        taken.erase(directory);
    }
}

}  // namespace

const char* temp_scrap_path() { return scrap_path; }

tk_err temp_set_scrap_path(const char* path) { return xzstrncpyu(scrap_path, path ? path : "", sizeof scrap_path); }

tk_err temp_files_init()
{
    choose_base();
    // A missing base just means there is nothing to clean up.
    char pattern[path_capacity];
    TK_TRY(tk_snprintf(sizeof pattern, nullptr, pattern, "%s/%s*", base_dir, application_name()));
    os_find search = nullptr;
    os_find_data found;
    for (bool more = os_find_first(pattern, &search, &found); more; more = os_find_next(search, &found))
        remove_old_run(found.name);
    os_find_close(search);
    return nullptr;
}

const char* temp_run_dir() { return run_dir; }

tk_err temp_file_take(int32_t* out_number)
{
    if (!run_dir[0]) TK_TRY(make_run_dir());
    int32_t number = 1;
    for (int32_t used : taken) {
        if (used < number) continue;
        if (used > number) break;
        ++number;
        if (number % 32 == 0) ++number;
    }
    if (number > largest_number) return tk_make_error(TK_ERR_NO_MEMORY);

    int32_t ancestors[group_count];
    int count = ancestors_of(number, ancestors);
    for (int i = 0; i < count; ++i) {
        if (taken.count(ancestors[i])) continue;
        char path[path_capacity];
        TK_TRY(temp_file_path(ancestors[i], path, sizeof path));
        if (!os_scrap_make_dir(path) && os_last_error() != EEXIST) {
            tk_err err = tk_os_last_error_always("CreateDirectory", "%s", path);
            remove_empty_directories(number);
            return err;
        }
        taken.insert(ancestors[i]);
    }
    taken.insert(number);
    *out_number = number;
    return nullptr;
}

tk_err temp_file_path(int32_t number, char* out_path, size_t capacity)
{
    if (!run_dir[0]) TK_TRY(make_run_dir());
    TK_TRY(xzstrncpyu(out_path, run_dir, capacity));
    size_t length = std::strlen(out_path);
    for (int group = group_count - 1; group >= 0; --group) {
        int32_t value = (number >> (group * group_bits)) & 31;
        if (value == 0) continue;
        int written = 0;
        TK_TRY(tk_snprintf(capacity - length, &written, out_path + length, "/%c%02d", group ? 'D' : 'F',
                           static_cast<int>(value)));
        length += static_cast<size_t>(written);
    }
    return nullptr;
}

void temp_file_free(int32_t number)
{
    if (number <= 0) return;
    taken.erase(number);
    remove_empty_directories(number);
}

void temp_files_shutdown()
{
    if (run_dir[0]) os_scrap_remove_tree(run_dir);
    os_scrap_unlock_dir(run_lock);
    run_lock = -1;
    run_dir[0] = '\0';
    base_dir[0] = '\0';
    taken.clear();
}
