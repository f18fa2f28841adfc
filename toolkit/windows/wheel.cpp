// The mouse wheel: per-window accumulators that send one line scroll for every 40 units, tried on
// the window and then on the nested toolkit windows under the pointer.
#include "toolkit/windows/wheel.h"

#include "platform/os_scrollbar.h"
#include "platform/os_window.h"
#include "toolkit/windows/window.h"

namespace {

// Adds DELTA to the window's accumulator for the axis and sends the line scrolls it makes. False
// when the window cannot scroll on that axis.
bool wheel_scroll(os_hwnd window, bool horizontal, int32_t delta)
{
    tk_window* record = tk_window_record(window);
    if (!record || !(os_get_window_style(window) & (horizontal ? WS_HSCROLL : WS_VSCROLL))) return false;
    int32_t& accumulator = horizontal ? record->wheel_x : record->wheel_y;
    int32_t& direction = horizontal ? record->wheel_direction_x : record->wheel_direction_y;
    const int32_t sign = delta > 0 ? 1 : delta < 0 ? -1 : 0;
    if (sign != direction) {
        accumulator = delta;
        direction = sign;
    } else {
        accumulator += delta;
    }
    int32_t lines = accumulator / TK_WHEEL_LINE;
    accumulator -= lines * TK_WHEEL_LINE;
    // Forwards (positive) scrolls up, or left on the horizontal axis.
    const os_wparam request = lines > 0 ? SB_LINEUP : SB_LINEDOWN;
    const uint32_t message = horizontal ? WM_HSCROLL : WM_VSCROLL;
    for (int32_t count = lines > 0 ? lines : -lines; count > 0 && os_is_window(window); --count)
        os_send_message(window, message, request, 0);
    return true;
}

// The child of WINDOW that holds the screen point, when it is a toolkit window.
os_hwnd toolkit_child_at(os_hwnd window, os_point screen)
{
    for (os_hwnd each = os_window_from_point(screen); each; each = os_get_parent(each)) {
        if (os_get_parent(each) == window) return tk_window_record(each) ? each : nullptr;
    }
    return nullptr;
}

}  // namespace

bool tk_wheel_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    const bool horizontal = message == WM_MOUSEHWHEEL;
    const int32_t delta = static_cast<int16_t>(os_high_word(wparam));
    const os_point screen{os_signed_low(lparam), os_signed_high(lparam)};
    for (os_hwnd each = window; each; each = toolkit_child_at(each, screen))
        if (wheel_scroll(each, horizontal, delta)) return true;
    return false;
}
