// The snapper's settings: the Snap section of the configuration, its built-in values and the
// clamping of what a file gave.
#include <algorithm>

#include "app/acquire/snap.h"
#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/process/palette_files.h"
#include "app/process/palettes.h"
#include "toolkit/events/handlers.h"
#include "toolkit/menus/keyindex.h"

namespace {

// The lambda fills in the built-in values, so any key missing from the configuration keeps its
// default.
SnapSettings settings = [] {
    SnapSettings initial{};
    snap_settings_defaults(&initial);
    return initial;
}();

// The rectangle used in Area mode; it has no key in the Snap section.
SnapArea area = {100, 300, 300, 100};

// Each key ties a name in the Snap section to one int field, and cfg_end ends the list.
// depth_index has no key, because the clamp works it out from depth.
const CfgKey keys[] = {
    cfg_int("Mode", &settings.mode),
    cfg_int("Pointer", &settings.pointer),
    cfg_int("Move", &settings.move),
    cfg_int("Clip", &settings.clip),
    cfg_int("Process", &settings.process),
    cfg_int("Hotkey", &settings.hotkey),
    cfg_int("Bpp", &settings.format.depth),
    cfg_int("Palette", &settings.format.palette_kind),
    cfg_int("Dither", &settings.format.dither),
    cfg_int("Simple", &settings.format.simple_spread),
    cfg_int("ZigZag", &settings.format.zig_zag),
    cfg_int("Exact", &settings.format.exact_colour),
    cfg_int("Resize", &settings.resize.by_resolution),
    cfg_int("Width", &settings.resize.new_width),
    cfg_int("Height", &settings.resize.new_height),
    cfg_int("XRes", &settings.resize.new_x_res),
    cfg_int("YRes", &settings.resize.new_y_res),
    cfg_int("Aspect", &settings.resize.lock_aspect),
    cfg_int("ResizeBy", &settings.resize.percent),
    cfg_end(),
};
CfgSection section = {"Snap", nullptr, nullptr};

// Turns any value into a 0/1 switch: 0 gives 0, while 5 or -1 give 1.
int32_t switch_of(int32_t value) { return value != 0; }

tk_err choices_loaded(int32_t, void*, void*, intptr_t)
{
    // Palette files are listed later in start-up: a file's kind is checked again when it is used.
    snap_settings_clamp(&settings, INT32_MAX - PALETTE_FILE);
    return nullptr;
}

}  // namespace

SnapSettings* snap_settings() { return &settings; }
SnapArea* snap_area() { return &area; }

void snap_settings_defaults(SnapSettings* defaults)
{
    *defaults = SnapSettings{};
    defaults->mode = SNAP_WINDOW;
    defaults->hotkey = SNAP_DEFAULT_HOTKEY;
    defaults->format.depth = 8;
    defaults->format.depth_index = format_depth_index(8);
    defaults->format.palette_kind = PALETTE_OPTIMAL;
    defaults->resize.new_width = 100;
    defaults->resize.new_height = 100;
    defaults->resize.new_x_res = 96;
    defaults->resize.new_y_res = 96;
    // percent is a switch (the clamp reduces it to 0 or 1), and it is on by default.
    defaults->resize.percent = 1;
}

// Repairs values that came from a file. With 3 palette files, last_kind is PALETTE_FILE + 2; a
// negative count is treated as 0, so last_kind is PALETTE_FILE - 1. A dither out of range becomes
// none, not the default. depth_index is always worked out again, so it matches depth.
void snap_settings_clamp(SnapSettings* s, int32_t palette_files)
{
    SnapSettings defaults;
    snap_settings_defaults(&defaults);
    if (s->mode < SNAP_WINDOW || s->mode > SNAP_AREA) s->mode = defaults.mode;
    s->pointer = switch_of(s->pointer);
    s->move = switch_of(s->move);
    s->clip = switch_of(s->clip);
    s->process = switch_of(s->process);
    if (tk_key_index(s->hotkey) < 1) s->hotkey = defaults.hotkey;

    FormatSettings& format = s->format;
    if (format_depth_index(format.depth) < 1) format.depth = defaults.format.depth;
    format.depth_index = format_depth_index(format.depth);
    const int32_t last_kind = PALETTE_FILE - 1 + std::max(palette_files, 0);
    if (format.palette_kind < 0 || format.palette_kind > last_kind) format.palette_kind = defaults.format.palette_kind;
    if (format.dither < FORMAT_DITHER_NONE || format.dither > FORMAT_DITHER_FS) format.dither = FORMAT_DITHER_NONE;
    format.simple_spread = switch_of(format.simple_spread);
    format.zig_zag = switch_of(format.zig_zag);
    format.exact_colour = switch_of(format.exact_colour);

    ResizeSettings& resize = s->resize;
    resize.by_resolution = switch_of(resize.by_resolution);
    resize.percent = switch_of(resize.percent);
    resize.lock_aspect = switch_of(resize.lock_aspect);
    if (resize.new_width < 1) resize.new_width = defaults.resize.new_width;
    if (resize.new_height < 1) resize.new_height = defaults.resize.new_height;
    if (resize.new_x_res < 1) resize.new_x_res = defaults.resize.new_x_res;
    if (resize.new_y_res < 1) resize.new_y_res = defaults.resize.new_y_res;
}

tk_err snap_init()
{
    cfg_register(keys, &section);
    // The keys are registered first. The values read are clamped once the choices-loaded message
    // arrives.
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, choices_loaded);
}
