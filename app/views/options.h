// The options dialogs of the file formats (Sprite, BMP): each works on copies of its format's
// settings and association mask, and its "Associate" group lists the associated extensions with a
// pop-up menu that ticks and toggles them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/formats/format.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"

// Opens the Sprite options dialog (template 269), closing an open one first. ASSOCIATIONS is the
// format's association mask, written back when the dialog is confirmed.
tk_err options_sprite_open(os_hwnd parent, int32_t* associations);
// Opens the BMP options dialog (template 277), likewise.
tk_err options_bmp_open(os_hwnd parent, int32_t* associations);

// The options dialog open now (null when none), for tests.
os_hwnd options_window();

// --- the Associate group (options_assoc.cpp) ------------------------------------------------------

// Gadgets of the group: the field listing the extensions and the button of their menu.
constexpr int32_t OPTIONS_ASSOC_FIELD = 22;
constexpr int32_t OPTIONS_ASSOC_MENU = 20;
// The menu key of the group's pop-up, and the command id of its first item (item n has
// OPTIONS_ASSOC_FIRST_COMMAND + n).
constexpr int32_t OPTIONS_ASSOC_MENU_KEY = 21;
// (Away from the gadget ids: a menu's choice must never look like a press of OK or Cancel.)
constexpr int32_t OPTIONS_ASSOC_FIRST_COMMAND = 40900;

// The extensions of FORMAT whose bits are set in MASK, joined by ", ", into OUT (CAPACITY bytes).
void options_assoc_text(const FileFormat* format, int32_t mask, char* out, size_t capacity);
// Shows the extensions of MASK in WINDOW's field.
tk_err options_assoc_show(os_hwnd window, const FileFormat* format, int32_t mask);
// Pops up the menu of FORMAT's extensions at the pointer, each ticked when its bit in *MASK is set;
// choosing one toggles that bit of *MASK and refreshes WINDOW's field. *MASK must outlive the menu.
tk_err options_assoc_popup(os_hwnd window, const FileFormat* format, int32_t* mask);
// The pop-up no longer works on MASK (its dialog went).
void options_assoc_forget(const int32_t* mask);
// What confirming the dialog writes at once while there is no Choices window to save the choices:
// FORMAT's associations into the registry and the configuration file.
tk_err options_save_choices(const FileFormat* format, int32_t mask);
