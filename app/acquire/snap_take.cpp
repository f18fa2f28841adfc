// Taking a snap: the hotkey with its pointer parking and fill, the rectangle of each mode, the
// grab, and the grabbed DIB loaded, processed and placed into the current document.
#include <algorithm>
#include <cstring>
#include <utility>

#include "app/acquire/snap.h"
#include "app/core/appmsg.h"
#include "app/core/edit.h"
#include "app/core/longproc.h"
#include "app/formats/load.h"
#include "app/process/palette_files.h"
#include "app/process/palettes.h"
#include "app/views/view.h"
#include "platform/os_screen_grab.h"
#include "platform/os_window.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/callafter.h"
#include "toolkit/files/memfile.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/graphics/screen_grab.h"

namespace {

// The name the grabbed bytes are read under, and so the document's name afterwards.
const char snap_name[] = "Screen Snap";
constexpr int32_t type_dib = 0x100;

// Set while the timed call of a delayed snap is waiting.
bool pending = false;

// Converts and resizes the one frame of FRESH (a document no view shows) with the settings.
tk_err process_fresh(Document* fresh)
{
    FrameState* state = fresh->frames[0].state;
    SnapSettings* settings = snap_settings();
    FormatSettings format = settings->format;
    format.depth_index = format_depth_index(format.depth);
    format.palette_kind = std::clamp(format.palette_kind, 0, PALETTE_FILE - 1 + palette_file_count());
    ResizeSettings resize = settings->resize;
    const Image* image = state->image;
    resize.old_width = image->width;
    resize.old_height = image->height;
    resize.old_x_res = image->x_res;
    resize.old_y_res = image->y_res;
    int32_t sx = 0;
    int32_t sy = 0;
    TK_TRY(resize_scales(&resize, &sx, &sy));

    lp_begin(false, image->height * 2);
    FrameState* converted = nullptr;
    FrameState* resized = nullptr;
    tk_err err = convert_frame_format(state, &format, &converted);
    if (!err) err = resize_frame(converted, sx, sy, RESIZE_FILTER_CONFIGURED, &resized);
    if (!err) {
        if (resize.by_resolution) {
            resized->image->x_res = resize.new_x_res;
            resized->image->y_res = resize.new_y_res;
        }
        std::swap(state->image, resized->image);
        std::swap(state->mask, resized->mask);
    }
    state_destroy(&converted);
    state_destroy(&resized);
    lp_end();
    return err;
}

// The edit that puts the snapped state (CONTEXT) in place of the frame's.
tk_err take_snapped(void* context, FrameState*, FrameState* work)
{
    auto* snapped = static_cast<FrameState*>(context);
    std::swap(work->image, snapped->image);
    std::swap(work->mask, snapped->mask);
    return nullptr;
}

// Puts the frame of *FRESH into DOC: as the new state of VIEW's frame (one undoable edit), or, for
// a document without frames, as its frames. *FRESH is destroyed either way.
tk_err place(Document* doc, View* view, Document** fresh)
{
    if (doc->frame_count == 0) return load_replace_with(doc, fresh, type_dib, view);
    const int32_t index = std::clamp(doc_view_frame(view), 0, doc->frame_count - 1);
    tk_err err = frame_load(doc, view, index);
    if (!err && !doc->frames[index].state) err = tk_make_error(TK_ERR_MEMORY_CORRUPT);
    if (err) {
        doc_destroy(fresh);
        return err;
    }
    Frame& from = (*fresh)->frames[0];
    err = edit_frame(doc, index, view, nullptr, take_snapped, from.state);
    if (!err) {
        Frame& frame = doc->frames[index];
        const Image* image = frame.state->image;
        std::memcpy(frame.name, from.name, sizeof frame.name);
        frame.bits_per_pixel = image->bits_per_pixel;
        frame.mask_bits_per_pixel = frame.state->mask ? frame.state->mask->bits_per_pixel : 0;
        frame.width = image->width;
        frame.height = image->height;
        frame.x_res = image->x_res;
        frame.y_res = image->y_res;
        // Saving proposes no format: the pixels came from the screen.
        tk_strncpy_quiet(doc->name, snap_name, sizeof doc->name);
        tk_strncpy_quiet(doc->path, snap_name, sizeof doc->path);
        doc->file_type = -1;
        doc_retitle(doc);
    }
    doc_destroy(fresh);
    if (err) return err;
    // The frame's size may have changed: views take in its new extent.
    return tk_broadcast(APPMSG_PAGE_CHANGED, view, 0);
}

tk_err snap_after_delay(void*)
{
    // The fill, when there is one, goes once the snap is taken.
    pending = false;
    tk_err err = snap_take(current_view, snap_copy());
    snap_fill_hide();
    return err;
}

}  // namespace

bool snap_rectangle(int32_t mode, os_rect* out_rect)
{
    switch (mode) {
    case SNAP_SCREEN: {
        const tk_screen* screen = tk_screen_info();
        *out_rect = {0, 0, screen->width_px, screen->height_px};
        return true;
    }
    case SNAP_AREA: {
        const SnapArea* area = snap_area();
        *out_rect = {area->left, area->top, area->right, area->bottom};
        return true;
    }
    default: {
        os_rect outline;
        os_rect contents;
        if (!os_window_under_pointer(&outline, &contents)) return false;
        *out_rect = mode == SNAP_CONTENTS ? contents : outline;
        return true;
    }
    }
}

tk_err snap_take(View* view, snap_copy_fn copy)
{
    if (!os_screen_grab_available()) return tk_make_error_text(0, "{SNAPNOX}");
    const SnapSettings* settings = snap_settings();
    os_rect rect;
    // The pointer is over the desktop itself: there is no window to take.
    if (!snap_rectangle(settings->mode, &rect)) return nullptr;
    std::vector<uint8_t> dib;
    TK_TRY(tk_grab_screen(&rect, settings->pointer != 0, &dib));
    if (dib.empty()) return tk_make_error_text(0, "{SNAPOFF}");
    return snap_load(view, dib, copy);
}

tk_err snap_load(View* view, const std::vector<uint8_t>& dib, snap_copy_fn copy)
{
    Document* doc = view ? view->document : current_document;
    if (!doc) return nullptr;
    Document* fresh = nullptr;
    tk_memsrc_set(snap_name, dib.data(), dib.size());
    tk_err err = load_read_detached(snap_name, type_dib, view, 1, &fresh);
    tk_memsrc_clear();
    if (err) return err;
    if (!fresh) return tk_make_error(TK_ERR_UNKNOWN_FILE_TYPE);
    if (fresh->frame_count != 1 || !fresh->frames[0].state) {
        doc_destroy(&fresh);
        return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    }
    // A failed conversion leaves the snap as it was grabbed; it is placed and the error reported.
    static tk_error_block kept;
    tk_err first = nullptr;
    if (snap_settings()->process) first = tk_error_keep(&kept, first, process_fresh(fresh));
    err = place(doc, view, &fresh);
    first = tk_error_keep(&kept, first, err);
    if (!err && snap_settings()->clip && copy && view) first = tk_error_keep(&kept, first, copy(view));
    return first;
}

tk_err snap_hotkey(os_hwnd, int32_t, int32_t)
{
    const SnapSettings* settings = snap_settings();
    const bool fill = snap_fill_on() && settings->mode == SNAP_AREA;
    if (!settings->move && !fill) return snap_take(current_view, snap_copy());
    if (pending) return nullptr;  // a snap is already on its way
    if (settings->move) {
        os_rect outline;
        os_rect contents;
        // Just beyond the window's own area, so that the pointer is not over what is taken.
        if (os_window_under_pointer(&outline, &contents)) os_set_cursor_pos(contents.right, contents.bottom);
    }
    if (fill) TK_TRY(snap_fill_show());
    pending = true;
    tk_err err = tk_call_after(snap_after_delay, nullptr, 20);
    if (err) {
        pending = false;
        snap_fill_hide();
    }
    return err;
}
