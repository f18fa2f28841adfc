// Key codes: characters as themselves, other keys as their virtual key code with modifier bits.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

enum : int32_t {
    TK_KEY_SHIFT = 0x1000000,
    TK_KEY_CTRL = 0x2000000,
    TK_KEY_VIRTUAL = 0x4000000,
    TK_KEY_ALT = 0x8000000,
    TK_KEY_WIN = 0x10000000,
    TK_KEY_CLAIMED = -1,  // a handler sets this to claim a key
};

// The key code of a key message: the character of WM_CHAR, WM_UNICHAR and WM_IME_CHAR; for
// WM_KEYDOWN and WM_SYSKEYDOWN the virtual key + TK_KEY_VIRTUAL + the bits of the modifiers held.
// False for other messages and for WM_UNICHAR's no-character value.
bool tk_key_code_of_message(uint32_t message, os_wparam wparam, int32_t* out_code);

// Offers KEY_CODE to WINDOW's EV_KEY handlers in order until one claims it (sets it to -1), with
// the focused gadget (the control id of the focus when it is a child of WINDOW, else -1). Returns
// true when the key was claimed.
bool tk_raise_key(os_hwnd window, int32_t* key_code);

// The control id of the focus window when it is a child of WINDOW, else -1.
int32_t tk_focused_gadget(os_hwnd window);

// Set while the poll loop hands on a key it has already offered, so the window procedure does not
// offer it again.
bool tk_keys_offered();
void tk_set_keys_offered(bool offered);
