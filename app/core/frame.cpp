// Frames of a document: adding them with their format data, their info text, and loading and
// unloading them on demand.
#include <cstring>

#include "app/core/document.h"
#include "app/core/undo.h"
#include "toolkit/base/heap.h"

namespace {

// Set by doc_set_frame_loader; while it is null, frame_load does nothing and returns no error.
doc_frame_loader frame_loader = nullptr;

// Closes an open info window through the view hooks, when there are hooks, then frees the info
// text; the frame's state is left alone.
void frame_free_info(Frame* frame)
{
    const DocViewHooks* hooks = doc_view_hooks();
    if (frame->info_window && hooks && hooks->close_info) hooks->close_info(frame);
    tk_heap_free(&frame->info_text);
    frame->info_line_count = 0;
}

bool index_valid(const Document* doc, int32_t index) { return index >= 0 && index < doc->frame_count; }

}  // namespace

tk_err doc_add_frame(Document* doc, int32_t* out_index, int32_t extra_size)
{
    // All frames of a document share one extra size: a nonzero size that differs from the one
    // already set is refused, and zero takes the document's current size, which may be none.
    if (extra_size < 0 || (extra_size && doc->extra_size && extra_size != doc->extra_size))
        return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    int32_t count = doc->frame_count;
    // Keeps the new count and the next whole step of slots within int32.
    if (count >= INT32_MAX - DOC_FRAME_STEP) return tk_make_error(TK_ERR_NO_MEMORY);
    // Both arrays grow in whole steps of frames, so a step is due exactly when the count is a
    // multiple of the step (and extras start late when the first frames had none).
    int64_t slots = (static_cast<int64_t>(count) / DOC_FRAME_STEP + 1) * DOC_FRAME_STEP;
    // If the step were 4, adding frame 4 finds count 4, a multiple, and grows the array to 8
    // slots; counts 5 to 7 reuse them.
    if (count % DOC_FRAME_STEP == 0) TK_TRY(tk_heap_resize(&doc->frames, slots * static_cast<int64_t>(sizeof(Frame))));
    int32_t unit = extra_size ? extra_size : doc->extra_size;
    if (unit) {
        int64_t needed = slots * unit;
        // Extras are checked by size rather than by step because they may start after earlier
        // frames had none; the new bytes are zeroed so those frames' extras read as zero.
        if (tk_heap_size(&doc->frame_extras) < needed) {
            int64_t old_size = tk_heap_size(&doc->frame_extras);
            TK_TRY(tk_heap_resize(&doc->frame_extras, needed));
            std::memset(doc->frame_extras + old_size, 0, static_cast<size_t>(needed - old_size));
        }
        doc->extra_size = unit;
    }
    // The new frame and its extra start zeroed, so state, info text and info window are empty
    // until set.
    std::memset(&doc->frames[count], 0, sizeof(Frame));
    if (doc->frame_extras) std::memset(doc->frame_extras + static_cast<int64_t>(count) * doc->extra_size, 0, doc->extra_size);
    doc->frame_count = count + 1;
    *out_index = count;
    return nullptr;
}

void* doc_frame_extra(Document* doc, int32_t index)
{
    // Null when the document has no extras or the index is out of range.
    if (!doc->frame_extras || !index_valid(doc, index)) return nullptr;
    return doc->frame_extras + static_cast<int64_t>(index) * doc->extra_size;
}

// Frees each frame's state with its undo history and its info before the arrays; with no extra
// size left, a later doc_add_frame may choose any size.
void doc_free_frames(Document* doc)
{
    for (int32_t i = 0; i < doc->frame_count; i++) {
        undo_free_history(&doc->frames[i].state);
        frame_free_info(&doc->frames[i]);
    }
    tk_heap_free(&doc->frames);
    tk_heap_free(&doc->frame_extras);
    doc->extra_size = 0;
    doc->frame_count = 0;
}

void doc_take_frames(Document* doc, Document* from)
{
    // Ownership moves: DOC's own frames are freed first, and FROM is emptied so that freeing it
    // later leaves the moved arrays alone.
    doc_free_frames(doc);
    doc->frames = from->frames;
    doc->frame_extras = from->frame_extras;
    doc->extra_size = from->extra_size;
    doc->frame_count = from->frame_count;
    from->frames = nullptr;
    from->frame_extras = nullptr;
    from->extra_size = 0;
    from->frame_count = 0;
}

tk_err frame_set_info(Frame* frame, const char* text)
{
    tk_heap_free(&frame->info_text);
    frame->info_line_count = 0;
    // Null or empty text leaves the frame with no info and no lines.
    if (!text || !*text) return nullptr;
    size_t length = std::strlen(text);
    // Lines are stored in place as consecutive strings split at each newline; "a\nb" and "a\nb\n"
    // both count two lines, and only the first gets one extra byte.
    bool ends_line = text[length - 1] == '\n';
    char* info = nullptr;
    TK_TRY(tk_heap_alloc(&info, static_cast<int64_t>(length) + (ends_line ? 0 : 1)));
    int32_t lines = 0;
    for (size_t i = 0; i < length; i++) {
        info[i] = text[i] == '\n' ? '\0' : text[i];
        if (text[i] == '\n') lines++;
    }
    frame->info_text = info;
    frame->info_line_count = lines + (ends_line ? 0 : 1);
    return nullptr;
}

const char* frame_info_line(const Frame* frame, int32_t line)
{
    if (!frame->info_text || line < 0 || line >= frame->info_line_count) return nullptr;
    const char* text = frame->info_text;
    // Skips each earlier line by its terminator, so the cost grows with the line number.
    for (int32_t i = 0; i < line; i++) text += std::strlen(text) + 1;
    return text;
}

tk_err frame_load(Document* doc, View* view, int32_t index)
{
    (void)view;
    // Loads only a valid frame without a state, and only when a loader is set; otherwise no error.
    if (!index_valid(doc, index) || doc->frames[index].state || !frame_loader) return nullptr;
    tk_err err = frame_loader(doc, index);
    // A loader that failed part-way must not leave a half-made state behind.
    if (err) undo_free_history(&doc->frames[index].state);
    return err;
}

void frame_unload(Document* doc, View* view, int32_t index)
{
    (void)view;
    if (!index_valid(doc, index)) return;
    Frame* frame = &doc->frames[index];
    const DocViewHooks* hooks = doc_view_hooks();
    // Without a count_showing hook the frame counts as shown nowhere, so it can always be
    // unloaded.
    int32_t showing = hooks && hooks->count_showing ? hooks->count_showing(doc, index) : 0;
    // A frame shown by more than one view, or already unloaded, is kept as it is.
    if (showing > 1 || !frame->state) return;
    undo_free_history(&frame->state);
    frame_free_info(frame);
}

void doc_set_frame_loader(doc_frame_loader loader) { frame_loader = loader; }
