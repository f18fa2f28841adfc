// The window of a view: made from template 256 ("main", an empty dialog titled "<Untitled>") with
// the main menu as its menu bar, and taken away again.
#pragma once
#include "platform/os_message.h"
#include "toolkit/base/error.h"

// Creates the hidden window of a new view.
tk_err view_window_create(os_hwnd* out_window);
// Detaches the menu and deletes the window.
void view_window_delete(os_hwnd window);
// Gives the window the keyboard focus (and activates it).
void view_window_focus(os_hwnd window);
