// Combo boxes whose items show icons: each item's text is a small description, "\s" text
// (vertically centred), "\l" an image-list picture (list handle and index as two decimal numbers
// separated by a space), "\i" a 16 x 16 icon resource and "\t" pixels to skip. Pictures are
// preceded by 4 pixels and followed by a 20-pixel advance.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"

// Called with the new selection when the user chooses an item.
using tk_icon_combo_fn = tk_err (*)(os_hwnd window, int32_t gadget, int32_t selection);

// Makes the combo box GADGET of WINDOW draw its items from their descriptions, and report choices
// to HANDLER (may be null).
tk_err tk_icon_combo(os_hwnd window, int32_t gadget, tk_icon_combo_fn handler);
// Appends an item; *OUT_INDEX (may be null) is its index.
tk_err tk_icon_combo_add(os_hwnd window, int32_t gadget, const char* description, int32_t* out_index);
// Selects item INDEX (-1: none) without reporting it, and reads the selection (-1: none).
tk_err tk_icon_combo_select(os_hwnd window, int32_t gadget, int32_t index);
tk_err tk_icon_combo_selection(os_hwnd window, int32_t gadget, int32_t* out_index);
