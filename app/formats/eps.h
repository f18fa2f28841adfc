// Encapsulated PostScript (write-only): the picture as Level 1 hexadecimal data or as JPEG data in
// ASCII85 for Level 2 printers, with an optional EPSI or TIFF preview.
#pragma once
#include <cstdint>

#include "app/image/image.h"
#include "app/process/format.h"
#include "app/process/resize.h"
#include "toolkit/base/error.h"

// Preview kinds (the EPSI key).
enum : int32_t {
    EPS_PREVIEW_EPSI = 1,
    EPS_PREVIEW_TIFF = 2,
};

// The configuration of the EPS writer (section "EPS").
struct EpsSettings {
    int32_t jpeg;          // JPEG: the picture as JPEG data
    int32_t preview;       // Preview: add a preview
    int32_t preview_kind;  // EPSI: EPS_PREVIEW_EPSI or EPS_PREVIEW_TIFF
    // The preview's size as the resize settings give it in plain numbers (Resize, ResizeBy, Width,
    // Height, XRes, YRes, Aspect; the old_* figures are the picture's, filled in when writing).
    ResizeSettings size;
    // The preview's colour format (Bpp as depth, 0 keeping the picture's; Palette, Dither, Simple,
    // ZigZag, Exact).
    FormatSettings colour;
};
extern EpsSettings eps_settings;
// Puts the settings back to their defaults.
void eps_settings_reset();

// Writes IMAGE to PATH as an EPS file with SETTINGS, TITLE (shown in %%Title, made safe there)
// naming it. A resolution of 0 or below is taken as 90 dpi. A preview that cannot be made is
// reported and the file is written without it. Temporary files are deleted in every case; a
// failure leaves no file at PATH.
tk_err eps_write_file(const char* path, Image* image, const EpsSettings& settings, const char* title);

// TITLE as %%Title may show it: control characters become "?", and at most 255 bytes are kept
// (never splitting a UTF-8 character). Into OUT, which holds 256 bytes.
void eps_safe_title(const char* title, char out[256]);

// Start-up: registers the EPS format, its configuration section and its choices handler.
tk_err eps_init();
