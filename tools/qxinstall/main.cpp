// qxinstall: installs Quorix for the current user.
//
//     qxinstall [--quiet] [--bin DIR] [DATA_DIR]
//
// Copies the shipped data files from DATA_DIR (default: ../share/quorix beside this program) into
// the user's data folder ($XDG_DATA_HOME/quorix), records that folder as the installation
// directory in the registry, and writes the install log (install.log in that folder) that the
// uninstaller reads. With --bin, the programs in DIR are part of the installation and listed too.
// A menu entry for the program and the desktop types of the RISC OS files are installed beside.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os_env.h"
#include "platform/os_file.h"
#include "platform/os_msgbox.h"
#include "toolkit/base/error.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/files/reg_paths.h"
#include "tools/qxinstall/install.h"

namespace {

const char* const program_key = "HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix\\";
const char* const app_paths_key = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Quorix.exe\\";
const char* const programs[] = {"quorix", "qxconvert", "uninstall", "qxinstall"};

int usage()
{
    std::fprintf(stderr, "usage: qxinstall [--quiet] [--bin DIR] [DATA_DIR]\n");
    return 2;
}

int fail(tk_err err)
{
    std::fprintf(stderr, "qxinstall: %s\n", err->text);
    return 1;
}

// Messages boxes from the toolkit become lines on stderr: this is a command-line program.
int print_box(const char* title, const char* text, unsigned)
{
    std::fprintf(stderr, "%s: %s\n", title ? title : "qxinstall", text ? text : "");
    return OS_IDOK;
}

// The folder this program is in ("" when the system cannot tell).
std::string own_folder()
{
    char self[4096];
    if (!os_executable_path(self, sizeof self)) return {};
    std::string path = self;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The program the desktop runs: the installed one, else the one beside this program.
std::string program_path(const InstallPlan& plan)
{
    std::string path = (plan.bin.empty() ? own_folder() : plan.bin) + "/quorix";
    os_file_info info;
    return os_file_stat(path.c_str(), &info) ? path : std::string();
}

tk_err write_registry(const InstallPlan& plan, InstallRecord* record)
{
    TK_TRY(tk_reg_write_path(program_key, plan.target.c_str()));
    std::string app_paths = app_paths_key;
    TK_TRY(tk_reg_write_path((app_paths + "Path").c_str(), plan.target.c_str()));
    if (!plan.bin.empty()) TK_TRY(tk_reg_write_path(app_paths.c_str(), (plan.bin + "/quorix").c_str()));
    // The uninstaller deletes these keys in this order; the vendor key goes only when empty.
    record->keys = {app_paths, program_key, "HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\"};
    return nullptr;
}

std::string log_text(const InstallRecord& record)
{
    std::string text;
    for (const std::string& file : record.files) text += "file:" + file + "\n";
    for (const std::string& folder : record.folders) text += "dir:" + folder + "\n";
    for (const std::string& key : record.keys) text += "key:" + key + "\n";
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    InstallPlan plan;
    bool source_given = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quiet") == 0) {
            plan.quiet = true;
        } else if (std::strcmp(argv[i], "--bin") == 0 && i + 1 < argc) {
            plan.bin = argv[++i];
        } else if (argv[i][0] != '-' && !source_given) {
            plan.source = argv[i];
            source_given = true;
        } else {
            return usage();
        }
    }
    if (!source_given) {
        std::string folder = own_folder();
        if (!folder.empty()) plan.source = folder + "/../share/quorix";
    }

    os_set_message_box_hook(print_box);
    tk_register_toolkit_errors();
    tk_msg_load(nullptr, "Messages.txt", nullptr);

    char target[4096];
    if (!os_user_dir(OS_USER_DATA, "quorix", target, sizeof target)) return fail(tk_os_last_error_always("SHGetFolderPath", nullptr));
    plan.target = target;

    InstallRecord record;
    if (tk_err err = install_data_files(plan, &record)) return fail(err);
    if (tk_err err = write_registry(plan, &record)) return fail(err);
    if (tk_err err = install_desktop_files(plan, program_path(plan), &record)) return fail(err);
    if (!plan.bin.empty()) {
        for (const char* program : programs) {
            std::string path = plan.bin + "/" + program;
            os_file_info info;
            if (os_file_stat(path.c_str(), &info)) record.files.push_back(path);
        }
    }
    std::string log_path = plan.target + "/install.log";
    record.files.push_back(log_path);
    if (tk_err err = install_write_text(log_path, log_text(record))) return fail(err);
    install_say(plan, "Quorix is installed in " + plan.target + " (install log: " + log_path + ")");
    return 0;
}
