// Pop-up texts: a short help text shown beside a point until the user moves on.
#pragma once
#include <cstdint>

// Shows TEXT (UTF-8) in a pop-up whose top-left corner is at (X, Y) screen pixels, in the font
// FACE (null or "": the default face) of POINTS points (0: the default size). Replaces a pop-up
// already shown. False without a window system.
bool os_show_text_popup(int32_t x, int32_t y, const char* text, const char* face, int32_t points);
// The text of the last pop-up shown, or "" (tests).
const char* os_text_popup_shown();
