// The "About this image" window of a frame: its information lines one to a text gadget, the
// window cut to end just below the last line used.
#include "app/views/frame_info.h"

#include "app/core/appmsg.h"
#include "app/views/view.h"
#include "platform/os_window.h"
#include "toolkit/dialogs/dialog.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/dialogs/templates.h"
#include "toolkit/events/handlers.h"
#include "toolkit/events/keys.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"

namespace {

constexpr int32_t first_line = 100;
constexpr int32_t line_count = 20;
// OS units kept below the last line.
constexpr int32_t bottom_margin = 16;

// The frame whose window WINDOW is, or null.
Frame* frame_of_window(os_hwnd window)
{
    for (Document* doc = doc_first(); doc; doc = doc->next)
        for (int32_t i = 0; i < doc->frame_count; ++i)
            if (doc->frames[i].info_window == window) return &doc->frames[i];
    return nullptr;
}

tk_err info_close(os_hwnd window, void*)
{
    if (Frame* frame = frame_of_window(window)) frame_info_close(frame);
    return nullptr;
}

// Return and Escape close the window; the key goes no further.
tk_err info_key(os_hwnd window, void*, int32_t, int32_t* key_code)
{
    if (*key_code != 13 && *key_code != 27) return nullptr;
    *key_code = TK_KEY_CLAIMED;
    return info_close(window, nullptr);
}

// Puts the frame's lines into the gadgets, blanks the rest, and returns how many were used.
int32_t fill_lines(os_hwnd window, const Frame* frame, tk_err* out_err)
{
    int32_t used = 0;
    *out_err = nullptr;
    for (int32_t i = 0; i < line_count && !*out_err; ++i) {
        const char* line = frame_info_line(frame, i);
        if (line) used = i + 1;
        *out_err = tk_set_gadget_text(window, first_line + i, line ? line : "");
    }
    return used;
}

// Makes the window end just below line USED - 1.
tk_err fit_to_lines(os_hwnd window, int32_t used)
{
    tk_icon_state last;
    TK_TRY(tk_get_icon_state(window, first_line + (used > 0 ? used - 1 : 0), &last));
    tk_window_state state;
    TK_TRY(tk_get_window_state(window, &state));
    const int32_t height = -last.box.ymin + bottom_margin;
    state.visible.ymin = state.visible.ymax - height;
    state.behind = TK_BEHIND_HIDE;
    return tk_open_window(&state);
}

}  // namespace

bool frame_info_available()
{
    const void* dialog = nullptr;
    return tk_find_template(TPL_IMAGE_INFO, &dialog) == nullptr && dialog != nullptr;
}

tk_err frame_show_info()
{
    View* view = current_view;
    if (!view || !view->document || view->frame < 0 || view->frame >= view->document->frame_count) return nullptr;
    Frame* frame = &view->document->frames[view->frame];
    frame_info_close(frame);
    os_hwnd window = nullptr;
    TK_TRY(tk_create_window(TPL_IMAGE_INFO, nullptr, &window, nullptr));
    frame->info_window = window;
    tk_err err = nullptr;
    const int32_t used = fill_lines(window, frame, &err);
    if (!err) err = fit_to_lines(window, used);
    if (!err) err = tk_register_close(window, nullptr, info_close);
    if (!err) err = tk_register_key(window, nullptr, info_key);
    if (!err) err = tk_open_centred(window, 0);
    if (err) {
        static tk_error_block kept;
        err = tk_error_keep(&kept, nullptr, err);
        frame_info_close(frame);
        return err;
    }
    os_set_active_window(window);
    os_set_focus(window);
    return nullptr;
}

void frame_info_close(Frame* frame)
{
    os_hwnd window = frame->info_window;
    if (!window) return;
    frame->info_window = nullptr;
    tk_deregister_close(window, nullptr, info_close);
    tk_deregister_key(window, nullptr, info_key);
    tk_delete_window(window);
}

void frame_info_refresh(Frame* frame)
{
    if (!frame->info_window) return;
    tk_err err = nullptr;
    const int32_t used = fill_lines(frame->info_window, frame, &err);
    if (!err) fit_to_lines(frame->info_window, used);
}
