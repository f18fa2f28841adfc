// The shared frame of the options dialogs.
#pragma once
#include <cstdint>

#include "app/views/options.h"

// One options dialog: its template, its format, and how its gadgets meet the settings.
struct OptionsKind {
    int32_t template_key;
    int32_t file_type;
    // Puts the format's settings into the gadgets.
    tk_err (*fill)(os_hwnd window);
    // Checks the gadgets and, when every value is good, makes them the format's settings; a bad
    // value is an error and changes nothing.
    tk_err (*apply)(os_hwnd window);
};

// Opens KIND's dialog (closing any options dialog open) owned by PARENT, working on a copy of
// *ASSOCIATIONS that OK writes back.
tk_err options_dialog_open(const OptionsKind* kind, os_hwnd parent, int32_t* associations);
