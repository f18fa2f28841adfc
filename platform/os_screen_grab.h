// Reading the screen: its pixels (with the pointer drawn in when asked) and the window under the
// pointer, for screen snaps.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

// Whether this display lets a program read the whole screen and take global keys (an X11 server);
// false elsewhere (Wayland, the offscreen platform).
bool os_screen_grab_available();

// Copies the screen area RECT (pixels, y down; it must lie inside the screen and not be empty)
// into PIXELS, which holds (right - left) x (bottom - top) values 0x00RRGGBB, rows top first. With
// WITH_POINTER the pointer's current image is drawn over them at its place. False, the last error
// set, on a display that cannot be read (OS_ERROR_NOT_SUPPORTED), for a rectangle outside the
// screen (EINVAL) or when the server refuses (EIO).
bool os_screen_grab(const os_rect& rect, bool with_pointer, uint32_t* pixels);

// The top-level window under the pointer, in screen pixels: *OUT_OUTLINE its outer rectangle with
// whatever frame the window manager gave it, *OUT_CONTENTS the rectangle of the program's own
// window inside it (the one carrying WM_STATE; the outline when there is none). False when the
// pointer is over the desktop itself, or on a display that cannot be read.
bool os_window_under_pointer(os_rect* out_outline, os_rect* out_contents);
