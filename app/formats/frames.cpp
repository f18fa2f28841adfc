// Readers' work on the frames of the document being loaded.
#include "app/formats/frames.h"

#include <cstdio>

#include "app/core/document.h"
#include "app/formats/load.h"
#include "app/process/cms.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"

tk_err fmt_add_frame(Document* doc, const char* name, int64_t offset, int32_t* out_index, int32_t extra_size)
{
    TK_TRY(doc_add_frame(doc, out_index, extra_size));
    // The frame is found from the index doc_add_frame gives, after the call that added it.
    Frame* frame = &doc->frames[*out_index];
    tk_strncpy_quiet(frame->name, name, sizeof frame->name);
    frame->file_offset = offset;
    return nullptr;
}

tk_err fmt_frame_set_state(Document* doc, int32_t index, FrameState* state, const InfoText& info)
{
    Frame* frame = &doc->frames[index];
    // A copy, so the caller's INFO stays as it was when the CMYK note is added.
    InfoText text = info;
    // Without any CMYK profile, CMYK pixels are shown by the plain ink sum: the information says so.
    if (state->image->colour_space == IMAGE_CMYK && cms_image_profile(state->image) < 0)
        info_add(&text, "%s%s\n", text.length && text.text[text.length - 1] != '\n' ? "\n" : "", tk_msg_lookup("CMSPLAIN"));
    // The information is set before the frame takes STATE: on failure the frame does not own it,
    // so it is destroyed here.
    tk_err err = frame_set_info(frame, text.text);
    if (err) {
        state_destroy(&state);
        return err;
    }
    const Image* image = state->image;
    frame->state = state;
    frame->width = image->width;
    frame->height = image->height;
    frame->bits_per_pixel = image->bits_per_pixel;
    // A state without a mask gives a mask depth of 0.
    frame->mask_bits_per_pixel = state->mask ? state->mask->bits_per_pixel : 0;
    frame->x_res = image->x_res;
    frame->y_res = image->y_res;
    return nullptr;
}

tk_err fmt_frame_error(const Document* doc, int32_t index, tk_err err)
{
    // Null, an error already reported, and an index outside the frames pass through unchanged.
    if (!err || err->number == TK_ERR_REPORTED || index < 0 || index >= doc->frame_count) return err;
    // The text is made from a copy: the new error takes the block the old one is in.
    const tk_error_block original = *err;
    return tk_make_error_text(original.number, "{EFRAME}", static_cast<int>(index), doc->frames[index].name, original.text);
}

tk_err fmt_frame_failed(Document* doc, int32_t index, const InfoText& info, tk_err err)
{
    // One static block, so the returned error stays valid after return; each call overwrites it.
    static tk_error_block kept;
    err = tk_error_keep(&kept, nullptr, err);
    if (!err || index < 0 || index >= doc->frame_count) return err;
    InfoText text = info;
    // A newline separates the header lines from the error: "Width 10" becomes "Width 10\n"
    // followed by the error text.
    if (text.length && text.text[text.length - 1] != '\n') info_add(&text, "\n");
    info_add(&text, "%s", err->text);
    frame_set_info(&doc->frames[index], text.text);  // without it the frame only lacks its lines
    return err;
}

tk_err fmt_open_read(const char* path, int64_t buffer_size, tk_stream* stream, int64_t* out_length)
{
    TK_TRY(tk_stream_open(path, "r", buffer_size, stream));
    tk_err err = tk_stream_length(stream, out_length);
    // The stream is closed on this failure too, so the caller never holds an open stream when an
    // error is returned.
    if (err) return tk_stream_close(stream, err);
    return nullptr;
}

tk_err fmt_load_single(const char* path, int64_t buffer_size, const char* prefix, fmt_image_reader read)
{
    Document* doc = load_document();
    tk_stream stream;
    int64_t length = 0;
    TK_TRY(fmt_open_read(path, buffer_size, &stream, &length));
    FrameState* state = nullptr;
    InfoText info;
    // The stream is closed whether or not the read succeeded, with the read's result passed
    // through the close.
    tk_err err = tk_stream_close(&stream, read(&stream, &state, &info));
    char name[FRAME_NAME_SIZE];
    // Named from the frame count before appending, which is the index the new frame gets: prefix
    // "Image" with two frames already gives "Image2".
    std::snprintf(name, sizeof name, "%s%d", prefix, doc->frame_count);
    int32_t index = 0;
    if (!err) err = fmt_add_frame(doc, name, 0, &index);
    if (err) {
        state_destroy(&state);
        return err;
    }
    // From here fmt_frame_set_state owns STATE and destroys it if it fails.
    return fmt_frame_set_state(doc, index, state, info);
}
