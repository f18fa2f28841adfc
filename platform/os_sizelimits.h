// The user's moving and sizing of windows: the limits on the size a window may be given, and a
// move that follows the mouse.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

// What WM_GETMINMAXINFO's lparam points at: sizes of the window's frame in pixels. A window's
// procedure changes the fields it wants to limit.
struct os_minmax_info {
    os_point max_size;        // the size when maximised
    os_point min_track_size;  // the smallest size the frame may be dragged to
    os_point max_track_size;  // the largest
};

// Asks the window's procedure for its limits (WM_GETMINMAXINFO, starting from no limits) and
// applies them to its frame. False (EBADF) for a dead window.
bool os_window_apply_size_limits(os_hwnd window);

// The size meaning "no limit" in an os_minmax_info.
constexpr int32_t OS_SIZE_UNLIMITED = 16777215;

// Lets the user move the top-level window holding WINDOW with the mouse, the button being held
// (the system's move by mouse). False when the window system cannot do it.
bool os_window_start_move(os_hwnd window);
