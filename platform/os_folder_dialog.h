// The folder chooser: a modal dialog in which the user picks a folder.
#pragma once
#include <cstddef>

// Results of os_choose_folder.
enum { OS_FOLDER_CANCELLED = 0, OS_FOLDER_CHOSEN = 1, OS_FOLDER_FAILED = -1 };

// Shows the folder chooser titled TITLE with START (may be null or empty) selected, and waits.
// On OS_FOLDER_CHOSEN the chosen folder's path is in OUT; on a cancel OUT is untouched.
// OS_FOLDER_FAILED (last error set) when there is no display or the path does not fit SIZE bytes.
int os_choose_folder(const char* title, const char* start, char* out, size_t size);

// Replaces the dialog by HOOK (null restores the real one) and returns the hook it replaced.
// Tests answer the dialog this way.
using os_folder_dialog_hook = int (*)(const char* title, const char* start, char* out, size_t size);
os_folder_dialog_hook os_set_folder_dialog_hook(os_folder_dialog_hook hook);
