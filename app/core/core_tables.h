// The application core's tables: its error table, its template table and its menu table.
#pragma once
#include "toolkit/base/error.h"

// Registers the application's error table (numbers 256 upwards).
void app_register_errors();
// Registers the application's template table.
tk_err app_register_templates();
// Registers the application's menu table (the image views' menu bar and the pop-ups); needs a
// window system.
tk_err app_register_menus();
