// The layout of a window's frame: client area and scroll bars (platform/ only).
#pragma once

struct os_window;

// Places the client area and the window's scroll bars (made on first need from its style) inside
// its frame. Called whenever the frame's size changes.
void os_window_layout(os_window* record);
