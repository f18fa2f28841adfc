// Rows of an image as red, green, blue bytes, as the simple uncompressed writers store them.
#pragma once
#include <cstdint>

#include "app/image/image.h"

// Writes the WIDTH pixels of ROW (a row of IMAGE in memory) into OUT as three bytes each, red,
// green, blue: images of 8 bits or fewer through their palette (entries beyond the palette's count
// are black), 16-bit pixels with each 5-bit component shifted left by 3, 24-bit pixels as stored,
// 32-bit pixels their first three bytes.
void rgb_row_from_image(const Image* image, const uint8_t* row, uint8_t* out);
