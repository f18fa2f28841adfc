// Format options written as bound panes (a gadget table over a working copy of the format's
// settings), and the dialog that shows one of them on its own with OK, Cancel and the Associate
// group (the Choices window shows them all as its panes).
#pragma once
#include <cstdint>

#include "app/views/options.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"
#include "toolkit/dialogs/bound.h"

// One format's options (its type, pane, association mask and BEGIN): the record the Choices show.
using OptionsPane = FormatOptions;

// Parses an integer field that must lie in [LOW, HIGH] ("Bad input value" when it does not).
tk_err options_parse_range(int32_t* value, const char* text, int32_t low, int32_t high);
// The resolutions the options accept for files that state none, in dpi.
constexpr int32_t OPTIONS_LOWEST_RES = 1;
constexpr int32_t OPTIONS_HIGHEST_RES = 100000;
// Parses a resolution field (OPTIONS_LOWEST_RES to OPTIONS_HIGHEST_RES, else "Bad input value").
tk_err options_parse_res(int32_t* value, const char* text);

// Opens RECORD's options as a dialog owned by PARENT, filled from the settings and the association
// mask; an options pane open already is cancelled first. OK (button 1 or Return) parses every field
// (a bad one keeps the dialog open and changes nothing), stores the settings and the mask, and
// writes the associations and the configuration file; Cancel (button 2 or Escape) drops them.
tk_err options_pane_open(const OptionsPane* record, os_hwnd parent);
// The window of the options pane open now (null when none), for tests.
os_hwnd options_pane_window();

// The options of the formats that have a pane.
extern const OptionsPane gif_options_pane;
extern const OptionsPane jpeg_options_pane;
extern const OptionsPane png_options_pane;
extern const OptionsPane tiff_options_pane;
