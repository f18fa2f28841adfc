// Copying the shipped data files, keeping what the user changed.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "platform/os_app.h"
#include "platform/os_file.h"
#include "toolkit/files/dirscan.h"
#include "toolkit/files/paths.h"
#include "toolkit/files/sys_file.h"
#include "app/install/install.h"

namespace {

// The file in the installation directory that remembers what each installed file held.
const char* const sums_name = "install.sums";

using Sums = std::map<std::string, uint64_t>;  // relative path -> checksum

// Gives one number for a file's whole contents; the sums file stores it so a later run can tell
// whether an installed file still holds what was last written there.
uint64_t checksum(const std::string& data)
{
    uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
    for (unsigned char c : data) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// A name the install log can hold on one line, and not a hidden or editor file.
bool shippable_name(const char* name)
{
    // The log is read line by line, so a control character such as a newline would split an entry.
    // Rejecting the empty name here is also what makes the back() call below valid.
    if (name[0] == '.' || name[0] == '\0') return false;
    for (const char* p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) < 32) return false;
    std::string text(name);
    return text.back() != '~';
}

bool exists(const std::string& path, os_file_info* out_info)
{
    return os_file_stat(path.c_str(), out_info);
}

// The regular files of FOLDER, as paths relative to it.
tk_err collect(const std::string& folder, std::vector<std::string>* out)
{
    // The filter also applies to folder names, so hidden folders and everything inside them are
    // skipped. The folder list is not used.
    std::vector<std::string> files, folders;
    TK_TRY(install_list_tree(folder, shippable_name, &files, &folders));
    // Strips FOLDER and its slash: with folder "/s", the file "/s/a/b.txt" becomes "a/b.txt".
    for (const std::string& file : files) out->push_back(file.substr(folder.size() + 1));
    return nullptr;
}

tk_err read_whole(const std::string& path, std::string* out)
{
    // Reads in 64 KiB chunks until a read returns nothing or fails. On failure, OUT keeps whatever
    // was read before the error.
    out->clear();
    os_file file;
    TK_TRY(tk_sys_create_file(path.c_str(), OS_OPEN_READ, &file));
    tk_err err = nullptr;
    char buffer[65536];
    for (;;) {
        size_t count = 0;
        err = tk_sys_read_file(file, buffer, sizeof buffer, &count);
        if (err || count == 0) break;
        out->append(buffer, count);
    }
    static tk_error_block kept;
    err = tk_error_keep(&kept, nullptr, err);
    // The handle is closed even after a read error, and the read error takes precedence over any
    // close error.
    tk_err close_err = tk_sys_close_handle(file);
    return err ? err : close_err;
}

Sums read_sums(const std::string& path)
{
    Sums sums;
    std::string text;
    // Any failure to read yields an empty map, so no file has a recorded sum.
    if (read_whole(path, &text)) return sums;  // no sums yet: a first install
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        unsigned long long value = 0;
        int used = 0;
        // A line is 16 hex digits, one space, then the path, so the path starts at offset 17.
        // Lines that don't fit this are skipped, and a repeated path keeps its last value.
        if (line.size() > 17 && std::sscanf(line.c_str(), "%16llx %n", &value, &used) == 1 && used == 17)
            sums[line.substr(17)] = value;
    }
    return sums;
}

std::string format_sums(const Sums& sums)
{
    std::string text;
    for (const auto& [path, value] : sums) {
        char hex[24];
        // Writes the layout read_sums parses, e.g. "00000000000000ab a/b.txt". The map keeps lines
        // sorted by path.
        std::snprintf(hex, sizeof hex, "%016llx ", static_cast<unsigned long long>(value));
        text += hex + path + "\n";
    }
    return text;
}

// Adds the folders between TARGET and the file RELATIVE to FOLDERS.
void add_folders(const std::string& target, const std::string& relative, std::set<std::string>* folders)
{
    // For "a/b/c.txt" this adds TARGET/a and TARGET/a/b. A file at the top level adds none.
    for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
        folders->insert(target + "/" + relative.substr(0, slash));
}

}  // namespace

bool install_exists(const std::string& path)
{
    os_file_info info;
    return exists(path, &info);
}

bool install_made(const InstallPlan& plan, const std::string& path, bool before)
{
    // True when PATH exists now and either didn't exist before, or the earlier install log lists
    // it. A reinstall therefore still claims what the first install made.
    return install_exists(path) && (!before || plan.earlier.count(path));
}

tk_err install_list_tree(const std::string& folder, bool (*keep)(const char* name), std::vector<std::string>* files,
                         std::vector<std::string>* folders)
{
    os_file_info info;
    // A missing folder, or a path that is not a folder, lists nothing and is not an error.
    if (!exists(folder, &info) || !(info.attributes & OS_ATTR_DIRECTORY)) return nullptr;
    os_find saved;
    // The scan state is saved before this folder's scan and restored after it. Subfolders are
    // entered only after the restore, so scans never interleave.
    tk_dir_scan_save(&saved);
    tk_err err = nullptr;
    std::vector<std::string> subfolders;
    for (;;) {
        tk_dir_entry entry;
        bool done = false;
        err = tk_dir_scan_raw(folder.c_str(), "*", &entry, &done);
        if (err || done) break;
        if (std::strcmp(entry.name, ".") == 0 || std::strcmp(entry.name, "..") == 0 || !keep(entry.name)) continue;
        std::string path = folder + "/" + entry.name;
        if (entry.info.attributes & OS_ATTR_DIRECTORY)
            subfolders.push_back(path);
        else if (!(entry.info.attributes & OS_ATTR_SYSTEM))
            files->push_back(path);
    }
    tk_dir_scan_restore(saved);
    TK_TRY(err);
    // Each folder is listed before the folders inside it, so reading the list backwards gives
    // deepest first.
    for (const std::string& sub : subfolders) {
        folders->push_back(sub);
        TK_TRY(install_list_tree(sub, keep, files, folders));
    }
    return nullptr;
}

tk_err install_make_folders(const std::string& folder)
{
    os_file_info info;
    if (exists(folder, &info)) return nullptr;
    size_t slash = folder.rfind('/');
    // Parents are made first. The slash > 0 test stops "/x" from recursing into an empty path.
    if (slash != std::string::npos && slash > 0) TK_TRY(install_make_folders(folder.substr(0, slash)));
    return tk_sys_create_directory(folder.c_str());
}

void install_say(const InstallPlan& plan, const std::string& line)
{
    if (!plan.quiet) std::printf("%s\n", line.c_str());
}

tk_err install_write_text(const std::string& path, const std::string& text)
{
    // A name of this process's own: two first runs at the same moment each write their own
    // temporary file, and whichever renames last leaves a whole file.
    static int written = 0;
    // The counter separates several writes by one process, e.g. "install.log.new.1234.2".
    std::string temp = path + ".new." + std::to_string(os_process_id()) + "." + std::to_string(++written);
    os_file file;
    TK_TRY(tk_sys_create_file(temp.c_str(), OS_OPEN_CREATE, &file));
    size_t done = 0;
    tk_err err = nullptr;
    while (!err && done < text.size()) {
        size_t count = 0;
        err = tk_sys_write_file(file, text.data() + done, text.size() - done, &count);
        // A write that makes no progress and reports no error would loop forever, so it counts as
        // a failure.
        if (!err && count == 0) err = tk_make_error(TK_ERR_WRITE);
        done += count;
    }
    // The data is synced before the rename, so PATH holds either its old contents or all of the
    // new text.
    if (!err && !os_file_sync(file)) err = tk_os_last_error("FlushFileBuffers", "%s", temp.c_str());
    tk_err close_err = tk_sys_close_handle(file);
    if (!err) err = close_err;
    if (!err && !os_file_rename(temp.c_str(), path.c_str()))
        err = tk_os_last_error("MoveFileEx", "%s", path.c_str());
    // On any failure the temporary file is removed and PATH is left as it was.
    if (err) os_file_delete(temp.c_str());
    return err;
}

tk_err install_data_files(const InstallPlan& plan, InstallRecord* record)
{
    TK_TRY(install_make_folders(plan.target));
    std::vector<std::string> shipped;
    os_file_info info;
    if (!plan.source.empty() && exists(plan.source, &info) && (info.attributes & OS_ATTR_DIRECTORY))
        TK_TRY(collect(plan.source, &shipped));
    else
        install_say(plan, "No data files to copy (" + (plan.source.empty() ? std::string("none given") : plan.source) + ")");
    // Sorted so that binary_search can be used on this list below.
    std::sort(shipped.begin(), shipped.end());

    const std::string sums_path = plan.target + "/" + sums_name;
    Sums old_sums = read_sums(sums_path);
    Sums new_sums;
    std::set<std::string> folders;

    for (const std::string& relative : shipped) {
        std::string from = plan.source + "/" + relative;
        std::string to = plan.target + "/" + relative;
        std::string data;
        TK_TRY(read_whole(from, &data));
        uint64_t shipped_sum = checksum(data);
        add_folders(plan.target, relative, &folders);
        TK_TRY(install_make_folders(to.substr(0, to.rfind('/'))));
        // The file is recorded whether it is written or kept, so the uninstaller removes it in
        // either case.
        record->files.push_back(to);

        std::string current;
        bool present = exists(to, &info) && !(info.attributes & OS_ATTR_DIRECTORY);
        if (present) TK_TRY(read_whole(to, &current));
        uint64_t current_sum = checksum(current);
        auto old = old_sums.find(relative);
        // Example: installed with sum S1, now shipped with S2. If the file holds S2, nothing is
        // written. If it still holds S1, it is overwritten ("Updated"). Any other contents are
        // kept.
        if (present && current_sum == shipped_sum) {
            new_sums[relative] = shipped_sum;
        } else if (!present || (old != old_sums.end() && old->second == current_sum)) {
            TK_TRY(install_write_text(to, data));
            new_sums[relative] = shipped_sum;
            install_say(plan, (present ? "Updated " : "Installed ") + to);
        } else {
            // The user changed it (the Choices window writes config.txt, for one): keep theirs.
            if (old != old_sums.end()) new_sums[relative] = old->second;
            install_say(plan, "Kept " + to + " (changed since it was installed)");
        }
    }

    // Files an earlier version shipped and this one does not: removed unless the user changed them.
    for (const auto& [relative, sum] : old_sums) {
        // Only paths that were in the old sums and are no longer shipped reach the removal step.
        if (new_sums.count(relative) || std::binary_search(shipped.begin(), shipped.end(), relative)) continue;
        std::string path = plan.target + "/" + relative;
        std::string current;
        // Missing or unreadable files are skipped, and their sums drop out of the new sums file.
        if (!exists(path, &info) || read_whole(path, &current)) continue;
        if (checksum(current) == sum) {
            TK_TRY(tk_sys_delete_file(path.c_str()));
            install_say(plan, "Removed " + path + " (no longer shipped)");
        } else {
            // A changed file is kept and logged for the uninstaller, but without a sum it is not
            // considered again.
            record->files.push_back(path);
        }
        // Its folders stay part of the installation while they exist.
        if (exists(path.substr(0, path.rfind('/')), &info)) add_folders(plan.target, relative, &folders);
    }

    // The sums are written only after every copy succeeds. An earlier error returns before this
    // point and leaves the old sums in place.
    TK_TRY(install_write_text(sums_path, format_sums(new_sums)));
    record->files.push_back(sums_path);
    // Deepest folders first, so each is empty by the time the uninstaller reaches it; the
    // installation directory goes last, with whatever is left in it.
    record->folders.assign(folders.rbegin(), folders.rend());
    // The installation directory is written to the log as its "dirw:" entry.
    record->tree = plan.target;
    return nullptr;
}
