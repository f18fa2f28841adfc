// The uninstaller's pages: what it will do, the last chance to stop, and what it did.
#pragma once
#include <string>

#include "uninstall/removal.h"
#include "uninstall/report.h"
#include "uninstall/roots.h"

// The three texts of the last page for REPORT (the log's problem, if any, in REPORT).
void un_last_page_texts(const un_report& report, std::string out[3]);

// Leads the user through the pages and, unless they stop, removes what the log at LOG_PATH
// lists ("" for no log: the pages run, nothing is removed). Needs the window system. Returns the
// exit status: 0 when everything went or the user stopped, 1 when something could not be
// removed, 2 when the windows could not be made.
int un_pages_run(const std::string& log_path, const un_places& places);
