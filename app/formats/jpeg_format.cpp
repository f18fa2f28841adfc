// The JPEG format: its record, configuration section, loading and saving.
#include <algorithm>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/core/document.h"
#include "app/formats/assoc.h"
#include "app/formats/format.h"
#include "app/formats/frames.h"
#include "app/formats/jpeg_codec.h"
#include "app/formats/load.h"
#include "app/formats/save.h"
#include "toolkit/events/handlers.h"

int32_t jpeg_association_mask = 0;

namespace {

constexpr int64_t stream_buffer = 65536;

int32_t jpeg_associations(int32_t what) { return what == 1 ? jpeg_association_mask : 0; }

tk_err jpeg_load(const char* path, int32_t, View*, int32_t)
{
    // fmt_load_single reads the file as a single image with jpeg_read_file.
    return fmt_load_single(path, stream_buffer, "JPEG", jpeg_read_file);
}

// Serves both as the record's write_image and as jpeg_save's writer; the file type is not used.
tk_err jpeg_write_image(const char* path, int32_t, Image* image)
{
    return fmt_write_to(path, stream_buffer, [&](tk_stream* stream) { return jpeg_write_file(stream, image); });
}

tk_err jpeg_save(const char* path, int32_t type)
{
    FrameState* state = nullptr;
    TK_TRY(save_frame_state(&state, nullptr));
    // Only the image is written; the frame's mask is not passed on.
    return jpeg_write_image(path, type, state->image);
}

// Unlike the icon records there is no load_frame, but there is a write_image.
const FileFormat jpeg_format = {
    .file_type = 0xC85,
    .load = jpeg_load,
    .short_name_token = "{JPEG}",
    .long_name_token = "{JPEG}",
    .save = jpeg_save,
    .associations = jpeg_associations,
    .write_image = jpeg_write_image,
    .extensions = "jpg\0" "jpe\0" "jpeg\0" "c85\0",
    .filter_text = "JPEG (*.jpg)",
};

const CfgKey jpeg_keys[] = {
    cfg_int("Quality", &jpeg_settings.quality),
    cfg_end(),
};
CfgSection jpeg_section = {"JPEG", nullptr, nullptr};

tk_err jpeg_choices_loaded(int32_t, void*, void*, intptr_t)
{
    jpeg_association_mask = assoc_read(&jpeg_format);
    // Out-of-range values are pulled to the nearest limit: 0 becomes 1 and 150 becomes 100.
    jpeg_settings.quality = std::clamp(jpeg_settings.quality, JPEG_LOWEST_QUALITY, JPEG_HIGHEST_QUALITY);
    return nullptr;
}

}  // namespace

tk_err jpeg_init()
{
    // A registration failure returns before the section and the handler are registered.
    TK_TRY(register_format(&jpeg_format));
    cfg_register(jpeg_keys, &jpeg_section);
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, jpeg_choices_loaded);
}
