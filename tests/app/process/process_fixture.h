// Images for the processing tests: made from a function of x and y, read back pixel by pixel.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/formats/codec.h"
#include "app/image/image.h"
#include "tests/app/core/core_fixture.h"

namespace qx_test {

// A new image of WIDTH x HEIGHT at BITS per pixel whose pixel (x, y) is VALUE(x, y): an index, a
// 16-bit 5-5-5 value, or a colour 0x00BBGGRR.
inline Image* make_image(int32_t width, int32_t height, int32_t bits, const std::function<uint32_t(int32_t, int32_t)>& value)
{
    Image* image = nullptr;
    EXPECT_EQ(image_create(width, height, bits, &image), nullptr);
    if (!image) return nullptr;
    image->x_res = image->y_res = 90;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = nullptr;
        EXPECT_EQ(image_row_write(image, y, &row), nullptr);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t v = value(x, y);
            if (bits == 24) {
                row[3 * x] = static_cast<uint8_t>(v);
                row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
            } else {
                fmt_pixel_put(row, bits, x, v);
            }
        }
    }
    return image;
}

// Every pixel value of IMAGE, row by row (24-bit pixels as 0x00BBGGRR).
inline std::vector<uint32_t> pixel_values(Image* image)
{
    std::vector<uint32_t> values;
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        EXPECT_EQ(image_row_read(image, y, &row), nullptr);
        for (int32_t x = 0; x < image->width; ++x) {
            if (image->bits_per_pixel == 24)
                values.push_back(row[3 * x] | uint32_t{row[3 * x + 1]} << 8 | uint32_t{row[3 * x + 2]} << 16);
            else
                values.push_back(fmt_pixel_get(row, image->bits_per_pixel, x));
        }
    }
    return values;
}

// A photograph-like picture: smooth gradients with some texture, as colours 0x00BBGGRR.
inline uint32_t photo_colour(int32_t x, int32_t y)
{
    uint32_t red = static_cast<uint32_t>((x * 7 + y * 3 + ((x * y) % 17)) & 0xFF);
    uint32_t green = static_cast<uint32_t>((y * 5 + (x ^ y) % 29) & 0xFF);
    uint32_t blue = static_cast<uint32_t>((255 - x * 3 + y + (x * 13 % 7)) & 0xFF);
    return red | green << 8 | blue << 16;
}

}  // namespace qx_test
