// One whole removal: every entry of the install log carried out in order, within the
// installation's folders, and the desktop's caches brought up to date afterwards.
#pragma once
#include "uninstall/install_log.h"
#include "uninstall/report.h"
#include "uninstall/roots.h"

struct un_options {
    bool remove_added = false;  // remove the files the user added to the data folder too
};

// Carries out LOG within PLACES, recording every outcome in REPORT.
//
// Entries run in the order of the log. What lies on the path of this program (the program and
// the folders it is in) is done last, so that a removal cut short leaves the program to run again;
// a running program can be deleted on this system, so nothing is copied or handed on. A key that
// must wait for the keys inside it is tried again at the end. Afterwards the menu entries' and the
// desktop types' caches are rebuilt where something was removed from their folders and the
// folders are still there.
void un_remove_all(const un_log& log, const un_places& places, const un_options& options, un_report* report);
