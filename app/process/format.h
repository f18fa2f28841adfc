// Format change: converting an image to another depth and palette, plain, with ordered dither or
// with error diffusion; the settings that say how, and the remembered settings of Colour > Format.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/core/document.h"
#include "app/image/image.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"

// How to convert.
struct FormatSettings {
    int32_t depth_index;       // position in the depth list, 1..7
    int32_t depth;             // bits per pixel; 0 keeps the image's depth
    int32_t palette_kind;      // PALETTE_* (app/process/palettes.h), PALETTE_FILE + n for file n
    int32_t dither;            // FORMAT_DITHER_*
    int32_t old_depth;         // the image's depth when the dialog opened (shown only)
    int32_t old_palette_kind;  // the classification of its palette (shown only)
    int32_t simple_spread;     // error diffusion: carry the whole error along the row (0 or 1)
    int32_t zig_zag;           // error diffusion: even rows right to left (0 or 1)
    int32_t exact_colour;      // error diffusion: search the whole palette for every pixel (0 or 1)
};

enum : int32_t {
    FORMAT_DITHER_NONE = 0,
    FORMAT_DITHER_ORDERED = 1,
    FORMAT_DITHER_FS = 2,
};

// The depth list: position 1..7 holds 1, 2, 4, 8, 16, 24, 32 (position 0 repeats 1 and is never
// chosen).
int32_t format_depth_at(int32_t index);
// The position of DEPTH in the depth list; 0 for a depth that is not in it.
int32_t format_depth_index(int32_t depth);

// "%sbpp - %s": the depth and the palette kind's name ("8bpp - Optimal"), into TEXT.
void describe_format(const FormatSettings* settings, char* text, size_t capacity);

// A converted copy of IMAGE in *OUT_IMAGE: same size, resolution, palette table, placement and
// colour profile; the palette chosen by the settings (for depths of 8 or less) and the pixels by
// dither_image. On failure nothing is made and IMAGE is untouched. Reports progress per row.
tk_err convert_image_format(Image* image, const FormatSettings* settings, Image** out_image);
// The same for a frame state: the converted image and a copy of the mask, in a new unlinked state.
tk_err convert_frame_format(const FrameState* state, const FormatSettings* settings, FrameState** out_state);
// Fills DESTINATION (same size as SOURCE, its palette set when 8 bits or fewer) from SOURCE by
// settings->dither: plain, ordered (plain for destinations deeper than 8 bits) or error diffusion
// (plain above 16 bits). Reports progress per row.
tk_err dither_image(const FormatSettings* settings, Image* source, Image* destination);

// Converts frame INDEX of DOC (loaded) by SETTINGS as one undoable edit, VIEW being the view that
// shows it (may be null). Views of the frame are told that its palette changed when one was built.
// Colour > Format's OK and qxconvert's --do format both run this.
tk_err format_apply(Document* doc, int32_t index, View* view, const FormatSettings* settings);

// The settings of the last OK of Colour > Format (all zero at start-up; the error-diffusion options
// follow the FSISimple and FSIZigZag choices).
FormatSettings* format_remembered();
// Stores SETTINGS as the remembered settings and the error-diffusion options as the choices.
void format_remember(const FormatSettings* settings);

// --- the "Change format" dialog (template Format) ------------------------------------------------

// Colour > Format...: opens the dialog for the current frame of the current document (closing it
// first when it is open), from the remembered settings; on first use the RISC OS palette at the
// image's depth. OK converts the frame (format_apply) and the dialog stays open on the new format.
tk_err open_format_dialog(View* view, os_hwnd owner);
// Called with the settings chosen in settings mode.
using format_chosen_fn = tk_err (*)(const FormatSettings* settings);
// Settings mode, for callers that convert later (EPS writer, snapper): opens the dialog on a copy
// of SETTINGS (the old depth and palette shown as "-"); OK closes it and calls ON_CHOSEN with the
// chosen settings, depth filled in. Nothing is converted.
tk_err choose_format(const FormatSettings* settings, format_chosen_fn on_chosen, os_hwnd owner);
// The open dialog's window, or null.
os_hwnd format_dialog_window();
// Closes the dialog when it is open.
void format_dialog_close();

// Start-up: the list of palette files, the format command for menus and --do, and the remembered
// settings' error-diffusion options from the choices once they are loaded.
tk_err format_init();
