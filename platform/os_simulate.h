// Synthetic input: what a user would do, delivered to a window's widget as the window system
// delivers it (through the same translation into queued messages). For tests and automation.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

// Presses and releases the key VIRTUAL_KEY producing CHARACTER (0 for none) with the modifiers
// INPUT (OS_INPUT_SHIFT, ...), as if typed while WINDOW had the keyboard.
bool os_simulate_key(os_hwnd window, int virtual_key, uint32_t character, uint32_t input);
// Presses and releases the left button at client pixel (X, Y) of WINDOW.
bool os_simulate_click(os_hwnd window, int32_t x, int32_t y);
// Does what the mouse does at client pixel (X, Y) of WINDOW: MESSAGE is WM_MOUSEMOVE or a left or
// right button's down, up or double-click message. The pointer is moved there first, so what the
// program reads of the pointer agrees. Buttons pressed stay held until their up message.
bool os_simulate_mouse(os_hwnd window, uint32_t message, int32_t x, int32_t y);
