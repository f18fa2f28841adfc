// Readers' work on the frames of the document being loaded.
#include "app/formats/frames.h"

#include "app/core/document.h"
#include "toolkit/base/strfmt.h"

tk_err fmt_add_frame(Document* doc, const char* name, int64_t offset, int32_t* out_index)
{
    TK_TRY(doc_add_frame(doc, out_index, 0));
    Frame* frame = &doc->frames[*out_index];
    tk_strncpy_quiet(frame->name, name, sizeof frame->name);
    frame->file_offset = offset;
    return nullptr;
}

tk_err fmt_frame_set_state(Document* doc, int32_t index, FrameState* state, const InfoText& info)
{
    Frame* frame = &doc->frames[index];
    tk_err err = frame_set_info(frame, info.text);
    if (err) {
        state_destroy(&state);
        return err;
    }
    const Image* image = state->image;
    frame->state = state;
    frame->width = image->width;
    frame->height = image->height;
    frame->bits_per_pixel = image->bits_per_pixel;
    frame->mask_bits_per_pixel = state->mask ? state->mask->bits_per_pixel : 0;
    frame->x_res = image->x_res;
    frame->y_res = image->y_res;
    return nullptr;
}

tk_err fmt_open_read(const char* path, int64_t buffer_size, tk_stream* stream, int64_t* out_length)
{
    TK_TRY(tk_stream_open(path, "r", buffer_size, stream));
    tk_err err = tk_stream_length(stream, out_length);
    if (err) return tk_stream_close(stream, err);
    return nullptr;
}
