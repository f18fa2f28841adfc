// Depth conversions of single rows: a table of {from depth, to depth, row function}, looked up once
// per image and then called for every row. The functions allocate nothing and never fail.
//
// Rows are in the in-memory layout of images (leftmost pixel in the low bits; 16-bit pixels 5-5-5
// with red lowest; 24-bit red, green, blue bytes; 32-bit words with red in bits 0-7). Targets of 8
// bits or fewer are palette indexes into the context's target palette.
#pragma once
#include <cstdint>

#include "app/image/image.h"

// What a row conversion needs beyond the two rows.
struct RowConvert {
    const uint32_t* palette;   // source palette words (0xBBGGRR00) for sources of 8 bits or fewer
    int32_t palette_size;      // valid source entries; indexes beyond read as black
    int32_t colour_space;      // IMAGE_RGB, or IMAGE_CMYK for 32-bit sources
    // Targets of 8 bits or fewer: the colour number of every 15-bit colour (rowconv_inverse_build).
    const uint8_t* inverse;
    // For such targets: the target palette, and whether the error of each pixel is carried to the
    // next one along the row (error diffusion) rather than the nearest colour taken alone.
    const uint32_t* target_palette;
    bool dither;
};

// Converts PIXELS pixels of IN into OUT. OUT must hold whole words for the target row.
using row_convert_fn = void (*)(const RowConvert* context, const uint8_t* in, uint8_t* out, int32_t pixels);

struct RowConversion {
    int32_t from_bpp;  // 1, 2, 4, 8, 16, 24, 32
    int32_t to_bpp;
    row_convert_fn fn;
};

// The conversion from FROM_BPP to TO_BPP, or null when the table has none. Every source depth
// converts to 32, 24 and 16 bits, and 32-bit rows convert to 8, 4, 2 and 1-bit colour numbers.
row_convert_fn rowconv_find(int32_t from_bpp, int32_t to_bpp);
// The table itself, ended by an entry whose function is null.
const RowConversion* rowconv_table();

// Fills INVERSE (32768 bytes) with the nearest of the COUNT palette words for every colour of 5 bits
// per component (index red | green << 5 | blue << 10).
void rowconv_inverse_build(const uint32_t* palette, int32_t count, uint8_t* inverse);

// A palette word as a 32-bit pixel (red in bits 0-7), and back.
inline uint32_t rowconv_word_to_pixel(uint32_t word) { return word >> 8; }
inline uint32_t rowconv_pixel_to_word(uint32_t pixel) { return (pixel & 0xFFFFFF) << 8; }
