// Removing the files and folders an entry names, inside the installation's folders only.
//
// Each removal starts from the folder of the entry's root, opened by its trusted path, and goes
// down one name at a time without following symbolic links, so a link in the tree is refused, not
// followed, and paths of any length are reached. Read-only files are left in place and reported.
#pragma once
#include <set>
#include <string>

#include "uninstall/install_log.h"
#include "uninstall/report.h"
#include "uninstall/roots.h"

struct un_file_work {
    const un_places* places = nullptr;
    const std::set<std::string>* listed = nullptr;  // every path the log names, in plain form
    bool remove_added = false;                      // remove files the user added to the data folder
    un_report* report = nullptr;
    std::set<std::string> touched;                  // the roots below which something was removed
};

// Carries out a "file:", "link:", "dir:" or "dirw:" entry (KIND) for the path PLACEMENT places.
// A missing file or folder is left unreported: what the entry asks for is already so.
void un_remove_path(un_file_work* work, un_entry_kind kind, const un_placement& placement);
