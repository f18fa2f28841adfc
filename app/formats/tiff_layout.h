// TIFF files: what a directory says about its picture, checked before anything is allocated.
#pragma once
#include <cstdint>
#include <vector>

#include "app/formats/tiff_io.h"

// How the samples of a directory become the picture.
enum class TiffKind {
    grey,     // palette image of the sample depth with a grey palette (16-bit samples: 8 bits)
    palette,  // palette image with the colour map
    rgb,      // 24 bits
    cmyk,     // 32-bit CMYK
    ycbcr,    // 24 bits from luma and chroma blocks (not JPEG-compressed)
};

struct TiffLayout {
    int32_t width, height;
    uint16_t bits;          // per sample: 1, 2, 4, 8 or 16
    uint16_t samples;       // per pixel, colour and extra
    uint16_t photometric;
    bool separate;          // planar: one plane per sample
    bool tiled;
    TiffKind kind;
    int32_t colour_samples;
    int32_t alpha_sample;   // the index of the alpha sample, or -1
    bool associated_alpha;  // the colours are multiplied by the alpha
    bool bottom_up;         // rows are stored from the bottom of the picture
    uint16_t block_width, block_height;  // YCbCr subsampling (1, 2 or 4 each)
    int32_t depth;          // of the image made
    int32_t mask_depth;     // 8 with an alpha sample, else 0
    int32_t x_res, y_res;   // dpi
    // Colour sample value to 8 bits (min-is-white reversed, MinSampleValue to MaxSampleValue
    // spread over 0-255); empty when 8-bit samples pass unchanged.
    std::vector<uint8_t> sample_map;
    uint32_t palette[256];  // for grey and palette images
    int32_t palette_size;
};

// Reads the current directory of FILE into LAYOUT, with the resolution and, for palette and grey
// images, the palette. A picture the reader cannot place is an error naming what is wrong
// ("<file>: Sorry, can not handle 3-bit pictures"); assumptions are reported as warnings.
tk_err tiff_layout_read(TiffFile* file, const char* name, TiffLayout* layout);
// The resolution of the current directory in dpi (90 x 90 without one).
void tiff_layout_resolution(TIFF* tiff, int32_t* out_x, int32_t* out_y);
