// The application core's tables: its error table and its template table.
#pragma once
#include "toolkit/error.h"

// Registers the application's error table (numbers 256 upwards).
void app_register_errors();
// Registers the application's template table.
tk_err app_register_templates();
