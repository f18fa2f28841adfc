// Recording an edit: working state, the edit itself, and replacing the current state only when the
// edit succeeded.
#include "app/core/edit.h"

#include <cstring>

#include "app/core/appmsg.h"
#include "app/core/longproc.h"
#include "app/core/undo.h"
#include "toolkit/events/broadcast.h"

namespace {

// A fresh state of the new geometry, carrying over what the image's header says about its pixels.
tk_err make_reshaped(const FrameState* source, const EditGeometry* geometry, FrameState** out_work)
{
    TK_TRY(state_create_masked(geometry->width, geometry->height, geometry->bits_per_pixel,
                               geometry->mask_bits_per_pixel, out_work));
    const Image* from = source->image;
    Image* to = (*out_work)->image;
    to->x_res = from->x_res;
    to->y_res = from->y_res;
    to->colour_space = from->colour_space;
    image_share_profile(to, from);
    if (to->bits_per_pixel == from->bits_per_pixel) {
        std::memcpy(to->palette, from->palette, sizeof to->palette);
        to->palette_size = from->palette_size;
    }
    return nullptr;
}

}  // namespace

tk_err edit_frame(Document* doc, int32_t index, View* view, const EditGeometry* geometry, edit_fn fn,
                  void* context)
{
    if (!doc || doc->frame_count == 0 || index < 0 || index >= doc->frame_count) return nullptr;
    Frame* frame = &doc->frames[index];
    FrameState* current = frame->state;
    if (!current) return nullptr;

    lp_begin(false, current->image->height);
    const DocViewHooks* hooks = doc_view_hooks();
    if (hooks && hooks->drop_displays) hooks->drop_displays(doc, index);

    FrameState* work = nullptr;
    tk_err err = geometry ? make_reshaped(current, geometry, &work) : state_copy(current, &work);
    if (!err) err = fn(context, current, work);
    // What follows may fail too, and errors share their blocks: the first error is kept apart.
    static tk_error_block kept;
    tk_err first = tk_error_keep(&kept, nullptr, err);
    if (err) {
        // The frame keeps its state and its whole history, redo states included.
        state_destroy(&work);
    } else {
        undo_prepare(current);
        frame->state = work;
        if (undo_steps() > 0) {
            undo_link(current, work);
        } else {
            state_destroy(&current);
        }
    }

    if (hooks && hooks->rebuild_displays) first = tk_error_keep(&kept, first, hooks->rebuild_displays(doc, index));
    lp_end();
    if (err) return first;
    // The frame has changed even when its display could not be rebuilt: it must be marked.
    return tk_error_keep(&kept, first, tk_broadcast(APPMSG_FRAME_CHANGED, view, 0));
}

tk_err edit_current(const EditGeometry* geometry, edit_fn fn, void* context)
{
    return edit_frame(current_document, doc_view_frame(current_view), current_view, geometry, fn, context);
}
