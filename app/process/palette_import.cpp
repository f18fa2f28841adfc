// Palette files applied to a frame's palette, and a frame's palette exported.
#include "app/process/palette_import.h"

#include <cstring>

#include "app/core/appmsg.h"
#include "app/core/edit.h"
#include "app/formats/palette_file.h"
#include "app/process/command.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/files/paths.h"

namespace {

// The error both import and export give for a frame deeper than 8 bits.
tk_err refuse_deep() { return tk_make_error_text(0, "{PALDEEP}"); }

// Edit callback: CONTEXT is the PaletteFileData read from the file. Only entries below data->size
// whose set flag is on are copied into the working image's palette, so palette_size and every
// other entry stay as they were.
tk_err set_entries(void* context, FrameState*, FrameState* work)
{
    const auto* data = static_cast<const PaletteFileData*>(context);
    for (int32_t i = 0; i < data->size; ++i)
        if (data->set[i]) work->image->palette[i] = data->entries[i];
    return nullptr;
}

struct PaletteCommandSettings {
    char path[1000];
};
static_assert(sizeof(PaletteCommandSettings) <= PROCESS_SETTINGS_MAX);

// Takes the file key's text. An empty path, or one too long to fit with its terminating zero (999
// characters is the most), is refused rather than cut short.
tk_err fill_palette(const ProcessValue* values, void* out)
{
    auto* settings = static_cast<PaletteCommandSettings*>(out);
    const std::string& path = values[0].text;
    if (path.empty() || path.size() >= sizeof settings->path) return tk_make_error_text(0, "{PALDOFILE}");
    std::memcpy(settings->path, path.c_str(), path.size() + 1);
    return nullptr;
}

tk_err apply_palette(Document* doc, int32_t index, View* view, const void* settings)
{
    return palette_apply_file(doc, index, view, static_cast<const PaletteCommandSettings*>(settings)->path);
}

const ProcessKey palette_keys[] = {
    {.name = "file", .kind = PROCESS_TEXT},
    {},
};

const ProcessCommand palette_command = {
    .name = "importpalette",
    .summary = "{PALDO}",
    .keys = palette_keys,
    .settings_size = sizeof(PaletteCommandSettings),
    .fill = fill_palette,
    .apply = apply_palette,
};

}  // namespace

tk_err palette_apply_file(Document* doc, int32_t index, View* view, const char* path)
{
    // Without frames there is nothing to change, so this returns success; an index outside the
    // frames is error 5.
    if (!doc || doc->frame_count == 0) return nullptr;
    if (index < 0 || index >= doc->frame_count) return tk_make_error(5);
    TK_TRY(frame_load(doc, view, index));
    // Checked after frame_load, because it reads the loaded image, and before the file is read, so
    // a deep frame is refused without opening the file.
    if (doc->frames[index].state->image->bits_per_pixel > 8) return refuse_deep();
    PaletteFileData data;
    TK_TRY(palette_file_read(path, &data));
    // A file that sets no colour is refused here, before edit_frame is called, so the frame is
    // left untouched.
    if (data.highest < 0) return tk_make_error_text(0, "{PALEMPTY}", tk_leaf_name(path));
    // The broadcast follows only a successful edit.
    TK_TRY(edit_frame(doc, index, view, nullptr, set_entries, &data));
    return tk_broadcast(APPMSG_PALETTE_CHANGED, view, 0);
}

tk_err palette_export_file(Document* doc, int32_t index, const char* path)
{
    if (!doc || doc->frame_count == 0) return nullptr;
    if (index < 0 || index >= doc->frame_count) return tk_make_error(5);
    TK_TRY(frame_load(doc, nullptr, index));
    const Image* image = doc->frames[index].state->image;
    if (image->bits_per_pixel > 8) return refuse_deep();
    return palette_file_write(image->palette, image->palette_size, path);
}

tk_err palette_import_init() { return process_register(&palette_command); }
