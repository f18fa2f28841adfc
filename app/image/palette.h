// Palette tests and builders on an image's palette table, and the pixel-order swap of packed rows.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/image/image.h"

// For depths up to 8: true when every valid entry has equal red, green and blue. False for deeper
// images.
bool palette_is_grey(const Image* image);
// True when the valid entries, sorted by colour, step evenly from black: the red part of the i-th
// entry is within 1 of i * 256 / palette size. False when there are no valid entries.
bool palette_is_grey_ramp(const Image* image);
// For 1-bit images: -1 when entry 0 is white and entry 1 black, +1 for black then white, 0
// otherwise (and for every other depth).
int palette_mono_order(const Image* image);
// Grey palette of 2 to the power BITS entries (1 to 8), spaced by the image's depth.
void palette_set_grey(Image* image, int32_t bits);
// The 256 colours of 8-bit sprites built from 16 base entries: entry i is base entry i mod 16 with
// red bit 7, green bits 6 and 7 and blue bit 7 taken from bits 4 to 7 of i, then each component's
// low four bits made equal to its high four.
void palette_build_256(const uint32_t base[16], uint32_t out_palette[256]);
// The RISC OS default palette for the image's depth (2, 4, 16 or 256 entries; none above 8 bits).
void palette_set_default(Image* image);
// A colour cube: 5 levels per component (125 entries) for 8-bit images, 2 levels (8) otherwise.
void palette_set_cube(Image* image);
// For depths up to 8, writes the valid entries' red, green and blue parts into the arrays given
// (each may be null; each must hold palette_size bytes).
void palette_split(const Image* image, uint8_t* out_red, uint8_t* out_green, uint8_t* out_blue);

// Converts COUNT bytes of packed BITS_PER_PIXEL (1, 2 or 4) pixels in place between
// leftmost-pixel-in-low-bits order and leftmost-pixel-in-high-bits order; other depths are left
// alone.
void pixel_order_swap(uint8_t* bytes, size_t count, int bits_per_pixel);
// For 1-, 2- and 4-bit images, converts ROW in place between leftmost-pixel-in-low-bits order and
// leftmost-pixel-in-high-bits order; its own inverse. Other depths are left alone.
tk_err row_swap_pixel_order(Image* image, int32_t row);

// The parts of a palette word 0xBBGGRR00.
inline uint32_t palette_red(uint32_t word) { return (word >> 8) & 0xFF; }
inline uint32_t palette_green(uint32_t word) { return (word >> 16) & 0xFF; }
inline uint32_t palette_blue(uint32_t word) { return (word >> 24) & 0xFF; }
inline uint32_t palette_word(uint32_t red, uint32_t green, uint32_t blue)
{
    return (red << 8) | (green << 16) | (blue << 24);
}
