// qxinstall: installs Quorix for the current user.
//
//     qxinstall [--quiet] [--bin DIR [--made FOLDER]...] [DATA_DIR]
//
// Copies the shipped data files from DATA_DIR (default: ../share/quorix beside this program) into
// the user's data folder ($XDG_DATA_HOME/quorix), records that folder as the installation
// directory in the registry, and writes the install log (install.log in that folder) that the
// uninstaller reads. With --bin, the programs in DIR are part of the installation and listed too,
// with the shipped data files when DATA_DIR is DIR/../share/quorix, and each FOLDER given with
// --made (one the installation of the programs made). Menu entries for the program and its
// uninstaller and the desktop types of the RISC OS files are installed beside.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/install/install.h"
#include "platform/os_msgbox.h"
#include "toolkit/base/error.h"
#include "toolkit/base/messages.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: qxinstall [--quiet] [--bin DIR [--made FOLDER]...] [DATA_DIR]\n");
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
        } else if (std::strcmp(argv[i], "--made") == 0 && i + 1 < argc) {
            plan.made.push_back(argv[++i]);
        } else if (argv[i][0] != '-' && !source_given) {
            plan.source = argv[i];
            source_given = true;
        } else {
            return usage();
        }
    }
    if (!source_given) {
        std::string folder = install_program_folder();
        if (!folder.empty()) plan.source = folder + "/../share/quorix";
    }

    os_set_message_box_hook(print_box);
    tk_register_toolkit_errors();
    tk_msg_load(nullptr, "Messages.txt", nullptr);
    if (tk_err err = install_for_user(&plan, true)) return fail(err);
    return 0;
}
