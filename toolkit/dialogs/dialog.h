// Windows made from dialog templates, and the dialog units their layouts are written in.
#pragma once
#include <cstdint>

#include "platform/os_font.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"

struct tk_dialog_template;

// Creates a modeless window from template KEY with its gadgets, hidden unless the template says
// otherwise (tk_open_window shows it). OWNER (or null) becomes its creation owner. With TITLE its
// tokens are expanded (in a 1024-byte buffer) and it replaces the template's title. Error 21 for a
// key in no table; the system's error ("CreateDialogIndirect") when a window cannot be made, in
// which case nothing is left behind.
tk_err tk_create_window(int32_t key, const char* title, os_hwnd* out_window, os_hwnd owner);

// When *WINDOW is not null: closes it, deletes it and sets *WINDOW to null. The first error.
tk_err tk_delete_window_var(os_hwnd* window);

// The dialog font of a template: its own face and size, or the desktop's font (fonts are made
// once and kept). Null without a window system.
os_font tk_dialog_font(const tk_dialog_template* dialog);

// The dialog base units of FONT in pixels: its average width of the letters A-Z and a-z, and its
// height. One dialog unit is a quarter of the first across and an eighth of the second down.
void tk_dialog_base_units(os_font font, int32_t* out_x, int32_t* out_y);
// Dialog units to pixels for FONT.
int32_t tk_dialog_units_x(os_font font, int32_t units);
int32_t tk_dialog_units_y(os_font font, int32_t units);
