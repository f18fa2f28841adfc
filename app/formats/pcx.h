// PC Paintbrush files: one- and four-plane bit maps, 2, 4 and 8-bit packed pixels, 24-bit colour
// in three planes, run-length coded.
#pragma once
#include <cstdint>

#include "app/formats/info.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// The configuration of the PCX format (section "PCX").
struct PcxSettings {
    int32_t default_x_res;  // DefaultXRes: dpi of the frames read (the header's are not used)
    int32_t default_y_res;  // DefaultYRes
};
constexpr PcxSettings PCX_DEFAULTS = {90, 45};
extern PcxSettings pcx_settings;
// The extensions associated with the format (bit n: its nth extension).
extern int32_t pcx_association_mask;

// Reads the PCX file at the start of STREAM (FILE_LENGTH bytes) into a new frame state and its
// information text: 1, 2, 4 or 8 bits in one plane, 2 to 4 one-bit planes (2 or 4 bpp), three
// 8-bit planes (24 bpp). A header whose sizes the data cannot hold, or an unknown combination of
// planes and bits, is an error found before anything is allocated.
tk_err pcx_read(tk_stream* stream, int64_t file_length, const PcxSettings& settings, FrameState** out_state,
                InfoText* out_info);

// Writes IMAGE (8 bits or fewer, else error 512) as a PCX file: 4-bit images as four planes, 8-bit
// ones with the 256-colour palette at the end. Images whose sizes a header cannot hold are refused
// before anything is written.
tk_err pcx_write(tk_stream* stream, Image* image);

// Start-up: registers the PCX format, its configuration section and its choices handler.
tk_err pcx_init();
