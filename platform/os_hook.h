// The thread's mouse hook: a function that sees every mouse message before it is delivered.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

struct os_mouse_hook_info {
    os_point pt;          // pointer position in screen pixels
    os_hwnd window;       // the window the message is for
    uint32_t hit_test;    // HTCLIENT for messages over a client area
};

// Called for each mouse message as it is taken from the queue. Returning true swallows the
// message: it is never delivered.
using os_mouse_hook = bool (*)(uint32_t message, const os_mouse_hook_info* info);

// Installs HOOK (null removes it) and returns the one it replaced.
os_mouse_hook os_set_mouse_hook(os_mouse_hook hook);

// Whether MESSAGE is one of the mouse messages the hook sees.
bool os_is_mouse_message(uint32_t message);
