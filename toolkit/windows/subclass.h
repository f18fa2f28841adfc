// Gadget subclassing: handlers that see every message of a gadget before its own procedure.
#pragma once
#include <cstdint>

#include "toolkit/events/handlers.h"

// Puts FN in front of the gadget's procedure (the relay is installed with the first handler on the
// gadget). Handlers run in order until one claims the message; otherwise the gadget's own
// procedure gets it. Error "GetDlgItem" when the window has no such gadget.
tk_err tk_subclass_gadget(os_hwnd window, int32_t gadget, void* ref, tk_subclass_fn fn);
// Removes FN; the last one gone gives the gadget its own procedure back.
tk_err tk_unsubclass_gadget(os_hwnd window, int32_t gadget, void* ref, tk_subclass_fn fn);
// Makes the gadget's key presses and characters EV_KEY events of its toolkit window; a claimed key
// never reaches the gadget.
tk_err tk_subclass_gadget_keys(os_hwnd window, int32_t gadget);
// Gives the gadget's keys back to it.
tk_err tk_unsubclass_gadget_keys(os_hwnd window, int32_t gadget);
