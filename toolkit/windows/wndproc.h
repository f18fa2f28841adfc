// The toolkit window procedure of the classes "Task" and "abx", and the classes themselves.
#pragma once
#include "platform/os_message.h"
#include "toolkit/base/error.h"

// The procedure of every toolkit window.
os_lresult tk_window_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);

// Registers the classes "Task" and "abx" (start-up). The icon is the program's icon resource.
tk_err tk_register_window_classes(const char* icon_name);

// The number of bytes of window extra of the classes (the dialog extra size), and the offset of
// the dialog font word in it.
constexpr int TK_DIALOG_EXTRA = 30;
constexpr int TK_EXTRA_FONT = 8;
