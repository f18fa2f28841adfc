// The TIFF format: its record, configuration section, loading, frames on demand and saving.
#include <cstdio>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/core/document.h"
#include "app/formats/assoc.h"
#include "app/formats/format.h"
#include "app/formats/frames.h"
#include "app/formats/load.h"
#include "app/formats/save.h"
#include "app/formats/tiff_codec.h"
#include "toolkit/events/handlers.h"

// Written by tiff_choices_loaded from assoc_read each time the choices are loaded, and handed out
// by tiff_associations.
int32_t tiff_association_mask = 0;

namespace {

// One 1 MiB stream buffer is used for every read and write of a TIFF file.
constexpr int64_t stream_buffer = 1 << 20;

// Only query 1 answers with the association mask; any other query gets 0.
int32_t tiff_associations(int32_t what) { return what == 1 ? tiff_association_mask : 0; }

// Adds directory DIRECTORY's frame, undecoded.
tk_err add_frame(void* context, int32_t directory, const TiffFrameInfo& info)
{
    auto* doc = static_cast<Document*>(context);
    char name[FRAME_NAME_SIZE];
    // The frame is named after its directory number: directory 2 becomes "TIFF2" (snprintf cuts it
    // to FRAME_NAME_SIZE).
    std::snprintf(name, sizeof name, "TIFF%d", directory);
    int32_t index = 0;
    TK_TRY(fmt_add_frame(doc, name, 0, &index));
    Frame* frame = &doc->frames[index];
    // These values come from the listing, so the frame list can show size, depth and resolution
    // before the frame is decoded.
    frame->width = info.width;
    frame->height = info.height;
    frame->bits_per_pixel = info.bits_per_pixel;
    frame->mask_bits_per_pixel = info.mask_bits_per_pixel;
    frame->x_res = info.x_res;
    frame->y_res = info.y_res;
    return nullptr;
}

// Decodes frame INDEX of DOC, which is the file's directory of that number.
tk_err decode_frame(Document* doc, int32_t index, tk_stream* stream)
{
    FrameState* state = nullptr;
    InfoText info;
    TK_TRY(tiff_decode(stream, index, &state, &info));
    // A failed decode returns before this point, so the frame stays undecoded and keeps its listed
    // values.
    return fmt_frame_set_state(doc, index, state, info);
}

tk_err tiff_load(const char* path, int32_t, View*, int32_t)
{
    // Every directory is added as an undecoded frame; only the first is decoded now, and the
    // others later through tiff_load_frame.
    Document* doc = load_document();
    tk_stream stream;
    int64_t length = 0;
    TK_TRY(fmt_open_read(path, stream_buffer, &stream, &length));
    int32_t count = 0;
    int32_t first = doc->frame_count;
    tk_err err = tiff_list(&stream, &count, add_frame, doc);
    // A file with no directories is refused with error 1552 instead of giving a document with no
    // frames.
    if (!err && count == 0) err = tk_make_error(1552);
    if (!err) err = decode_frame(doc, first, &stream);
    // The close receives err, so the stream is closed on every path after a successful open.
    return tk_stream_close(&stream, err);
}

tk_err tiff_load_frame(Document* doc, int32_t index)
{
    tk_stream stream;
    int64_t length = 0;
    // No stream is kept between frames: the document's file is reopened each time a frame is
    // decoded.
    TK_TRY(fmt_open_read(doc->path, stream_buffer, &stream, &length));
    return tk_stream_close(&stream, decode_frame(doc, index, &stream));
}

tk_err tiff_write_image(const char* path, int32_t, Image* image)
{
    // fmt_write_to opens the file and passes its stream to the lambda, which captures IMAGE by
    // reference.
    return fmt_write_to(path, stream_buffer, [&](tk_stream* stream) { return tiff_write_file(stream, image); });
}

tk_err tiff_save(const char* path, int32_t type)
{
    FrameState* state = nullptr;
    TK_TRY(save_frame_state(&state, nullptr));
    // The image of the frame state filled by save_frame_state is written.
    return tiff_write_image(path, type, state->image);
}

// The extensions are one string of null-terminated names.
const FileFormat tiff_format = {
    .file_type = 0xFF0,
    .load = tiff_load,
    .short_name_token = "{TIFF}",
    .long_name_token = "{TIFF}",
    .save = tiff_save,
    .associations = tiff_associations,
    .load_frame = tiff_load_frame,
    .write_image = tiff_write_image,
    .extensions = "tif\0" "tiff\0" "ff0\0",
    .filter_text = "TIFF (*.tif)",
};

// Names shown in the configuration, mapped to the compression codes kept in tiff_settings.colour.
const CfgEnum colour_names[] = {{"ZIP", 32946}, {"LZW", 5}, {"Packbits", 32773}, {"None", 1}, {nullptr, 0}};
// "None" stores 0, which the BW setting reads as using the Colour compression.
const CfgEnum bw_names[] = {{"FAX3", 3}, {"FAX4", 4}, {"RLE", 2}, {"None", 0}, {nullptr, 0}};
const CfgKey tiff_keys[] = {
    cfg_enum("Colour", &tiff_settings.colour, colour_names),
    cfg_enum("BW", &tiff_settings.bw, bw_names),
    cfg_int("Warnings", &tiff_settings.warnings),
    cfg_end(),
};
CfgSection tiff_section = {"TIFF", nullptr, nullptr};

tk_err tiff_choices_loaded(int32_t, void*, void*, intptr_t)
{
    tiff_association_mask = assoc_read(&tiff_format);
    // A compression the options do not offer goes back to the default; Warnings is 0 or 1.
    auto offered = [](const CfgEnum* names, int32_t value) {
        for (; names->name; ++names)
            if (names->value == value) return true;
        return false;
    };
    // A value missing from the lists, such as a Colour of 7, goes back to the default (5, LZW).
    if (!offered(colour_names, tiff_settings.colour)) tiff_settings.colour = TIFF_DEFAULTS.colour;
    if (!offered(bw_names, tiff_settings.bw)) tiff_settings.bw = TIFF_DEFAULTS.bw;
    // Any nonzero value becomes 1, the one value that on_warning and tiff_io_warn test for.
    tiff_settings.warnings = tiff_settings.warnings != 0;
    return nullptr;
}

}  // namespace

tk_err tiff_init()
{
    // If registering the format fails, neither the section nor the choices handler is registered.
    TK_TRY(register_format(&tiff_format));
    cfg_register(tiff_keys, &tiff_section);
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, tiff_choices_loaded);
}
