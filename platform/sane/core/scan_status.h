// The user's words for what a scanner reports.
#pragma once
#include <string>

// The text for the scanner library's STATUS; FIRST_PAGE tells an empty feeder at the start of a
// scan (which has its own text) from the end of a batch.
std::string scan_status_text(int status, bool first_page = true);
