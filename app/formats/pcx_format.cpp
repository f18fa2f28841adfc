// The PCX format: its record, configuration section, loading and saving.
#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/formats/assoc.h"
#include "app/formats/codec.h"
#include "app/formats/format.h"
#include "app/formats/frames.h"
#include "app/formats/pcx.h"
#include "app/formats/save.h"
#include "toolkit/events/handlers.h"

// The settings every load reads; they start at the defaults, and the configuration section and the
// choices handler below replace and check them.
PcxSettings pcx_settings = PCX_DEFAULTS;
int32_t pcx_association_mask = 0;

namespace {

// Buffer size given to the stream for both loading and saving.
constexpr int64_t stream_buffer = 128 * 1024;
// Resolutions from the configuration above this, or below 1, go back to the defaults.
constexpr int32_t highest_res = 100000;

// Only query 1 is answered, with the extensions mask; any other query gets 0.
int32_t pcx_associations(int32_t what) { return what == 1 ? pcx_association_mask : 0; }

// The whole stream length is passed on because the reader bounds the picture size by it and seeks
// the 256-colour trailer from the end.
tk_err read_file(tk_stream* stream, FrameState** out_state, InfoText* out_info)
{
    int64_t length = 0;
    TK_TRY(tk_stream_length(stream, &length));
    return pcx_read(stream, length, pcx_settings, out_state, out_info);
}

tk_err pcx_load(const char* path, int32_t, View*, int32_t)
{
    return fmt_load_single(path, stream_buffer, "PCX", read_file);
}

tk_err pcx_save(const char* path, int32_t)
{
    FrameState* state = nullptr;
    TK_TRY(save_frame_state(&state, nullptr));
    // Refused before the file is made.
    if (state->image->bits_per_pixel > 8) return tk_make_error(FMT_ERR_BAD_BITS);
    // The writer runs under tk_no_throw, as the reader's allocating loop does.
    return fmt_write_to(path, stream_buffer,
                        [&](tk_stream* stream) { return tk_no_throw([&] { return pcx_write(stream, state->image); }); });
}

const FileFormat pcx_format = {
    .file_type = 0x697,
    .load = pcx_load,
    .short_name_token = "{PCX}",
    .long_name_token = "{PCX}",
    .save = pcx_save,
    .associations = pcx_associations,
    .extensions = "pcx\0" "697\0",
    .filter_text = "PC Paintbrush (*.pcx)",
};

const CfgKey pcx_keys[] = {
    cfg_int("DefaultXRes", &pcx_settings.default_x_res),
    cfg_int("DefaultYRes", &pcx_settings.default_y_res),
    cfg_end(),
};
CfgSection pcx_section = {"PCX", nullptr, nullptr};

// Runs once the choices are loaded: the association mask is read again, and a resolution of 0 or
// 100001, say, goes back to 90 across or 45 down.
tk_err pcx_choices_loaded(int32_t, void*, void*, intptr_t)
{
    pcx_association_mask = assoc_read(&pcx_format);
    if (pcx_settings.default_x_res < 1 || pcx_settings.default_x_res > highest_res)
        pcx_settings.default_x_res = PCX_DEFAULTS.default_x_res;
    if (pcx_settings.default_y_res < 1 || pcx_settings.default_y_res > highest_res)
        pcx_settings.default_y_res = PCX_DEFAULTS.default_y_res;
    return nullptr;
}

}  // namespace

// If registering the format fails, neither the section nor the handler is registered.
tk_err pcx_init()
{
    TK_TRY(register_format(&pcx_format));
    cfg_register(pcx_keys, &pcx_section);
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, pcx_choices_loaded);
}
