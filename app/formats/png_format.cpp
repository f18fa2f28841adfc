// The PNG format: its record, configuration section, loading and saving.
#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/core/document.h"
#include "app/formats/assoc.h"
#include "app/formats/format.h"
#include "app/formats/frames.h"
#include "app/formats/load.h"
#include "app/formats/png_codec.h"
#include "app/formats/save.h"
#include "toolkit/events/handlers.h"

// Set from the associations each time the choices are loaded.
int32_t png_association_mask = 0;

namespace {

constexpr int64_t stream_buffer = 128 * 1024;

// Only query 1 is answered, with the extensions mask; any other query gets 0.
int32_t png_associations(int32_t what) { return what == 1 ? png_association_mask : 0; }

tk_err png_load(const char* path, int32_t, View*, int32_t)
{
    // The codec's reader takes the stream as it is and finds the length itself.
    return fmt_load_single(path, stream_buffer, "PNG", png_read_file);
}

tk_err png_save(const char* path, int32_t)
{
    FrameState* state = nullptr;
    TK_TRY(save_frame_state(&state, nullptr));
    // The mask goes with the image, so a masked frame can keep its transparency; unlike PCX, no
    // depth is refused here.
    return fmt_write_to(path, stream_buffer, [&](tk_stream* stream) { return png_write_file(stream, state->image, state->mask); });
}

const FileFormat png_format = {
    .file_type = 0xB60,
    .load = png_load,
    .short_name_token = "{PNG}",
    .long_name_token = "{PNG}",
    .save = png_save,
    .associations = png_associations,
    .extensions = "png\0" "b60\0",
    .filter_text = "Portable Network Graphics (*.png)",
};

const CfgKey png_keys[] = {
    cfg_int("Interlace", &png_settings.interlace),
    cfg_int("DefaultXRes", &png_settings.default_x_res),
    cfg_int("DefaultYRes", &png_settings.default_y_res),
    cfg_end(),
};
CfgSection png_section = {"PNG", nullptr, nullptr};

// Runs once the choices are loaded, after the configuration has set the fields.
tk_err png_choices_loaded(int32_t, void*, void*, intptr_t)
{
    png_association_mask = assoc_read(&png_format);
    // What the options could not have set: resolutions of 0 or below, options other than 0 and 1.
    png_settings.interlace = png_settings.interlace != 0;
    // A resolution of, say, -5 goes back to 90; values above 0 are kept however large.
    if (png_settings.default_x_res <= 0) png_settings.default_x_res = PNG_DEFAULTS.default_x_res;
    if (png_settings.default_y_res <= 0) png_settings.default_y_res = PNG_DEFAULTS.default_y_res;
    return nullptr;
}

}  // namespace

// If registering the format fails, neither the section nor the handler is registered.
tk_err png_init()
{
    TK_TRY(register_format(&png_format));
    cfg_register(png_keys, &png_section);
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, png_choices_loaded);
}
