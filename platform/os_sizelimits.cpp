// Window size limits as the frame widget's minimum and maximum sizes; moves by the window system.
#include "platform/os_sizelimits.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cerrno>

#include "platform/os_error.h"
#include "platform/os_window_qt.h"

bool os_window_apply_size_limits(os_hwnd window)
{
    os_window* record = os_window_record(window);
    if (!record || !record->frame) {
        os_set_last_error(EBADF);
        return false;
    }
    // Starts from no limits: maximum sizes unlimited and a minimum of 0.
    os_minmax_info info{{OS_SIZE_UNLIMITED, OS_SIZE_UNLIMITED}, {0, 0}, {OS_SIZE_UNLIMITED, OS_SIZE_UNLIMITED}};
    // The procedure edits INFO through lparam during this synchronous send.
    os_send_message(window, WM_GETMINMAXINFO, 0, reinterpret_cast<os_lparam>(&info));
    // The procedure may have destroyed the window. The record is then not touched, and the call
    // still returns true.
    if (!os_is_window(window)) return true;
    // Negative values become 0, and values above OS_SIZE_UNLIMITED become that limit.
    auto limit = [](int32_t value) { return std::clamp(value, 0, OS_SIZE_UNLIMITED); };
    record->frame->setMinimumSize(limit(info.min_track_size.x), limit(info.min_track_size.y));
    // Each axis takes the smaller of the track limit and the maximised size. For example, 800 and
    // 640 give 640.
    record->frame->setMaximumSize(limit(std::min(info.max_track_size.x, info.max_size.x)),
                                  limit(std::min(info.max_track_size.y, info.max_size.y)));
    return true;
}

bool os_window_start_move(os_hwnd window)
{
    os_window* record = os_window_record(window);
    if (!record || !record->frame) return false;
    // The top-level window's native handle can be null, for example before the window is shown,
    // and the move then fails.
    QWindow* handle = record->frame->window()->windowHandle();
    return handle && handle->startSystemMove();
}
