// TIFF files: the reader and the writer on libtiff (strips and tiles placed by the program
// itself, not libtiff's RGBA reader).
#pragma once
#include <cstdint>

#include "app/formats/info.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// The configuration of the TIFF format (section "TIFF").
struct TiffSettings {
    int32_t colour;    // Colour: the compression of colour, grey and palette images (1, 5, 32773, 32946)
    int32_t bw;        // BW: the compression of black-and-white images (2, 3, 4), or 0 for the Colour one
    int32_t warnings;  // Warnings: show libtiff's warnings
};
constexpr TiffSettings TIFF_DEFAULTS = {5, 3, 0};
extern TiffSettings tiff_settings;
// The extensions associated with the format (bit n: its nth extension).
extern int32_t tiff_association_mask;

// What the frame list shows of one directory before it is decoded.
struct TiffFrameInfo {
    int32_t width, height;
    int32_t bits_per_pixel;       // of the image it decodes to; 0 when it cannot be decoded
    int32_t mask_bits_per_pixel;  // 8 with an alpha sample, else 0
    int32_t x_res, y_res;         // dpi
};

// Lists the directories of the TIFF file in STREAM: *OUT_COUNT of them, each described through
// EACH (called with the directory's number and what it holds; an error from it stops the list).
tk_err tiff_list(tk_stream* stream, int32_t* out_count,
                 tk_err (*each)(void* context, int32_t directory, const TiffFrameInfo& info), void* context);

// Decodes directory DIRECTORY of the TIFF file in STREAM into a new frame state (with an 8-bit
// mask for an alpha sample) and its information text. Grey and palette images of 1 to 8 bits keep
// their depth; 16-bit grey becomes 8-bit grey; RGB (8 or 16 bits, contiguous or planar) and
// YCbCr give 24 bits; CMYK (8 or 16 bits) 32-bit CMYK. An embedded ICC profile is attached.
tk_err tiff_decode(tk_stream* stream, int32_t directory, FrameState** out_state, InfoText* out_info);

// Writes IMAGE as a one-directory TIFF file with the configured compression (black-and-white
// images with the BW one), 8 rows a strip, the resolution in inches and the image's embedded
// profile.
tk_err tiff_write_file(tk_stream* stream, Image* image);

// Start-up: registers the TIFF format, its configuration section and its choices handler.
tk_err tiff_init();
