// The GIF format: its record, configuration section, loading, frames on demand and saving.
#include <cstdio>
#include <cstring>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/core/document.h"
#include "app/formats/assoc.h"
#include "app/formats/codec.h"
#include "app/formats/format.h"
#include "app/formats/frames.h"
#include "app/formats/gif.h"
#include "app/formats/load.h"
#include "app/formats/save.h"
#include "toolkit/events/handlers.h"

// Bit n stands for the format's nth extension; gif_choices_loaded sets it from assoc_read and
// gif_associations hands it out.
int32_t gif_association_mask = 0;

namespace {

// Buffer size given to fmt_open_read and fmt_write_to for every GIF stream.
constexpr int64_t stream_buffer = 65536;

// Only query 1 gets the association mask; any other query gets 0.
int32_t gif_associations(int32_t what) { return what == 1 ? gif_association_mask : 0; }

// Adds the frame of the image STATE describes, its data at POSITION, without decoding it.
tk_err add_frame(Document* doc, const GifFrameState& state, int64_t position, int32_t* out_index)
{
    char name[FRAME_NAME_SIZE];
    // Frames are named by the document's frame count taken before this frame is added, so each
    // image of a file gets its own number.
    std::snprintf(name, sizeof name, "GIF%d", doc->frame_count);
    TK_TRY(fmt_add_frame(doc, name, position, out_index, sizeof(GifFrameState)));
    // The whole GifFrameState (1056 bytes, palette included) goes with the frame, so decode_frame
    // can later decode it from its data position alone, without the header or the blocks before
    // it.
    std::memcpy(doc_frame_extra(doc, *out_index), &state, sizeof state);
    Frame* frame = &doc->frames[*out_index];
    frame->width = state.width;
    frame->height = state.height;
    // The shown depth follows the palette size: 16 entries give 4 bits, 17 give 8.
    frame->bits_per_pixel = gif_depth_of(state.palette_entries);
    frame->mask_bits_per_pixel = state.transparent ? 1 : 0;
    // A resolution of 0 from a damaged configuration would divide later sizes by zero.
    frame->x_res = gif_settings.default_x_res > 0 ? gif_settings.default_x_res : GIF_DEFAULTS.default_x_res;
    frame->y_res = gif_settings.default_y_res > 0 ? gif_settings.default_y_res : GIF_DEFAULTS.default_y_res;
    return nullptr;
}

// Decodes frame INDEX of DOC from STREAM, which stands at the frame's data.
tk_err decode_frame(Document* doc, int32_t index, tk_stream* stream, int64_t length)
{
    const void* extra = doc_frame_extra(doc, index);
    // A frame without its extra data cannot be decoded; that is reported as memory corruption
    // rather than read as zeros.
    if (!extra) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    GifFrameState state;
    std::memcpy(&state, extra, sizeof state);
    const Frame& frame = doc->frames[index];
    FrameState* frame_state = nullptr;
    InfoText info;
    // The resolution add_frame stored on the frame is what the decoded image and mask receive.
    TK_TRY(gif_decode(stream, state, length, frame.x_res, frame.y_res, &frame_state, &info));
    return fmt_frame_set_state(doc, index, frame_state, info);
}

// Every image of the file becomes a frame; the first is decoded, the others are passed over.
tk_err read_frames(Document* doc, tk_stream* stream, int64_t length)
{
    GifHeader header;
    TK_TRY(gif_read_header(stream, &header));
    bool first = true;
    for (;;) {
        GifFrameState state;
        bool found = false;
        TK_TRY(gif_next_image(stream, header, &state, &found));
        if (!found) break;
        int64_t position = 0;
        // After gif_next_image the stream stands at the LZW minimum code size byte, which is where
        // both gif_decode and gif_skip_image expect to start.
        TK_TRY(tk_stream_tell(stream, &position));
        int32_t index = 0;
        TK_TRY(add_frame(doc, state, position, &index));
        // Both branches leave the stream after this image's data sub-blocks, so the next
        // gif_next_image call continues with the following block.
        if (first) TK_TRY(decode_frame(doc, index, stream, length));
        else TK_TRY(gif_skip_image(stream));
        first = false;
    }
    // FIRST still set means no image descriptor came before the trailer or the end of the file.
    return first ? tk_make_error(FMT_ERR_NO_IMAGES) : nullptr;
}

tk_err gif_load(const char* path, int32_t, View*, int32_t)
{
    Document* doc = load_document();
    tk_stream stream;
    int64_t length = 0;
    TK_TRY(fmt_open_read(path, stream_buffer, &stream, &length));
    // tk_stream_close gets read_frames's result, so the stream is closed on success and on failure
    // alike.
    return tk_stream_close(&stream, fmt_guarded([&] { return read_frames(doc, &stream, length); }));
}

// Frames after the first are decoded here on demand: the file is reopened by its path and the
// stream is moved to the offset recorded for the frame.
tk_err gif_load_frame(Document* doc, int32_t index)
{
    tk_stream stream;
    int64_t length = 0;
    TK_TRY(fmt_open_read(doc->path, stream_buffer, &stream, &length));
    tk_err err = tk_stream_seek(&stream, doc->frames[index].file_offset);
    if (!err) err = fmt_guarded([&] { return decode_frame(doc, index, &stream, length); });
    return tk_stream_close(&stream, err);
}

tk_err gif_save(const char* path, int32_t)
{
    FrameState* state = nullptr;
    TK_TRY(save_frame_state(&state, nullptr));
    // The depth is checked before fmt_write_to is called, so an image of more than 8 bits is
    // refused before any writing starts.
    if (state->image->bits_per_pixel > 8) return tk_make_error(FMT_ERR_BAD_BITS);
    return fmt_write_to(path, stream_buffer, [&](tk_stream* stream) {
        return fmt_guarded([&] { return gif_write(stream, state->image, state->mask); });
    });
}

// Extensions form a list of zero-terminated strings; their order gives the bit numbers of
// gif_association_mask.
const FileFormat gif_format = {
    .file_type = 0x695,
    .load = gif_load,
    .short_name_token = "{GIF}",
    .long_name_token = "{GIF}",
    .save = gif_save,
    .associations = gif_associations,
    .load_frame = gif_load_frame,
    .extensions = "gif\0" "695\0",
    .filter_text = "CompuServe GIF (*.gif)",
};

const CfgKey gif_keys[] = {
    cfg_int("Interlace", &gif_settings.interlace),
    cfg_int("DefaultXRes", &gif_settings.default_x_res),
    cfg_int("DefaultYRes", &gif_settings.default_y_res),
    cfg_end(),
};
CfgSection gif_section = {"GIF", nullptr, nullptr};

// Runs when the choices are loaded: it rereads the associations and brings the settings into
// range, so an Interlace value of 5 becomes 1 and a DefaultXRes of 0 becomes 90.
tk_err gif_choices_loaded(int32_t, void*, void*, intptr_t)
{
    gif_association_mask = assoc_read(&gif_format);
    // What the options could not have set: resolutions of 0 or below, options other than 0 and 1.
    gif_settings.interlace = gif_settings.interlace != 0;
    if (gif_settings.default_x_res <= 0) gif_settings.default_x_res = GIF_DEFAULTS.default_x_res;
    if (gif_settings.default_y_res <= 0) gif_settings.default_y_res = GIF_DEFAULTS.default_y_res;
    return nullptr;
}

}  // namespace

tk_err gif_init()
{
    // A failed registration returns before the configuration section and the handler are
    // registered.
    TK_TRY(register_format(&gif_format));
    cfg_register(gif_keys, &gif_section);
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, gif_choices_loaded);
}
