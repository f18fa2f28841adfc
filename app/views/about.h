// The About box (template 3 "Info"): the program's name, version, copyright and author.
#pragma once
#include "platform/os_message.h"
#include "toolkit/base/error.h"

// Whether the About box can be shown (its template is there).
bool about_box_available();
// Opens the About box centred on the screen, or brings it to the front when it is open.
tk_err about_box_open();
// The About box on screen, or null (tests).
os_hwnd about_box_window();
