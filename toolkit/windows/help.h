// Help: EV_HELP raised for a window's gadget, the text it gives shown as a pop-up beside the
// gadget, and interactive help mode (Shift+F1), in which the next click asks for help on what it
// lands on instead of doing anything.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

// Calls the window's first EV_HELP handler for GADGET (-1: the window itself) and shows the text
// it gives.
void tk_help_raise(os_hwnd window, int32_t gadget);

// Shows a help text for a window's gadget, anchored at the gadget's client origin in the window's
// dialog font. FN_MISSING: the handler had no function, so the text comes from the help table by
// (REF, GADGET) instead; with no table, or none there, nothing shows.
void tk_help_show(os_hwnd window, intptr_t ref, int32_t gadget, const char* text, bool fn_missing);

// The help table: the text for GADGET (-1: the window) of the window whose help entry has REF and
// no function, or null for none. The text must stay valid until the next call.
using tk_help_table_fn = const char* (*)(intptr_t ref, int32_t gadget);
// Sets the help table (null: none).
void tk_help_set_table(tk_help_table_fn table);

// Arms interactive help mode (once at a time): the help pointer shows until the next button press
// over any window, which is swallowed and raises EV_HELP for the window and gadget under it.
void tk_help_mode_arm();
// Whether help mode is armed.
bool tk_help_mode_armed();
