// What start-up and quitting ask of the modules that own documents, file loading, printing and
// the confirmation dialog. Until those modules exist these do nothing (app/core/startup_pending.cpp);
// each module moves its function out of that file as it arrives.
#pragma once
#include "toolkit/base/error.h"

// Opens PATH (an existing file) as a new document with its first view.
tk_err startup_open_file(const char* path);
// Creates a new empty document with its view.
tk_err startup_new_document();
// Reads the default printer's page set-up without showing anything.
tk_err startup_page_setup_defaults();
// The number of open documents, and of those modified.
int startup_document_count();
int startup_modified_count();
// Asks whether to discard COUNT modified documents; true for Discard.
bool startup_confirm_discard(int count);
