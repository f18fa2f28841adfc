// The window of a view.
#include "app/views/view_window.h"

#include "platform/os_drop.h"
#include "platform/os_window.h"
#include "toolkit/screen.h"
#include "toolkit/winops.h"

namespace {

// The size of a new view when the choices give none, in OS units (about 640 x 480 screen pixels).
constexpr int32_t default_width_os = 1200;
constexpr int32_t default_height_os = 900;

}  // namespace

tk_err view_window_create(os_hwnd* out_window)
{
    *out_window = nullptr;
    os_hwnd window = os_create_window(0, "Task", "<Untitled>", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, 0, 0,
                                      tk_os_to_px_x(default_width_os), tk_os_to_px_dy(default_height_os), nullptr, 0,
                                      nullptr);
    if (!window) return tk_os_last_error_always("CreateWindowEx", nullptr);
    // Files dragged from the desktop may be dropped on a view.
    os_drag_accept_files(window, true);
    *out_window = window;
    return nullptr;
}

void view_window_delete(os_hwnd window) { tk_delete_window(window); }

void view_window_focus(os_hwnd window)
{
    os_set_active_window(window);
    os_set_focus(window);
}
