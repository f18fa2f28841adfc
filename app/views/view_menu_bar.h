// The main menu of the views (menu 15 from the resource "MAIN"): its prepare and select handlers.
#pragma once
#include "toolkit/base/error.h"

// Gives the registered main menu its handlers and builds its run-time submenu (start-up, after the
// menu table is registered).
tk_err view_menu_bar_init();
