// Rows of pixels as the format change reads and writes them: colours as 0x00BBGGRR words (red in
// the low byte), palette indexes one per byte, and packing them back into an image row.
//
// Reading follows the format change's own rules, which differ from the display's: a 5-bit channel
// widens by multiplying by 8 (so 31 gives 248), and a palette index looks up the 256-entry table
// whatever the count says.
#pragma once
#include <cstdint>

#include "app/image/image.h"

// Colour of a palette word (0xBBGGRR00) as a pixel word (0x00BBGGRR), and its channels.
inline uint32_t pixel_of_word(uint32_t word) { return word >> 8; }
inline uint32_t pixel_red(uint32_t pixel) { return pixel & 0xFF; }
inline uint32_t pixel_green(uint32_t pixel) { return (pixel >> 8) & 0xFF; }
inline uint32_t pixel_blue(uint32_t pixel) { return (pixel >> 16) & 0xFF; }

// Reads WIDTH pixels of ROW (a row of IMAGE) as colours into OUT. CMYK pixels are taken to RGB by
// letting each ink and the black take light away.
void pixels_read_rgb(const Image* image, const uint8_t* row, uint32_t* out, int32_t width);
// Reads WIDTH palette indexes of a row of BITS_PER_PIXEL (1, 2, 4 or 8) into OUT, one per byte.
void pixels_read_indices(const uint8_t* row, int32_t bits_per_pixel, uint8_t* out, int32_t width);
// Packs WIDTH indexes (each below 2^BITS_PER_PIXEL) into ROW, whose whole words are rewritten (the
// padding of the last word is zero).
void pixels_pack_indices(const uint8_t* indexes, int32_t bits_per_pixel, uint8_t* row, int32_t width);
// Writes WIDTH colours into ROW of a 16, 24 or 32-bit image: 16 bits keep the top five bits of each
// channel.
void pixels_write_rgb(const uint32_t* colours, int32_t bits_per_pixel, uint8_t* row, int32_t width);
// Writes WIDTH 16-bit pixels into ROW of a 16-bit image.
void pixels_write_16(const uint16_t* pixels, uint8_t* row, int32_t width);
