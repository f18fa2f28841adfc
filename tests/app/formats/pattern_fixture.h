// Test pictures for the format tests: a frame state of any depth with a pattern in every pixel,
// and little-endian words for files made by hand.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/formats/codec.h"
#include "app/image/image.h"
#include "app/image/palette.h"

namespace qx_test {

// An image of the given depth at 72 x 150 dpi with a pattern in every pixel and a palette of all
// 2^bits entries when it has one. The caller owns the state.
inline FrameState* patterned(int width, int height, int bits)
{
    FrameState* state = nullptr;
    EXPECT_EQ(state_create(width, height, bits, &state), nullptr);
    if (!state) return nullptr;
    Image* image = state->image;
    image->x_res = 72, image->y_res = 150;
    if (bits <= 8) {
        image->palette_size = 1 << bits;
        for (int i = 0; i < image->palette_size; ++i) image->palette[i] = palette_word(i * 5 & 255, i * 17 & 255, 255 - i);
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = nullptr;
        EXPECT_EQ(image_row_write(image, y, &row), nullptr);
        for (int x = 0; x < width; ++x) {
            uint32_t value = static_cast<uint32_t>(x * 2654435761u ^ y * 40503u);
            if (bits == 24) {
                row[x * 3] = static_cast<uint8_t>(value), row[x * 3 + 1] = static_cast<uint8_t>(value >> 8), row[x * 3 + 2] = static_cast<uint8_t>(value >> 16);
            } else {
                fmt_pixel_put(row, bits, x, bits == 32 ? value & 0xFFFFFF : bits == 16 ? value & 0x7FFF : value);
            }
        }
    }
    return state;
}

// VALUE as four bytes, lowest first.
inline std::string le_word(uint32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
    return out;
}

}  // namespace qx_test
