// System-wide hotkeys: EV_HOTKEY handlers for a window and id, keyed by a key index.
#pragma once
#include <cstdint>

#include "toolkit/events/handlers.h"

// Registers the handler; when the entry is new the key becomes a system hotkey of WINDOW with ID.
// When the system refuses the key the entry is removed again and the system's error returned
// ("RegisterHotKey").
tk_err tk_register_hotkey(tk_hotkey_fn fn, os_hwnd window, int32_t id, int32_t key_index);
// Removes the handler and, when an entry was removed, the system hotkey.
tk_err tk_deregister_hotkey(tk_hotkey_fn fn, os_hwnd window, int32_t id, int32_t key_index);
