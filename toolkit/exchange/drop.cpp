// Files dropped on a toolkit window: each path is offered to the window's drop handlers, which may
// take it and load it.
#include <cerrno>
#include <vector>

#include "platform/os_drop.h"
#include "platform/os_window.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/handlers.h"
#include "toolkit/events/parts.h"
#include "toolkit/files/catalogue.h"
#include "toolkit/files/paths.h"
#include "toolkit/graphics/screen.h"

namespace {

constexpr int32_t directory_type = 0x1000;

// The first handler of EVENT for WINDOW, or false.
bool first_handler(int32_t event, os_hwnd window, tk_handler_entry* out_entry)
{
    tk_scan scan;
    return scan.next(event, 0, tk_word_of(window), TK_ANY, out_entry);
}

// The pointer block of the drop: screen OS units, the window, and the gadget under the point.
tk_pointer pointer_of(os_hwnd window, os_point client)
{
    int32_t gadget = -1;
    os_point screen = client;
    os_client_to_screen(window, &screen);
    if (os_hwnd under = os_window_from_point(screen); under && under != window && os_get_parent(under) == window)
        gadget = static_cast<int32_t>(os_get_window_id(under));
    return tk_pointer{tk_px_to_os_x(screen.x), tk_screen_px_to_os_y(screen.y), 0, reinterpret_cast<intptr_t>(window), gadget};
}

// Offers one path to the window's handlers: query, then load, then done.
tk_err offer(os_hwnd window, const char* path, const tk_pointer& pointer)
{
    uint32_t kind = TK_OBJECT_NONE;
    int32_t type = tk_type_from_name(path);
    if (!tk_object_kind(path, &kind) && kind == TK_OBJECT_DIRECTORY) type += directory_type;
    tk_handler_entry entry;
    if (!first_handler(EV_DROP_QUERY, window, &entry)) return nullptr;
    bool accept = false;
    TK_TRY(tk_handler_as<tk_drop_query_fn>(entry.fn)(path, type, &pointer, reinterpret_cast<void*>(entry.ref), &accept));
    if (!accept || !first_handler(EV_DROP_LOAD, window, &entry)) return nullptr;
    TK_TRY(tk_handler_as<tk_drop_load_fn>(entry.fn)(path, type, reinterpret_cast<void*>(entry.ref), 0));
    if (!first_handler(EV_DROP_DONE, window, &entry)) return nullptr;
    return tk_handler_as<tk_drop_done_fn>(entry.fn)(reinterpret_cast<void*>(entry.ref));
}

}  // namespace

bool tk_part_drop_files(os_hwnd window, os_wparam wparam)
{
    auto drop = reinterpret_cast<os_hdrop>(wparam);
    os_point point{0, 0};
    os_drag_query_point(drop, &point);
    const tk_pointer pointer = pointer_of(window, point);
    std::vector<char> path;
    for (int i = 0; i < os_drag_count(drop); ++i) {
        const int length = os_drag_query_file(drop, i, nullptr, 0);
        if (length < 0) continue;
        path.resize(static_cast<size_t>(length) + 1);
        if (os_drag_query_file(drop, i, path.data(), path.size()) < 0) continue;
        // Every file gets its turn: an error is reported and the next one is offered. A path longer
        // than the system takes is refused, never shortened into the name of another file.
        tk_err err = static_cast<size_t>(length) < TK_PATH_SIZE
                         ? offer(window, path.data(), pointer)
                         : tk_os_error(ENAMETOOLONG, "DragQueryFile", "%.64s...", path.data());
        tk_report_handler_error(err);
        if (!os_is_window(window)) break;
    }
    os_drag_finish(drop);
    return true;
}
