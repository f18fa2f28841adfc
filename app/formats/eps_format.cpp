// The EPS format: its record, its configuration section and saving the frame.
#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/core/document.h"
#include "app/formats/eps.h"
#include "app/formats/format.h"
#include "app/formats/save.h"
#include "app/process/palettes.h"
#include "toolkit/events/handlers.h"
#include "toolkit/files/paths.h"

// Holds the EPS writer's settings, their defaults, the configuration keys that point into them and
// the format record. eps_init resets the settings, registers the format and the section, and adds
// a handler that, once the choices are loaded, forces each value back into the range the options
// offer. Loading an EPS file only raises an error; saving passes the current frame's image and the
// shared settings to eps_write_file.
EpsSettings eps_settings;

namespace {

// Everything not set here is zero; the preview defaults to 10 by 10 at 90 dpi, and ResizeBy to 1.
constexpr EpsSettings defaults()
{
    EpsSettings settings{};
    settings.size.percent = 1;
    settings.size.new_width = 10;
    settings.size.new_height = 10;
    settings.size.new_x_res = 90;
    settings.size.new_y_res = 90;
    return settings;
}

// Nothing is read from EPS files: opening one says so rather than making an empty document.
tk_err eps_load(const char* path, int32_t, View*, int32_t)
{
    return tk_make_error_text(0, "{ENOREAD}", tk_leaf_name(path), "EPS");
}

tk_err eps_save(const char* path, int32_t)
{
    FrameState* state = nullptr;
    TK_TRY(save_frame_state(&state, nullptr));
    // The title is the name the user gave, not the temporary one being written.
    const char* target = save_target_path();
    return eps_write_file(path, state->image, eps_settings, tk_leaf_name(target ? target : path));
}

// No extensions are associated for this format, whatever is asked.
int32_t eps_associations(int32_t) { return 0; }

const FileFormat eps_format = {
    .file_type = 0xFF6,
    .load = eps_load,
    .short_name_token = "{EPS}",
    .long_name_token = "{EPSF}",
    .save = eps_save,
    .associations = eps_associations,
    .extensions = "eps\0",
    .filter_text = "Encapsulated PostScript (*.eps)",
};

const CfgKey eps_keys[] = {
    cfg_int("JPEG", &eps_settings.jpeg),
    cfg_int("Preview", &eps_settings.preview),
    cfg_int("EPSI", &eps_settings.preview_kind),
    cfg_int("Bpp", &eps_settings.colour.depth),
    cfg_int("Palette", &eps_settings.colour.palette_kind),
    cfg_int("Dither", &eps_settings.colour.dither),
    cfg_int("Simple", &eps_settings.colour.simple_spread),
    cfg_int("ZigZag", &eps_settings.colour.zig_zag),
    cfg_int("Exact", &eps_settings.colour.exact_colour),
    cfg_int("Resize", &eps_settings.size.by_resolution),
    cfg_int("Width", &eps_settings.size.new_width),
    cfg_int("Height", &eps_settings.size.new_height),
    cfg_int("XRes", &eps_settings.size.new_x_res),
    cfg_int("YRes", &eps_settings.size.new_y_res),
    cfg_int("Aspect", &eps_settings.size.lock_aspect),
    cfg_int("ResizeBy", &eps_settings.size.percent),
    cfg_end(),
};
CfgSection eps_section = {"EPS", nullptr, nullptr};

// Only what the options could have given: flags 0 or 1, a depth of the list or 0, a known dither.
tk_err eps_choices_loaded(int32_t, void*, void*, intptr_t)
{
    EpsSettings& s = eps_settings;
    // Any non-zero flag becomes 1.
    for (int32_t* flag : {&s.jpeg, &s.preview, &s.colour.simple_spread, &s.colour.zig_zag, &s.colour.exact_colour,
                          &s.size.by_resolution, &s.size.percent, &s.size.lock_aspect})
        *flag = *flag != 0;
    // Any kind but TIFF, 0 included, becomes EPSI.
    if (s.preview_kind != EPS_PREVIEW_TIFF) s.preview_kind = EPS_PREVIEW_EPSI;
    // A depth not in the list falls back to 0 (keep the picture's), and the index is then
    // recomputed from the result so the two agree.
    if (s.colour.depth != 0 && format_depth_index(s.colour.depth) == 0) s.colour.depth = 0;
    s.colour.depth_index = format_depth_index(s.colour.depth);
    if (s.colour.dither < FORMAT_DITHER_NONE || s.colour.dither > FORMAT_DITHER_FS) s.colour.dither = FORMAT_DITHER_NONE;
    // Only negative palette kinds are replaced; a too-large one is left as it is.
    if (s.colour.palette_kind < 0) s.colour.palette_kind = PALETTE_OWN;
    return nullptr;
}

}  // namespace

void eps_settings_reset() { eps_settings = defaults(); }

tk_err eps_init()
{
    // Defaults first, so the settings hold them before the keys that point into them are
    // registered.
    eps_settings_reset();
    TK_TRY(register_format(&eps_format));
    cfg_register(eps_keys, &eps_section);
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, eps_choices_loaded);
}
