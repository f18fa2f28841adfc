// The X11 connection behind Qt, where there is one (platform/ only).
#pragma once
#include <cstdint>

struct xcb_connection_t;
struct _XDisplay;

// The connection and display of the X server Qt talks to; null on other window systems.
xcb_connection_t* os_display_xcb();
_XDisplay* os_display_xlib();
// The root window of the default screen (0 without X11).
uint32_t os_display_root();
// Sends what is buffered for the window system now, so a change shows without waiting for the
// event loop.
void os_display_flush();
