// The ICO and CUR formats: their records, configuration sections, loading, frames on demand and
// saving.
#include <cstdio>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/core/document.h"
#include "app/formats/assoc.h"
#include "app/formats/codec.h"
#include "app/formats/format.h"
#include "app/formats/frames.h"
#include "app/formats/ico.h"
#include "app/formats/load.h"
#include "app/formats/save.h"
#include "toolkit/events/handlers.h"

// Configuration keys write into these settings and ico_choices_loaded clamps them; settings_of
// picks one by file type when a file is loaded.
IcoSettings ico_settings = ICO_DEFAULTS, cur_settings = ICO_DEFAULTS;
// Filled from assoc_read by ico_choices_loaded, and handed out by the associations callbacks
// below.
int32_t ico_association_mask = 0, cur_association_mask = 0;

namespace {

constexpr int32_t type_ico = 0x132;
constexpr int64_t stream_buffer = 65536;
constexpr int32_t highest_res = 100000;

// Only the query 1 gets the mask; any other value of WHAT gets 0.
int32_t ico_associations(int32_t what) { return what == 1 ? ico_association_mask : 0; }
int32_t cur_associations(int32_t what) { return what == 1 ? cur_association_mask : 0; }

// Any type other than type_ico gets the cursor settings, so cur_format's type 0x133 reads
// cur_settings.
const IcoSettings& settings_of(int32_t type) { return type == type_ico ? ico_settings : cur_settings; }

// Decodes frame INDEX of DOC: entry INDEX of the directory in STREAM.
tk_err decode_frame(Document* doc, int32_t index, tk_stream* stream, int64_t length)
{
    // The directory entry is read again from the stream, so a frame can be decoded on demand long
    // after read_frames finished.
    IcoEntry entry{};
    TK_TRY(ico_read_entry(stream, index, &entry));
    const Frame& frame = doc->frames[index];
    FrameState* state = nullptr;
    InfoText info;
    // The resolution comes from the frame, where read_frames stored the configured default, not
    // from the file.
    TK_TRY(ico_decode(stream, length, entry, frame.x_res, frame.y_res, &state, &info));
    return fmt_frame_set_state(doc, index, state, info);
}

// One frame per directory entry; the first is decoded.
tk_err read_frames(Document* doc, tk_stream* stream, int64_t length, const IcoSettings& settings)
{
    int32_t count = 0;
    // ico_read_count has already rejected an empty directory and one that runs past the end of the
    // file.
    TK_TRY(ico_read_count(stream, length, &count));
    for (int32_t n = 0; n < count; ++n) {
        IcoEntry entry{};
        TK_TRY(ico_read_entry(stream, n, &entry));
        char name[FRAME_NAME_SIZE];
        // snprintf truncates to FRAME_NAME_SIZE; an entry whose width and height bytes are 0 reads
        // as 256, giving "ICO256x256".
        std::snprintf(name, sizeof name, "ICO%dx%d", entry.width, entry.height);
        int32_t index = 0;
        TK_TRY(fmt_add_frame(doc, name, entry.offset, &index));
        // The frame is reached through the index that fmt_add_frame reports for the new frame.
        Frame* frame = &doc->frames[index];
        frame->width = entry.width;
        frame->height = entry.height;
        frame->bits_per_pixel = ico_entry_depth(entry);
        // Every frame starts with a 1-bit mask; decode_bitmap may later replace it with an 8-bit
        // alpha mask.
        frame->mask_bits_per_pixel = 1;
        frame->x_res = settings.default_x_res;
        frame->y_res = settings.default_y_res;
    }
    // Only frame 0 is decoded while loading; the others wait for ico_load_frame, and frame 0's
    // decode error goes through fmt_frame_error.
    return fmt_frame_error(doc, 0, decode_frame(doc, 0, stream, length));
}

tk_err ico_load(const char* path, int32_t type, View*, int32_t)
{
    Document* doc = load_document();
    tk_stream stream;
    int64_t length = 0;
    TK_TRY(fmt_open_read(path, stream_buffer, &stream, &length));
    // The stream is closed on success and on failure alike, because tk_stream_close is handed
    // read_frames' result.
    return tk_stream_close(&stream, fmt_guarded([&] { return read_frames(doc, &stream, length, settings_of(type)); }));
}

// Loads one frame on demand: the file at doc->path is opened again, since no stream is kept open
// after loading.
tk_err ico_load_frame(Document* doc, int32_t index)
{
    tk_stream stream;
    int64_t length = 0;
    TK_TRY(fmt_open_read(doc->path, stream_buffer, &stream, &length));
    tk_err err = fmt_guarded([&] { return decode_frame(doc, index, &stream, length); });
    return tk_stream_close(&stream, err);
}

tk_err ico_save(const char* path, int32_t type)
{
    FrameState* state = nullptr;
    // Only the state of the frame being saved is written, as a one-image file.
    TK_TRY(save_frame_state(&state, nullptr));
    // Refused before the file is made.
    if (state->image->width > ICO_LARGEST_SAVED || state->image->height > ICO_LARGEST_SAVED)
        return tk_make_error(ICO_ERR_TOO_WIDE);
    return fmt_write_to(path, stream_buffer, [&](tk_stream* stream) {
        // Any type other than type_ico is written as a cursor.
        return fmt_guarded([&] { return ico_write(stream, state->image, state->mask, type != type_ico); });
    });
}

// Both records share the load, save and load_frame functions; the file type passed to them decides
// the settings and the cursor flag. Extension lists are NUL-separated.
const FileFormat ico_format = {
    .file_type = type_ico,
    .load = ico_load,
    .short_name_token = "{ICO}",
    .long_name_token = "{ICO}",
    .save = ico_save,
    .associations = ico_associations,
    .load_frame = ico_load_frame,
    .extensions = "ico\0" "132\0",
    .filter_text = "Windows Icon (*.ico)",
};
const FileFormat cur_format = {
    .file_type = 0x133,
    .load = ico_load,
    .short_name_token = "{CUR}",
    .long_name_token = "{CUR}",
    .save = ico_save,
    .associations = cur_associations,
    .load_frame = ico_load_frame,
    .extensions = "cur\0" "133\0",
    .filter_text = "Windows Cursor (*.cur)",
};

// Both sections use the same key names; each binds them to its own settings.
const CfgKey ico_keys[] = {
    cfg_int("DefaultXRes", &ico_settings.default_x_res),
    cfg_int("DefaultYRes", &ico_settings.default_y_res),
    cfg_end(),
};
CfgSection ico_section = {"ICO", nullptr, nullptr};
const CfgKey cur_keys[] = {
    cfg_int("DefaultXRes", &cur_settings.default_x_res),
    cfg_int("DefaultYRes", &cur_settings.default_y_res),
    cfg_end(),
};
CfgSection cur_section = {"CUR", nullptr, nullptr};

// Each axis is checked on its own: a resolution of 0 or 200000 goes back to the default, while 72
// is kept.
void sanitise(IcoSettings* settings)
{
    if (settings->default_x_res < 1 || settings->default_x_res > highest_res) settings->default_x_res = ICO_DEFAULTS.default_x_res;
    if (settings->default_y_res < 1 || settings->default_y_res > highest_res) settings->default_y_res = ICO_DEFAULTS.default_y_res;
}

// Runs on APPMSG_CHOICES_LOADED, after configuration has filled the settings, so masks and
// resolutions are read and clamped only once the values are in.
tk_err ico_choices_loaded(int32_t, void*, void*, intptr_t)
{
    ico_association_mask = assoc_read(&ico_format);
    cur_association_mask = assoc_read(&cur_format);
    sanitise(&ico_settings);
    sanitise(&cur_settings);
    return nullptr;
}

}  // namespace

// If either format fails to register, the function returns before the configuration sections and
// the handler are registered.
tk_err ico_init()
{
    TK_TRY(register_format(&ico_format));
    TK_TRY(register_format(&cur_format));
    cfg_register(ico_keys, &ico_section);
    cfg_register(cur_keys, &cur_section);
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, ico_choices_loaded);
}
