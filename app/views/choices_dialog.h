// The Choices dialogue (Misc > Choices): the panes Page, Memory, Windows and General of the main
// choices, and a strip of buttons for the formats' options panes. Save takes every pane at once,
// then writes the view's window geometry, the file associations and the configuration file;
// Cancel drops everything.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"

// Opens the dialogue for the current view (or brings it to the front), showing the Page pane.
// Its working values are copied from the settings as it opens.
tk_err choices_open();
// The dialogue's window, null while it is closed.
os_hwnd choices_window();
// The window of the pane shown in it now, and the file type of that pane's format (0 for the
// panes of the main choices).
os_hwnd choices_pane_window(int32_t* out_file_type = nullptr);
// Shows the options pane of the format of FILE_TYPE (as its strip button does); nothing when it has
// none.
tk_err choices_show_format(int32_t file_type);
// The window of the File type strip, and the gadget of the button of the N-th format on it (-1 past
// the last).
os_hwnd choices_strip_window();
int32_t choices_strip_button(int32_t n);
