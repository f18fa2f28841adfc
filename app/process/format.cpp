// Converting images and frames to another depth and palette, and the edit that replaces a frame
// with its converted copy.
#include "app/process/format.h"

#include <cstdio>

#include "app/core/appmsg.h"
#include "app/core/choices.h"
#include "app/core/edit.h"
#include "app/process/palette_files.h"
#include "app/process/palettes.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/events/broadcast.h"

namespace {

// Position 0 repeats 1 so that 0 can mean "not listed". format_depth_index starts its search at 1,
// so depth 1 maps to 1, not 0.
const int32_t depths[8] = {1, 1, 2, 4, 8, 16, 24, 32};

// Has static storage, so it starts all zero, and depth 0 means "keep the image's depth".
FormatSettings remembered;

// Sets DESTINATION's palette as SETTINGS ask. Returns whether a palette was built (rather than the
// source's kept).
tk_err choose_palette(const FormatSettings* settings, Image* source, Image* destination, bool* out_built)
{
    *out_built = false;
    // Depths above 8 hold colours directly, so the palette is emptied and out_built stays false.
    const int32_t depth = destination->bits_per_pixel;
    if (depth > 8) {
        destination->palette_size = 0;
        return nullptr;
    }
    // Cube, optimal, grey and palette-file kinds always build a palette. File kinds count from
    // PALETTE_FILE, so file n is kind PALETTE_FILE + n, and an index past the current file count
    // is refused. A deep or paletteless source, or an explicit RISC OS kind, gets the RISC OS
    // palette. Otherwise the palette that convert_into copied from the source stays, and out_built
    // is reset to false.
    const int32_t kind = settings->palette_kind;
    *out_built = true;
    if (kind == PALETTE_CUBE) {
        make_rgb_palette(destination);
    } else if (kind == PALETTE_OPTIMAL) {
        TK_TRY(make_optimal_palette(source, destination, 5));
    } else if (kind == PALETTE_GREY) {
        make_linear_grey_palette(destination, depth);
    } else if (kind >= PALETTE_FILE) {
        if (kind - PALETTE_FILE >= palette_file_count()) return tk_make_error_text(0, "{PALGONE}");
        TK_TRY(load_palette_kind_file(kind - PALETTE_FILE, destination));
    } else if (source->bits_per_pixel > 8 || kind == PALETTE_RISCOS || source->palette_size < 1) {
        make_riscos_palette(destination);
    } else {
        *out_built = false;
    }
    // Never more entries than the pixels can address: a kept palette of a deeper image, or a
    // palette file of more colours than the depth, gives up its later entries.
    if (destination->palette_size > (1 << depth)) destination->palette_size = 1 << depth;
    return nullptr;
}

tk_err convert_into(Image* source, const FormatSettings* settings, Image* destination, bool* out_built)
{
    // The description is copied before the palette is chosen, so the palette choice sees the
    // source's palette table in the destination. It is also the palette that is kept when none is
    // built.
    image_copy_description(source, destination);
    // Pixels are read as red, green and blue whatever the source held.
    destination->colour_space = IMAGE_RGB;
    TK_TRY(choose_palette(settings, source, destination, out_built));
    return dither_image(settings, source, destination);
}

int32_t target_depth(const FormatSettings* settings, const Image* image)
{
    // Depth 0 means keep the image's own depth.
    return settings->depth == 0 ? image->bits_per_pixel : settings->depth;
}

// Carries the settings into the edit callback and brings back whether a palette was built.
// format_apply uses that flag to decide on the broadcast.
struct FormatEdit {
    const FormatSettings* settings;
    bool built;
};

// edit_frame calls this with the frame's source state and the new work state. The mask is copied
// first, then the picture is converted into the work image.
tk_err format_edit(void* context, FrameState* source, FrameState* work)
{
    auto* edit = static_cast<FormatEdit*>(context);
    TK_TRY(image_copy_mask(source, work));
    return convert_into(source->image, edit->settings, work->image, &edit->built);
}

}  // namespace

// Any index outside 0..7 gives 0, which format_depth_index and the callers treat as "no such
// depth".
int32_t format_depth_at(int32_t index) { return index >= 0 && index < 8 ? depths[index] : 0; }

int32_t format_depth_index(int32_t depth)
{
    for (int32_t i = 1; i < 8; ++i)
        if (depths[i] == depth) return i;
    return 0;
}

void describe_format(const FormatSettings* settings, char* text, size_t capacity)
{
    char depth[16];
    std::snprintf(depth, sizeof depth, "%d", static_cast<int>(settings->depth));
    tk_msg_format(capacity, text, "{FMTDESC}", depth, palette_kind_name(settings->palette_kind).c_str());
}

tk_err convert_image_format(Image* image, const FormatSettings* settings, Image** out_image)
{
    *out_image = nullptr;
    int32_t depth = target_depth(settings, image);
    // The depth is checked before anything is allocated. A depth not in the list, such as 12,
    // gives error 5.
    if (format_depth_index(depth) == 0) return tk_make_error(5);
    Image* converted = nullptr;
    TK_TRY(image_create(image->width, image->height, depth, &converted));
    bool built = false;
    // On failure the half-made image is destroyed and *out_image stays null, so the caller never
    // gets a partial result.
    tk_err err = convert_into(image, settings, converted, &built);
    if (err) {
        image_destroy(&converted);
        return err;
    }
    *out_image = converted;
    return nullptr;
}

tk_err convert_frame_format(const FrameState* state, const FormatSettings* settings, FrameState** out_state)
{
    *out_state = nullptr;
    FrameState* converted = nullptr;
    int32_t depth = target_depth(settings, state->image);
    if (format_depth_index(depth) == 0) return tk_make_error(5);
    TK_TRY(state_create(state->image->width, state->image->height, depth, &converted));
    bool built = false;
    // The mask is copied before the picture is converted. A failure in either step destroys the
    // new state.
    tk_err err = image_copy_mask(state, converted);
    if (!err) err = convert_into(state->image, settings, converted->image, &built);
    if (err) {
        state_destroy(&converted);
        return err;
    }
    *out_state = converted;
    return nullptr;
}

tk_err format_apply(Document* doc, int32_t index, View* view, const FormatSettings* settings)
{
    // A missing document, a frame index out of range or a frame with no loaded state is not an
    // error: nothing happens.
    if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    const FrameState* current = doc->frames[index].state;
    int32_t depth = target_depth(settings, current->image);
    if (format_depth_index(depth) == 0) return tk_make_error(5);
    // The edit keeps the frame's size and mask depth (0 when there is no mask) but takes the
    // target depth.
    EditGeometry geometry = {current->image->width, current->image->height, depth,
                             current->mask ? current->mask->bits_per_pixel : 0};
    FormatEdit edit = {settings, false};
    TK_TRY(edit_frame(doc, index, view, &geometry, format_edit, &edit));
    // Views are told only when a palette was built. A kept source palette changes nothing for them
    // to redraw.
    if (edit.built) return tk_broadcast(APPMSG_PALETTE_CHANGED, view, 0);
    return nullptr;
}

FormatSettings* format_remembered() { return &remembered; }

void format_remember(const FormatSettings* settings)
{
    // The error-diffusion options also go into the choices, so a later take_choices on reload
    // gives back the same values.
    remembered = *settings;
    choices.fsi_simple = settings->simple_spread;
    choices.fsi_zigzag = settings->zig_zag;
}
