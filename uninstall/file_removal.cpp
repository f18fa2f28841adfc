// Files, folders and folder trees removed through folder handles, never through a symbolic link.
#include "uninstall/file_removal.h"

#include <cerrno>
#include <vector>

#include "platform/os_dir_at.h"
#include "platform/os_error.h"
#include "uninstall/messages.h"

namespace {

// Deeper trees are not an installation's: each level holds a folder handle open.
constexpr int max_depth = 256;

// An open folder, closed when it goes.
struct Folder {
    os_dir_handle handle = OS_NO_DIR;
    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() { os_dir_close(handle); }
    void take(os_dir_handle other)
    {
        os_dir_close(handle);
        handle = other;
    }
};

enum Reach { REACHED, ABSENT, STOPPED };  // STOPPED: reported already

void not_removed(un_file_work* work, const std::string& path, const char* operation, int code)
{
    un_report_add(work->report, UN_NOT_REMOVED, path, un_os_reason(operation, code));
}

// Opens the folder NAME inside PARENT, refusing a symbolic link; problems are reported against
// PATH, the entry being carried out.
Reach open_below(un_file_work* work, const Folder& parent, const std::string& name, const std::string& path,
                 Folder* out)
{
    os_entry_info info;
    if (!os_dir_stat_at(parent.handle, name.c_str(), &info)) {
        if (os_last_error() == ENOENT) return ABSENT;
        not_removed(work, path, "fstatat", os_last_error());
        return STOPPED;
    }
    if (info.kind == OS_ENTRY_LINK) {
        un_report_add(work->report, UN_REFUSED, path, un_msg("WHYVIA"));
        return STOPPED;
    }
    if (info.kind != OS_ENTRY_DIRECTORY) return ABSENT;
    os_dir_handle handle;
    if (!os_dir_open_at(parent.handle, name.c_str(), &handle)) {
        int code = os_last_error();
        if (code == ENOENT) return ABSENT;
        // Replaced by a link since it was looked at.
        if (code == ELOOP || code == ENOTDIR) {
            un_report_add(work->report, UN_REFUSED, path, un_msg("WHYVIA"));
        } else {
            not_removed(work, path, "openat", code);
        }
        return STOPPED;
    }
    out->take(handle);
    return REACHED;
}

// Opens the folder that holds the entry's last component, and names that component.
Reach open_parent(un_file_work* work, const un_placement& placement, Folder* out_parent, std::string* out_name)
{
    std::vector<std::string> root;
    un_path_split(placement.root->path, &root);
    if (placement.below.empty()) {
        // The root folder itself: the folders above it are the user's own, so links there are
        // followed; the root's own name is looked at without following.
        os_dir_handle handle;
        if (root.empty() || !os_dir_open(un_path_join(root, root.size() - 1).c_str(), &handle)) {
            if (os_last_error() == ENOENT || os_last_error() == ENOTDIR) return ABSENT;
            not_removed(work, placement.path, "open", os_last_error());
            return STOPPED;
        }
        out_parent->take(handle);
        *out_name = root.back();
        return REACHED;
    }
    os_dir_handle handle;
    if (!os_dir_open(placement.root->path.c_str(), &handle)) {
        int code = os_last_error();
        if (code == ENOENT) return ABSENT;
        if (code != ELOOP && code != ENOTDIR) {
            not_removed(work, placement.path, "open", code);
            return STOPPED;
        }
        // Not a folder: a link to one (refused) or something else (nothing can be below it).
        Folder above;
        os_entry_info info;
        if (os_dir_open(un_path_join(root, root.size() - 1).c_str(), &above.handle) &&
            os_dir_stat_at(above.handle, root.back().c_str(), &info) && info.kind == OS_ENTRY_LINK) {
            un_report_add(work->report, UN_REFUSED, placement.path, un_msg("WHYVIA"));
            return STOPPED;
        }
        return ABSENT;
    }
    out_parent->take(handle);
    for (size_t i = 0; i + 1 < placement.below.size(); ++i) {
        Folder next;
        // A link on the way refuses the entry itself, whatever it names.
        Reach reach = open_below(work, *out_parent, placement.below[i], placement.path, &next);
        if (reach != REACHED) return reach;
        out_parent->take(next.handle);
        next.handle = OS_NO_DIR;
    }
    *out_name = placement.below.back();
    return REACHED;
}

// Deletes the file NAME inside FOLDER, unless it is read-only.
void delete_file(un_file_work* work, const un_root* root, const Folder& folder, const std::string& name,
                 const std::string& path, const os_entry_info& info, const std::string& why)
{
    if (info.kind != OS_ENTRY_LINK && info.read_only) {
        un_report_add(work->report, UN_NOT_REMOVED, path, un_msg("WHYRO"));
        return;
    }
    if (!os_dir_unlink_at(folder.handle, name.c_str())) {
        if (os_last_error() != ENOENT) not_removed(work, path, "unlinkat", os_last_error());
        return;
    }
    un_report_add(work->report, UN_REMOVED, path, why);
    work->touched.insert(root->path);
}

// Removes the folder NAME inside FOLDER when it is empty. LISTED folders that are not empty are
// reported as kept; others are left to what they hold.
void remove_folder(un_file_work* work, const un_root* root, const Folder& folder, const std::string& name,
                   const std::string& path, bool listed, const std::string& why)
{
    if (os_dir_remove_at(folder.handle, name.c_str())) {
        un_report_add(work->report, UN_REMOVED, path, why);
        work->touched.insert(root->path);
        return;
    }
    int code = os_last_error();
    if (code == ENOENT) return;
    if (code != ENOTEMPTY) {
        not_removed(work, path, "unlinkat", code);
    } else if (listed) {
        un_report_add(work->report, UN_KEPT, path, un_msg("WHYFULL"));
    }
}

// Empties the folder FOLDER at PATH: what the log lists goes; what it does not list goes too when
// the user asked for the files they added to be removed and the root holds such files, and is
// reported as kept otherwise.
void empty_tree(un_file_work* work, const un_root* root, const Folder& folder, const std::string& path, int depth)
{
    std::vector<std::string> names;
    if (!os_dir_names(folder.handle, &names)) {
        not_removed(work, path, "readdir", os_last_error());
        return;
    }
    const bool unlisted_go = work->remove_added && root->user_files;
    const std::string unlisted_why = un_msg(root->user_files ? "WHYADDED" : "WHYOTHER");
    for (const std::string& name : names) {
        const std::string child = path + "/" + name;
        const bool listed = work->listed->count(child) != 0;
        os_entry_info info;
        if (!os_dir_stat_at(folder.handle, name.c_str(), &info)) {
            if (os_last_error() != ENOENT) not_removed(work, child, "fstatat", os_last_error());
            continue;
        }
        if (info.kind == OS_ENTRY_DIRECTORY) {
            if (depth >= max_depth) {
                un_report_add(work->report, UN_NOT_REMOVED, child, un_msg("WHYDEEP"));
                continue;
            }
            Folder sub;
            if (open_below(work, folder, name, child, &sub) != REACHED) continue;
            empty_tree(work, root, sub, child, depth + 1);
            if (listed || unlisted_go) {
                remove_folder(work, root, folder, name, child, listed, listed ? std::string() : unlisted_why);
            } else {
                std::vector<std::string> left;
                if (os_dir_names(sub.handle, &left) && left.empty())
                    un_report_add(work->report, UN_KEPT, child, unlisted_why);
            }
            continue;
        }
        if (listed) {
            // Listed files were met as entries of their own; one still here failed then.
            if (!un_report_has(*work->report, child)) delete_file(work, root, folder, name, child, info, {});
        } else if (unlisted_go) {
            delete_file(work, root, folder, name, child, info, unlisted_why);
        } else {
            un_report_add(work->report, UN_KEPT, child, unlisted_why);
        }
    }
}

}  // namespace

void un_remove_path(un_file_work* work, un_entry_kind kind, const un_placement& placement)
{
    Folder parent;
    std::string name;
    if (open_parent(work, placement, &parent, &name) != REACHED) return;
    const std::string& path = placement.path;
    os_entry_info info;
    if (!os_dir_stat_at(parent.handle, name.c_str(), &info)) {
        if (os_last_error() != ENOENT) not_removed(work, path, "fstatat", os_last_error());
        return;
    }
    const bool folder_entry = kind == UN_DIR || kind == UN_DIRW;
    if (info.kind == OS_ENTRY_LINK && folder_entry) {
        un_report_add(work->report, UN_REFUSED, path, un_msg("WHYLINK"));
        return;
    }
    if (info.kind != OS_ENTRY_DIRECTORY) {
        if (kind == UN_DIR)
            un_report_add(work->report, UN_NOT_REMOVED, path, un_msg("WHYNOTDIR"));
        else
            delete_file(work, placement.root, parent, name, path, info, {});
        return;
    }
    if (!folder_entry) {
        un_report_add(work->report, UN_NOT_REMOVED, path, un_msg("WHYDIR"));
        return;
    }
    if (kind == UN_DIRW) {
        Folder tree;
        if (open_below(work, parent, name, path, &tree) != REACHED) return;
        empty_tree(work, placement.root, tree, path, 0);
    }
    remove_folder(work, placement.root, parent, name, path, true, {});
}
