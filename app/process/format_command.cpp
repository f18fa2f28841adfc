// The format change as a processing command (Colour > Format..., qxconvert --do format) and its
// start-up.
#include "app/core/appmsg.h"
#include "app/core/choices.h"
#include "app/process/command.h"
#include "app/process/format.h"
#include "app/process/palette_files.h"
#include "app/process/palettes.h"
#include "app/views/view_menu.h"
#include "toolkit/events/handlers.h"

namespace {

// Choice i stands for depth list position i + 1, so "8", choice 3, becomes format_depth_at(4) = 8.
const char* const depth_names[] = {"1", "2", "4", "8", "16", "24", "32", nullptr};
// In the order of the palette kinds.
const char* const palette_names[] = {"own", "cube", "riscos", "optimal", "grey", "file:NAME", nullptr};
// In the order of the FORMAT_DITHER_* values: format_fill uses the choice index directly as the
// dither.
const char* const dither_names[] = {"none", "ordered", "fs", nullptr};

// These must follow the order of format_keys, because format_fill reads values[] by these
// positions.
enum { KEY_DEPTH, KEY_PALETTE, KEY_DITHER, KEY_SIMPLE, KEY_ZIGZAG, KEY_EXACT };

// Ends with an empty entry. Depth has no default value, so leaving it out keeps the image's depth.
// The simple and zigzag flags fall back to the choices.
const ProcessKey format_keys[] = {
    {.name = "depth", .kind = PROCESS_CHOICE, .default_note = "{DOIMDEPTH}", .names = depth_names},
    {.name = "palette", .kind = PROCESS_CHOICE, .default_value = "riscos", .names = palette_names},
    {.name = "dither", .kind = PROCESS_CHOICE, .default_value = "none", .names = dither_names},
    {.name = "simple", .kind = PROCESS_FLAG, .default_note = "{DOFSISIMPLE}"},
    {.name = "zigzag", .kind = PROCESS_FLAG, .default_note = "{DOFSIZIGZAG}"},
    {.name = "exact", .kind = PROCESS_FLAG, .default_value = "0"},
    {},
};

tk_err format_fill(const ProcessValue* values, void* out)
{
    auto* settings = static_cast<FormatSettings*>(out);
    const ProcessValue& depth = values[KEY_DEPTH];
    // An absent depth gives 0, which format_apply reads as "keep the image's depth".
    settings->depth = depth.present ? format_depth_at(static_cast<int32_t>(depth.integer) + 1) : 0;
    settings->depth_index = format_depth_index(settings->depth);
    const ProcessValue& palette = values[KEY_PALETTE];
    // The palette choice index is taken directly as the kind. The file entry is then resolved by
    // its name to PALETTE_FILE + n, and a name that matches no scanned file is refused.
    settings->palette_kind = static_cast<int32_t>(palette.integer);
    if (settings->palette_kind >= PALETTE_FILE) {
        int32_t n = palette_file_find(palette.text.c_str());
        if (n < 0) return tk_make_error_text(0, "{PALNOFILE}", palette.text.c_str());
        settings->palette_kind = PALETTE_FILE + n;
    }
    settings->dither = static_cast<int32_t>(values[KEY_DITHER].integer);
    const ProcessValue& simple = values[KEY_SIMPLE];
    const ProcessValue& zig_zag = values[KEY_ZIGZAG];
    // Absent flags follow the choices, turned into 0 or 1. Given flags take the value passed.
    settings->simple_spread = simple.present ? static_cast<int32_t>(simple.integer) : choices.fsi_simple != 0;
    settings->zig_zag = zig_zag.present ? static_cast<int32_t>(zig_zag.integer) : choices.fsi_zigzag != 0;
    settings->exact_colour = static_cast<int32_t>(values[KEY_EXACT].integer);
    return nullptr;
}

tk_err format_apply_settings(Document* doc, int32_t index, View* view, const void* settings)
{
    return format_apply(doc, index, view, static_cast<const FormatSettings*>(settings));
}

// settings_size tells the command framework how big a settings block to hand to fill and then to
// apply.
const ProcessCommand format_command = {
    .name = "format",
    .summary = "{FMTDO}",
    .keys = format_keys,
    .settings_size = sizeof(FormatSettings),
    .fill = format_fill,
    .apply = format_apply_settings,
    .menu_command = VIEW_CMD_FORMAT,
    .menu = open_format_dialog,
};

// The error-diffusion options follow the choices whenever the configuration is (re)loaded.
void take_choices()
{
    // Normalises the choices to 0 or 1 and writes them straight into the remembered settings.
    format_remembered()->simple_spread = choices.fsi_simple != 0;
    format_remembered()->zig_zag = choices.fsi_zigzag != 0;
}

// The message's arguments are not used. Any reload of the choices just copies the options again.
tk_err choices_loaded(int32_t, void*, void*, intptr_t)
{
    take_choices();
    return nullptr;
}

}  // namespace

// Palette files are scanned before the command is registered, so file names can be found from the
// start. The options are taken now for the choices already loaded, and the handler keeps them in
// step on later reloads.
tk_err format_init()
{
    TK_TRY(scan_palette_files());
    TK_TRY(process_register(&format_command));
    take_choices();
    return tk_register_tkmsg(APPMSG_CHOICES_LOADED, nullptr, choices_loaded);
}
