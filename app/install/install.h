// The install step: the shipped data files copied to the user's data folder, the registry entries
// that point the program at them, and the install log that the uninstaller reads.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "toolkit/base/error.h"

// The registry key whose default value is the installation directory.
constexpr const char* INSTALL_PROGRAM_KEY = "HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix\\";

struct InstallPlan {
    std::string source;   // the shipped data files ("" or missing: none)
    std::string target;   // the installation directory
    std::string bin;      // where the programs were installed ("" for a build tree)
    std::vector<std::string> made;  // folders the installation of the programs made
    std::set<std::string> earlier;  // every path the previous install log listed
    bool quiet = false;
};

// What the install put in place, for the log, in the order the uninstaller takes it: files, menu
// entries and desktop type files, the folders inside the installation directory (deepest first),
// the installation directory with anything left in it, other folders the install made (deepest
// first), the registry entries, and last the folder of the registry, which is empty only once the
// entries are gone.
struct InstallRecord {
    std::vector<std::string> files;
    std::vector<std::string> links;
    std::vector<std::string> folders;
    std::string tree;
    std::vector<std::string> outer_folders;
    std::vector<std::string> keys;
    std::vector<std::string> last_folders;
};

// Whether the install made PATH: it is there now and either it was not before (BEFORE false) or
// the previous install log listed it.
bool install_made(const InstallPlan& plan, const std::string& path, bool before);

// Copies the data files of PLAN into its target. A file the user has changed since the last
// install is kept; one still as installed is replaced by the new one; a file that no longer ships
// is removed when unchanged. The checksums that make this possible are kept in the target folder.
tk_err install_data_files(const InstallPlan& plan, InstallRecord* record);

// The menu entry that runs PROGRAM on images, the menu entry "Uninstall Quorix" that runs
// UNINSTALLER on the install log (skipped when UNINSTALLER is empty), and the desktop types of
// the RISC OS files, in the user's data folder above the installation directory; the desktop's
// caches are brought up to date, and what that made is recorded too. Skipped when PROGRAM is empty.
tk_err install_desktop_files(const InstallPlan& plan, const std::string& program, const std::string& uninstaller,
                             InstallRecord* record);

// Every file and folder below FOLDER (full paths), folders before what they hold; names KEEP
// rejects are left out with what they hold. A missing FOLDER has none.
tk_err install_list_tree(const std::string& folder, bool (*keep)(const char* name), std::vector<std::string>* files,
                         std::vector<std::string>* folders);

// Whether PATH exists (a link counts as what it points at).
bool install_exists(const std::string& path);

// Creates FOLDER and the folders above it that are missing.
tk_err install_make_folders(const std::string& folder);

// Writes TEXT to PATH through a temporary file of this process's own renamed over it, so a crash
// leaves either the old file or the new one, and writers in other processes never share it.
tk_err install_write_text(const std::string& path, const std::string& text);

// Prints a line unless the plan is quiet.
void install_say(const InstallPlan& plan, const std::string& line);

// The folder the running program is in ("" when the system cannot tell).
std::string install_program_folder();

// Installs PLAN for the current user: its data files copied into the user's data folder (PLAN's
// target is set to it), the registry entries that name that folder, the menu entries and desktop
// types when DESKTOP, and the install log.
tk_err install_for_user(InstallPlan* plan, bool desktop);

// Makes sure the registry names this user's installation directory. When it does not (a program
// installed once for every user, or run from its build tree), the shipped data files are set up
// for this user as the install step does, quietly: the ones installed beside the program (the
// share/quorix folder beside its bin folder), else those of the source tree when the program runs
// from its build tree. *OUT_MISSING is "" when the registry names the directory afterwards, else
// the folder where the shipped data files were looked for.
tk_err install_first_run(std::string* out_missing);
