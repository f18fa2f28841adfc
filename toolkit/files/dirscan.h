// Directory enumeration, one entry per call.
//
// One enumeration is open at a time (its search is a single global); a caller that must run
// another one inside it saves the open one first and restores it afterwards.
#pragma once

#include "platform/os_dir.h"
#include "toolkit/base/error.h"
#include "toolkit/files/catalogue.h"

// The next entry of DIRECTORY (expanded first) whose name matches PATTERN ("*" and "?", ignoring
// case; null: DIRECTORY itself names the object or pattern), skipping "." and "..". The first call
// starts the enumeration; at the end *OUT_DONE is set, the search is closed, and the next call
// starts again. An error closes the search too.
tk_err tk_dir_scan(const char* directory, const char* pattern, tk_dir_entry* out_entry, bool* out_done);
// tk_dir_scan for a DIRECTORY that is already expanded (a path read from the file system, whose
// name may hold "<" or quotes), used as it stands.
tk_err tk_dir_scan_raw(const char* directory, const char* pattern, tk_dir_entry* out_entry, bool* out_done);

// Takes the open enumeration aside, so that tk_dir_scan starts a new one.
void tk_dir_scan_save(os_find* out_saved);
// Ends any enumeration started since the save and puts the saved one back.
void tk_dir_scan_restore(os_find saved);
// Ends an enumeration that the caller leaves before its end.
void tk_dir_scan_end();
