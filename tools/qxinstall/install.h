// The install step: the shipped data files copied to the user's data folder, the registry entries
// that point the program at them, and the install log that the uninstaller reads.
#pragma once
#include <string>
#include <vector>

#include "toolkit/base/error.h"

struct InstallPlan {
    std::string source;   // the shipped data files ("" or missing: none)
    std::string target;   // the installation directory
    std::string bin;      // where the programs were installed ("" for a build tree)
    bool quiet = false;
};

// What the install put in place, for the log: files, then folders (deepest first), then
// registry entries.
struct InstallRecord {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::vector<std::string> keys;
};

// Copies the data files of PLAN into its target. A file the user has changed since the last
// install is kept; one still as installed is replaced by the new one; a file that no longer ships
// is removed when unchanged. The checksums that make this possible are kept in the target folder.
tk_err install_data_files(const InstallPlan& plan, InstallRecord* record);

// The menu entry that runs PROGRAM on images, and the desktop types of the RISC OS files, in the
// user's data folder above the installation directory. Skipped when PROGRAM is empty.
tk_err install_desktop_files(const InstallPlan& plan, const std::string& program, InstallRecord* record);

// Creates FOLDER and the folders above it that are missing.
tk_err install_make_folders(const std::string& folder);

// Writes TEXT to PATH through a temporary file renamed over it, so a crash leaves either the old
// file or the new one.
tk_err install_write_text(const std::string& path, const std::string& text);

// Prints a line unless the plan is quiet.
void install_say(const InstallPlan& plan, const std::string& line);
