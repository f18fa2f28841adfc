// The options panes of the file formats. Each format with options has one bound pane (a child
// template without OK or Cancel) that edits working copies of the format's settings; the Choices
// dialogue shows a button for it on its File type strip, opens the pane in its place, and on Save
// commits every pane at once, the extensions chosen in the pane's Associate group included.
//
// A format adds its pane from a file of its own, app/views/options_<format>.cpp, that defines one
// FormatOptions record (not static), and one line OPTIONS_PANE(<record>) in
// app/views/options_panes.def. See app/views/options_sprite.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/formats/format.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"
#include "toolkit/dialogs/bound.h"

struct FormatOptions {
    int32_t file_type;
    // The pane: its template (a child), its gadgets bound to the working values, its check handler
    // (the whole pane's values), its close handler (TK_REASON_OK: working values into the settings).
    // The Choices copy it into their dialogue; gadgets 20 and 22 of the pane are its Associate group.
    const tk_pane* pane;
    // The format's association mask (bit n: its n-th extension), or null for a pane without an
    // Associate group.
    int32_t* associations;
    // Copies the settings into the working values; called every time the Choices open.
    void (*begin)();
};

// Fills in every format's options pane (the views' start-up).
void options_register_panes();

// --- the Associate group (options_assoc.cpp) ------------------------------------------------------

// Gadgets of the group: the field listing the extensions and the button of their menu.
constexpr int32_t OPTIONS_ASSOC_FIELD = 22;
constexpr int32_t OPTIONS_ASSOC_MENU = 20;
// The menu key of the group's pop-up, and the command id of its first item (item n has
// OPTIONS_ASSOC_FIRST_COMMAND + n).
constexpr int32_t OPTIONS_ASSOC_MENU_KEY = 21;
// (Away from the gadget ids: a menu's choice must never look like a press of a button.)
constexpr int32_t OPTIONS_ASSOC_FIRST_COMMAND = 40900;

// The extensions of FORMAT whose bits are set in MASK, joined by ", ", into OUT (CAPACITY bytes).
void options_assoc_text(const FileFormat* format, int32_t mask, char* out, size_t capacity);
// Shows the extensions of MASK in WINDOW's field.
tk_err options_assoc_show(os_hwnd window, const FileFormat* format, int32_t mask);
// Pops up the menu of FORMAT's extensions at the pointer, each ticked when its bit in *MASK is set;
// choosing one toggles that bit of *MASK and refreshes WINDOW's field. *MASK must outlive the menu.
tk_err options_assoc_popup(os_hwnd window, const FileFormat* format, int32_t* mask);
// The pop-up no longer works on MASK (its dialogue went).
void options_assoc_forget(const int32_t* mask);
