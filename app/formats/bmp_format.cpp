// The BMP and DIB formats: their records, the BMP configuration section, loading and saving.
#include <cstdio>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/core/document.h"
#include "app/formats/assoc.h"
#include "app/formats/bmp.h"
#include "app/formats/format.h"
#include "app/formats/frames.h"
#include "app/formats/load.h"
#include "app/formats/save.h"
#include "app/views/options.h"
#include "toolkit/events/handlers.h"

namespace {

// File type of the DIB format. bmp_load and bmp_save handle the 14-byte file header for every
// other type, so one pair of functions serves both formats.
constexpr int32_t type_dib = 0x100;
// Large enough that a whole row of a wide true-colour picture moves in one transfer.
constexpr int64_t stream_buffer = 1 << 20;

// Association masks edited through the BMP options dialog. They are refilled from the registry
// each time the choices are loaded and are handed back through the associations callbacks.
int32_t bmp_association_mask = 0;
int32_t dib_association_mask = 0;

int32_t bmp_associations(int32_t what) { return what == 1 ? bmp_association_mask : 0; }
int32_t dib_associations(int32_t what) { return what == 1 ? dib_association_mask : 0; }

tk_err bmp_options(os_hwnd parent) { return options_bmp_open(parent, &bmp_association_mask); }

tk_err bmp_load(const char* path, int32_t type, View*, int32_t)
{
    Document* doc = load_document();
    tk_stream stream;
    int64_t length = 0;
    TK_TRY(fmt_open_read(path, stream_buffer, &stream, &length));
    FrameState* state = nullptr;
    InfoText info;
    tk_err err = bmp_read(&stream, type != type_dib, length, &state, &info);
    err = tk_stream_close(&stream, err);
    if (err) {
        state_destroy(&state);
        return err;
    }
    char name[16];
    // The name uses the frame count from before the frame is added, so the first frame is BMP0; 16
    // bytes hold any int32_t count.
    std::snprintf(name, sizeof name, "BMP%d", doc->frame_count);
    int32_t index = 0;
    err = fmt_add_frame(doc, name, 0, &index);
    if (err) {
        state_destroy(&state);
        return err;
    }
    return fmt_frame_set_state(doc, index, state, info);
}

tk_err bmp_save(const char* path, int32_t type)
{
    FrameState* state = nullptr;
    TK_TRY(save_frame_state(&state, nullptr));
    tk_stream stream;
    TK_TRY(tk_stream_open(path, "w", stream_buffer, &stream));
    return tk_stream_close(&stream, bmp_write(&stream, state->image, state->mask, type != type_dib));
}

// The extensions form a double-nul-terminated list whose order sets the association bits: bmp is
// bit 0 and the second extension is bit 1.
const FileFormat bmp_format = {
    .file_type = 0x69C,
    .load = bmp_load,
    .short_name_token = "{BMP}",
    .long_name_token = "{BMP}",
    .save = bmp_save,
    .open_options = bmp_options,
    .associations = bmp_associations,
    .extensions = "bmp\0" "69c\0",
    .filter_text = "Windows Bitmap (*.bmp)",
};
// DIB has no options entry, and the BMP dialog receives only the BMP mask.
const FileFormat dib_format = {
    .file_type = type_dib,
    .load = bmp_load,
    .short_name_token = "{DIB}",
    .long_name_token = "{DIB}",
    .save = bmp_save,
    .associations = dib_associations,
    .extensions = "dib\0",
    .filter_text = "Windows bitmap (*.dib)",
};

// Keys of the BMP section, bound to the fields of bmp_settings, which start out as BMP_DEFAULTS.
const CfgKey bmp_keys[] = {
    cfg_int("OS/2", &bmp_settings.os2),
    cfg_int("DefaultXRes", &bmp_settings.default_x_res),
    cfg_int("DefaultYRes", &bmp_settings.default_y_res),
    cfg_end(),
};
CfgSection bmp_section = {"BMP", nullptr, nullptr};

// Runs on APPMSG_CHOICES_LOADED, so the masks follow the registry as it stands after each load of
// the choices.
tk_err bmp_choices_loaded(int32_t, void*, void*, intptr_t)
{
    bmp_association_mask = assoc_read(&bmp_format);
    dib_association_mask = assoc_read(&dib_format);
    return nullptr;
}

}  // namespace

tk_err bmp_init()
{
    // A failed registration ends start-up of the module before the section and the handler are
    // registered.
    TK_TRY(register_format(&bmp_format));
    TK_TRY(register_format(&dib_format));
    cfg_register(bmp_keys, &bmp_section);
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, bmp_choices_loaded);
}
