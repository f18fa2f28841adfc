// Open and save file dialogs: modal dialogs in which the user picks a file, with a list of file
// types to filter by.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_message.h"

// Results of os_file_dialog_run.
enum { OS_FILE_CANCELLED = 0, OS_FILE_CHOSEN = 1, OS_FILE_FAILED = -1 };

// One line of the type list: its text and its patterns separated by ';' ("*.spr;*.ff9").
struct os_file_filter {
    const char* text;
    const char* patterns;
};

struct os_file_dialog {
    const char* title;       // null or empty: the dialog's own title
    os_hwnd owner;           // the window it belongs to, or null
    bool save;               // a save dialog (asks before replacing a file) rather than an open one
    const char* start_path;  // the file to start with (its folder is shown, its name proposed)
    const os_file_filter* filters;
    int filter_count;
    int filter_index;        // in: the filter chosen at the start; out: the one chosen at the end
    // Save dialogs: called when the user picks the filter INDEX, with the name in the name field
    // (NAME, CAPACITY bytes), which it may rewrite in place; the field then shows the new name.
    void (*filter_changed)(int index, char* name, size_t capacity, void* ref);
    // Save dialogs: called as the user types a name (NAME); a filter index chooses that filter
    // (the name stays as typed), -1 leaves the choice alone. May be null.
    int (*name_typed)(const char* name, void* ref);
    // Save dialogs: the question asked before replacing the existing file PATH, or null for the
    // usual one. May be null.
    const char* (*replace_question)(const char* path, void* ref);
    void* ref;
    // Out: the chosen path (on OS_FILE_CHOSEN) and the modifier keys (OS_INPUT_*) held when the
    // choice was confirmed.
    char* path;
    size_t path_size;
    uint32_t modifiers;
};

// Shows the dialog and waits. OS_FILE_FAILED (last error set) without a display, or when the path
// does not fit; on a cancel the path is untouched.
int os_file_dialog_run(os_file_dialog* dialog);

// Replaces the dialog by HOOK (null restores the real one) and returns the hook it replaced. Tests
// answer the dialog this way.
using os_file_dialog_hook = int (*)(os_file_dialog* dialog);
os_file_dialog_hook os_set_file_dialog_hook(os_file_dialog_hook hook);
