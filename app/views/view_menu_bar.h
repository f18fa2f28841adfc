// The main menu of the views (menu 15 from the resource "MAIN"): registering it, putting it on a
// view's window, and its prepare and select handlers.
#pragma once
#include "platform/os_message.h"
#include "toolkit/error.h"

// Registers the program's menu table (start-up).
tk_err view_menu_bar_init();
// Makes the main menu WINDOW's menu bar, and takes it off again.
tk_err view_menu_bar_attach(os_hwnd window);
void view_menu_bar_detach(os_hwnd window);
