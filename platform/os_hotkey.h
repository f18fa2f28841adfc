// System-wide hotkeys: a key with modifiers that reaches the program whichever window has the
// keyboard, as WM_HOTKEY (wparam: the id; lparam: the modifiers in the low word, the virtual key in
// the high word) posted to the window that registered it.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

// Registers the key VIRTUAL_KEY with MODIFIERS (MOD_...) for WINDOW under ID. Fails (false, last
// error set) when the key is taken by another program (EBUSY), when the key has no equivalent
// (EINVAL), when the id is in use for the window (EEXIST) or on a display without global key grabs
// (OS_ERROR_NOT_SUPPORTED).
bool os_register_hotkey(os_hwnd window, int32_t id, uint32_t modifiers, int virtual_key);
// Removes it; false when there was none.
bool os_unregister_hotkey(os_hwnd window, int32_t id);
