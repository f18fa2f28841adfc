// Limits on the size a window may be given, by the user or the program.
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
