// Palettes for format changes: the builders (colour cube, RISC OS standard, linear grey ramp,
// optimal), the weighted nearest-colour search, and the classification the format dialog shows.
#pragma once
#include <cstdint>

#include "app/image/image.h"
#include "toolkit/base/error.h"

// Palette kinds, as the format dialog steps through them; kind PALETTE_FILE + n is palette file n.
enum : int32_t {
    PALETTE_OWN = 0,      // "None": keep the image's own palette
    PALETTE_CUBE = 1,     // "RGB"
    PALETTE_RISCOS = 2,   // "RISC OS"
    PALETTE_OPTIMAL = 3,  // "Optimal"
    PALETTE_GREY = 4,     // "Linear GS"
    PALETTE_FILE = 5,
};

// The colour cube: 5 levels per channel (125 entries) for an 8-bit image, 2 levels (8 entries) for
// 4 bits. Below 4 bits a cube does not fit in the pixel, so 1-bit images get black and white and
// 2-bit images the four-level grey ramp.
void make_rgb_palette(Image* image);
// The RISC OS standard palette of the image's depth (2, 4, 16 or 256 entries).
void make_riscos_palette(Image* image);
// A grey ramp of 2^DEPTH entries from black to white: 1 bit black, white; 2 bits 0x00, 0x55, 0xAA,
// 0xFF; 4 bits 0x11 * i; 8 bits i.
void make_linear_grey_palette(Image* image, int32_t depth);
// The optimal palette of DESTINATION (depth 8 or less) for the colours of SOURCE, by splitting
// boxes of the colour space of BITS bits per channel (always 5) where the weighted variance is
// largest. The count becomes 2^depth; entries past the last box made keep their values. Error 2
// when the histogram cannot be allocated. Reports no progress.
tk_err make_optimal_palette(Image* source, Image* destination, int32_t bits);

// The index of the entry of PALETTE from FIRST to LAST (inclusive) nearest to COLOUR (a palette
// word), by 3 (red difference)^2 + 10 (green)^2 + (blue)^2; the first of equally near entries wins.
// An empty range gives 0.
int32_t nearest_colour(const uint32_t* palette, int32_t first, int32_t last, uint32_t colour);
// The same for a colour given as channels.
int32_t nearest_colour_rgb(const uint32_t* palette, int32_t first, int32_t last, uint32_t red, uint32_t green,
                           uint32_t blue);

// Depth 8 or less and every valid entry grey.
bool is_grey_palette(const Image* image);
// The valid entries, in order of level, are within 1 of the grey ramp of as many entries from
// black to white: the ramp make_linear_grey_palette builds when the count fills the depth.
bool is_linear_grey_palette(const Image* image);
// What the format dialog shows as the image's palette: 0 for images deeper than 8 bits,
// PALETTE_RISCOS when the entries are the RISC OS palette of the depth, PALETTE_GREY for a linear
// grey ramp, else PALETTE_OPTIMAL.
int32_t classify_palette(const Image* image);
