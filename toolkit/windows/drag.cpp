// Drag boxes: started, followed, hidden around redraws and scrolls, ended or cancelled.
#include "toolkit/windows/drag.h"

#include "platform/os_draw.h"
#include "platform/os_window.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/mouse.h"

namespace {

struct Drag {
    bool running;
    bool shown;         // the drawing is on the window now
    os_hwnd window;
    int32_t type;
    tk_box box;
    tk_box parent;
    os_rect box_px;     // the box at the start, client pixels
    os_point start;     // the pointer at the start, client pixels
    os_point now;       // the pointer now
};

struct Handlers {
    void* handle;
    void* ref;
    tk_drag_end_fn end;
    tk_drag_progress_fn progress;
};

Drag drag{};
Handlers handlers{};

os_rect box_to_client(os_hwnd window, const tk_box& box)
{
    os_point top_left{tk_os_to_px_x(box.xmin), tk_os_to_screen_px_y(box.ymax)};
    os_point bottom_right{tk_os_to_px_x(box.xmax), tk_os_to_screen_px_y(box.ymin)};
    os_screen_to_client(window, &top_left);
    os_screen_to_client(window, &bottom_right);
    return os_rect{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

bool vertical_bar() { return drag.box.xmin == drag.box.xmax; }

// Draws the drag's picture at the pointer's present offset; drawing it again takes it off.
void invert_drawing()
{
    if (drag.type != TK_DRAG_BOX && drag.type != TK_DRAG_BAR) return;
    os_dc dc = os_get_dc(drag.window);
    if (!dc) return;
    const int32_t dx = drag.now.x - drag.start.x;
    const int32_t dy = drag.now.y - drag.start.y;
    if (drag.type == TK_DRAG_BOX) {
        os_rect rect{drag.box_px.left + dx, drag.box_px.top + dy, drag.box_px.right + dx, drag.box_px.bottom + dy};
        os_invert_dotted_frame(dc, &rect);
    } else if (vertical_bar()) {
        const int32_t x = drag.box_px.left + dx;
        os_rect rect{x - 2, drag.box_px.top, x + 2, drag.box_px.bottom};
        os_invert_checker_rect(dc, &rect);
    } else {
        const int32_t y = drag.box_px.top + dy;
        os_rect rect{drag.box_px.left, y - 2, drag.box_px.right, y + 2};
        os_invert_checker_rect(dc, &rect);
    }
    os_release_dc(drag.window, dc);
}

void take_off()
{
    if (!drag.shown) return;
    invert_drawing();
    drag.shown = false;
}

void put_on()
{
    if (drag.shown) return;
    invert_drawing();
    drag.shown = true;
}

// Stops the drag: the drawing taken off and the capture released (the drag no longer running by
// then, so the capture change is not taken for an end).
void stop()
{
    take_off();
    drag.running = false;
    os_release_capture();
}

}  // namespace

tk_err tk_drag_box(const tk_drag* block)
{
    if (!block) {
        if (drag.running) stop();
        handlers = Handlers{};
        return nullptr;
    }
    if (drag.running) stop();
    if (block->type == TK_DRAG_MOVE_WINDOW) {
        os_release_capture();
        os_send_message(block->window, WM_SYSCOMMAND, SC_MOVE | 2, 0);
        return nullptr;
    }
    os_point pointer{0, 0};
    if (!os_get_cursor_pos(&pointer)) return tk_os_last_error_always("GetCursorPos", nullptr);
    if (!os_screen_to_client(block->window, &pointer)) return tk_os_last_error_always("ScreenToClient", nullptr);
    tk_mouse_press_forget();
    drag = Drag{true, false, block->window, block->type, block->box, block->parent, box_to_client(block->window, block->box),
                pointer, pointer};
    os_set_capture(block->window);
    put_on();
    return nullptr;
}

void tk_set_drag_handlers(void* handle, void* ref, tk_drag_end_fn end_fn, tk_drag_progress_fn progress_fn)
{
    handlers = Handlers{handle, ref, end_fn, progress_fn};
}

bool tk_drag_running() { return drag.running; }

os_hwnd tk_drag_window() { return drag.running ? drag.window : nullptr; }

void tk_drag_pointer_moved(int32_t x, int32_t y, const tk_mouse* mouse)
{
    if (!drag.running) return;
    bool was_shown = drag.shown;
    take_off();
    drag.now = os_point{x, y};
    if (was_shown) put_on();
    Handlers told = handlers;
    if (told.progress) tk_report_handler_error(told.progress(told.handle, told.ref, mouse));
}

void tk_drag_end()
{
    if (!drag.running) return;
    stop();
    tk_box final_box = drag.box;
    if (drag.type == TK_DRAG_BAR) {
        if (vertical_bar()) {
            const int32_t moved = tk_px_to_os_x(drag.now.x - drag.start.x);
            final_box.xmin += moved;
            final_box.xmax += moved;
        } else {
            const int32_t moved = -tk_px_to_os_dy(drag.now.y - drag.start.y);
            final_box.ymin += moved;
            final_box.ymax += moved;
        }
    }
    // The handlers are forgotten before the end handler runs, so it may start another drag.
    Handlers told = handlers;
    handlers = Handlers{};
    if (told.end) tk_report_handler_error(told.end(told.handle, told.ref, &final_box));
}

void tk_drag_box_hide(os_hwnd window)
{
    if (drag.running && drag.window == window) take_off();
}

void tk_drag_box_show(os_hwnd window)
{
    if (drag.running && drag.window == window) put_on();
}
