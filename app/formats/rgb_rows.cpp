// Rows of an image as red, green, blue bytes.
#include "app/formats/rgb_rows.h"

#include <cstring>

#include "app/formats/codec.h"
#include "app/image/palette.h"

void rgb_row_from_image(const Image* image, const uint8_t* row, uint8_t* out)
{
    const int32_t width = image->width;
    switch (image->bits_per_pixel) {
    case 24: std::memcpy(out, row, static_cast<size_t>(width) * 3); return;
    case 32:
        // Each 32-bit pixel gives its first three bytes; the fourth is dropped.
        for (int32_t x = 0; x < width; ++x, row += 4, out += 3) std::memcpy(out, row, 3);
        return;
    case 16:
        for (int32_t x = 0; x < width; ++x, out += 3) {
            uint32_t pixel = fmt_pixel_get(row, 16, x);
            // Red is the low five bits. Shifting by 3 maps 31 to 248, not 255.
            out[0] = static_cast<uint8_t>((pixel & 31) << 3);
            out[1] = static_cast<uint8_t>(((pixel >> 5) & 31) << 3);
            out[2] = static_cast<uint8_t>(((pixel >> 10) & 31) << 3);
        }
        return;
    default:
        for (int32_t x = 0; x < width; ++x, out += 3) {
            uint32_t index = fmt_pixel_get(row, image->bits_per_pixel, x);
            // An index at or past palette_size reads as word 0 rather than outside the palette.
            uint32_t word = static_cast<int32_t>(index) < image->palette_size ? image->palette[index] : 0;
            out[0] = static_cast<uint8_t>(palette_red(word));
            out[1] = static_cast<uint8_t>(palette_green(word));
            out[2] = static_cast<uint8_t>(palette_blue(word));
        }
    }
}
