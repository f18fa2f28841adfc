// The mouse wheel: turns accumulated wheel movement into line scrolls of the window under the
// pointer that can scroll.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

// One wheel unit count that makes a line scroll.
constexpr int32_t TK_WHEEL_LINE = 40;

// WM_MOUSEWHEEL and WM_MOUSEHWHEEL of a toolkit window. Returns true when a window scrolled.
bool tk_wheel_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);
