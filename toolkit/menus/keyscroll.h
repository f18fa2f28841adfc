// The default action of keys a window's handlers did not use: scrolling through its scroll bars.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

// Page Up and Page Down scroll WINDOW by a page, Home and End to the top and bottom, Up and Down by
// a line, Left and Right by a page across; such a key is claimed (*KEY_CODE set to -1). Keys with
// modifiers and any other key are left alone.
void tk_key_scroll(os_hwnd window, int32_t* key_code);
