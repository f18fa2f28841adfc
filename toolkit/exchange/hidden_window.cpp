// Hidden toolkit windows: they exist only to receive messages.
#include "toolkit/exchange/hidden_window.h"

#include "platform/os_window.h"
#include "toolkit/windows/window.h"

// On failure *OUT_WINDOW stays null and the error names TITLE.
tk_err tk_hidden_window_create(const char* title, uint32_t flags, os_hwnd* out_window)
{
    *out_window = nullptr;
    // WS_OVERLAPPED without WS_VISIBLE and with no parent: the window exists but is not shown.
    os_hwnd window = os_create_window(0, "Task", title, WS_OVERLAPPED, 0, 0, 100, 100, nullptr, 0, nullptr);
    if (!window) return tk_os_last_error_always("CreateWindowEx", "%s", title);
    tk_set_window_flags(window, flags, 0);
    *out_window = window;
    return nullptr;
}
