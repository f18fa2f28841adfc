// The hidden windows through which the clipboard and the open requests reach the toolkit.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"

// Creates a toolkit window of class "Task" titled TITLE that is never shown, with the window
// FLAGS (TK_WF_...) set.
tk_err tk_hidden_window_create(const char* title, uint32_t flags, os_hwnd* out_window);
