// Installing for the current user: the data files, the registry entries and the install log.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/install/install.h"
#include "platform/os_env.h"
#include "platform/os_file.h"
#include "toolkit/files/reg_paths.h"

namespace {

const char* const app_paths_key = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quorix.exe\\";
const char* const programs[] = {"quorix", "qxconvert", "quorix-uninstall", "qxinstall"};
const char* const manual_pages[] = {"quorix.1", "qxconvert.1"};

// The program NAME the desktop runs: the installed one, else the one beside this program.
std::string program_path(const InstallPlan& plan, const char* name)
{
    std::string path = (plan.bin.empty() ? install_program_folder() : plan.bin) + "/" + name;
    return install_exists(path) ? path : std::string();
}

// Every path the install log at PATH lists (none when there is no log).
std::set<std::string> earlier_entries(const std::string& path)
{
    std::set<std::string> entries;
    os_file file;
    if (!os_file_open(path.c_str(), OS_OPEN_READ, &file)) return entries;
    std::string text;
    char buffer[65536];
    size_t count = 0;
    while (os_file_read(file, buffer, sizeof buffer, &count) && count > 0 && text.size() < (16u << 20))
        text.append(buffer, count);
    os_file_close(file);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        size_t colon = line.find(':');
        if (colon != std::string::npos && line.compare(0, 4, "key:") != 0) entries.insert(line.substr(colon + 1));
        start = end + 1;
    }
    return entries;
}

// The programs, and the shipped data files when they were installed beside them.
void record_programs(const InstallPlan& plan, InstallRecord* record)
{
    if (plan.bin.empty()) return;
    for (const char* program : programs) {
        std::string path = plan.bin + "/" + program;
        if (install_exists(path)) record->files.push_back(path);
    }
    std::string prefix = plan.bin.substr(0, plan.bin.rfind('/'));
    std::string shipped = prefix + "/share/quorix";
    // The programs' own libraries and helpers (the scanner modules), then the shipped data files.
    std::string libraries = prefix + "/lib/quorix";
    for (const std::string& tree : {libraries, shipped}) {
        if (tree == shipped && plan.source != shipped) continue;
        std::vector<std::string> files, folders;
        if (install_exists(tree) && !install_list_tree(tree, [](const char*) { return true; }, &files, &folders)) {
            record->files.insert(record->files.end(), files.begin(), files.end());
            record->outer_folders.insert(record->outer_folders.end(), folders.rbegin(), folders.rend());
            record->outer_folders.push_back(tree);
        }
    }
    // The manual pages installed with the programs.
    const std::string man1 = prefix + "/share/man/man1";
    for (const char* page : manual_pages) {
        std::string path = man1 + "/" + page;
        if (install_exists(path)) record->files.push_back(path);
    }
    // Folders the installation of the programs made, deepest first; on a reinstall they were made
    // by the first one, whose log says so.
    std::vector<std::string> made;
    for (const std::string& folder :
         {man1, prefix + "/share/man", shipped.substr(0, shipped.rfind('/')), prefix + "/lib", plan.bin, prefix}) {
        bool listed = std::find(plan.made.begin(), plan.made.end(), folder) != plan.made.end();
        if (install_made(plan, folder, !listed)) made.push_back(folder);
    }
    record->outer_folders.insert(record->outer_folders.end(), made.begin(), made.end());
}

tk_err write_registry(const InstallPlan& plan, InstallRecord* record)
{
    TK_TRY(tk_reg_write_path(INSTALL_PROGRAM_KEY, plan.target.c_str()));
    std::string app_paths = app_paths_key;
    TK_TRY(tk_reg_write_path((app_paths + "Path").c_str(), plan.target.c_str()));
    if (!plan.bin.empty()) TK_TRY(tk_reg_write_path(app_paths.c_str(), (plan.bin + "/quorix").c_str()));
    // The uninstaller deletes these keys in this order; the vendor key goes only when empty.
    record->keys = {app_paths, INSTALL_PROGRAM_KEY, "HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\"};
    return nullptr;
}

std::string log_text(const InstallRecord& record)
{
    std::string text;
    for (const std::string& file : record.files) text += "file:" + file + "\n";
    for (const std::string& link : record.links) text += "link:" + link + "\n";
    for (const std::string& folder : record.folders) text += "dir:" + folder + "\n";
    if (!record.tree.empty()) text += "dirw:" + record.tree + "\n";
    for (const std::string& folder : record.outer_folders) text += "dir:" + folder + "\n";
    for (const std::string& key : record.keys) text += "key:" + key + "\n";
    for (const std::string& folder : record.last_folders) text += "dir:" + folder + "\n";
    return text;
}

}  // namespace

std::string install_program_folder()
{
    char self[4096];
    if (!os_executable_path(self, sizeof self)) return {};
    std::string path = self;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

tk_err install_for_user(InstallPlan* plan, bool desktop)
{
    char target[4096];
    if (!os_user_dir(OS_USER_DATA, "quorix", target, sizeof target))
        return tk_os_last_error_always("SHGetFolderPath", nullptr);
    plan->target = target;

    std::string log_path = plan->target + "/install.log";
    plan->earlier = earlier_entries(log_path);
    char config[4096];
    std::string registry_folder;
    if (os_user_dir(OS_USER_CONFIG, "quorix", config, sizeof config)) registry_folder = config;
    const bool had_registry_folder = install_exists(registry_folder);

    InstallRecord record;
    TK_TRY(install_data_files(*plan, &record));
    TK_TRY(write_registry(*plan, &record));
    if (desktop)
        TK_TRY(install_desktop_files(*plan, program_path(*plan, "quorix"), program_path(*plan, "quorix-uninstall"), &record));
    record_programs(*plan, &record);
    // The registry's folder, when the registry's file made it; the uninstaller removes the file
    // once the entries are gone from it.
    if (!registry_folder.empty() && install_made(*plan, registry_folder, had_registry_folder))
        record.last_folders.push_back(registry_folder);
    record.files.push_back(log_path);
    TK_TRY(install_write_text(log_path, log_text(record)));
    install_say(*plan, "Quorix is installed in " + plan->target + " (install log: " + log_path + ")");
    return nullptr;
}
