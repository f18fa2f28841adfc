// The row conversions: every source depth to 32-bit colours, the other targets through them, and
// colour numbers of a target palette.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/image/image.h"
#include "app/image/rowconv.h"

namespace {

// 0x00BBGGRR pixels of an 8-pixel row.
std::vector<uint32_t> to_words(int32_t bpp, const std::vector<uint8_t>& row, const RowConvert& convert, int32_t pixels)
{
    std::vector<uint32_t> out(static_cast<size_t>(pixels));
    row_convert_fn fn = rowconv_find(bpp, 32);
    EXPECT_NE(fn, nullptr) << bpp;
    if (fn) fn(&convert, row.data(), reinterpret_cast<uint8_t*>(out.data()), pixels);
    return out;
}

TEST(RowConvert, EveryDepthBecomesColourWords)
{
    uint32_t palette[256];
    for (uint32_t i = 0; i < 256; ++i) palette[i] = (i << 8) | ((255 - i) << 16) | (0x40u << 24);
    const auto colour = [](uint32_t i) { return i | ((255 - i) << 8) | (0x40u << 16); };
    RowConvert convert{};
    convert.palette = palette;
    convert.palette_size = 256;

    // Leftmost pixel in the low bits: 1 bit 0b10110010 reads 0,1,0,0,1,1,0,1.
    EXPECT_EQ(to_words(1, {0xB2}, convert, 8),
              (std::vector<uint32_t>{colour(0), colour(1), colour(0), colour(0), colour(1), colour(1), colour(0), colour(1)}));
    EXPECT_EQ(to_words(2, {0xE4, 0x1B}, convert, 8),
              (std::vector<uint32_t>{colour(0), colour(1), colour(2), colour(3), colour(3), colour(2), colour(1), colour(0)}));
    EXPECT_EQ(to_words(4, {0x21, 0xF0}, convert, 3), (std::vector<uint32_t>{colour(1), colour(2), colour(0)}));
    EXPECT_EQ(to_words(8, {7, 200}, convert, 2), (std::vector<uint32_t>{colour(7), colour(200)}));
    // 16 bits: red 31, green 0, blue 16 widen by repeating their top bits.
    EXPECT_EQ(to_words(16, {0x1F, 0x40}, convert, 1), (std::vector<uint32_t>{0xFF | (0x84u << 16)}));
    EXPECT_EQ(to_words(24, {1, 2, 3, 4, 5, 6}, convert, 2), (std::vector<uint32_t>{0x030201, 0x060504}));
    EXPECT_EQ(to_words(32, {1, 2, 3, 0xAA}, convert, 1), (std::vector<uint32_t>{0x030201}));
    // CMYK: ink takes the light away, black most of all.
    convert.colour_space = IMAGE_CMYK;
    EXPECT_EQ(to_words(32, {255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0}, convert, 3),
              (std::vector<uint32_t>{0xFFFF00, 0x000000, 0xFFFFFF}));
    // Indexes past the palette read as black.
    convert.colour_space = IMAGE_RGB;
    convert.palette_size = 4;
    EXPECT_EQ(to_words(8, {3, 4}, convert, 2), (std::vector<uint32_t>{colour(3), 0u}));
}

TEST(RowConvert, TargetsGoThroughColourWords)
{
    // 24 and 16 bits from 32, longer than the pieces the conversion works in.
    constexpr int32_t pixels = 600;
    std::vector<uint32_t> words(pixels);
    for (int32_t x = 0; x < pixels; ++x) words[static_cast<size_t>(x)] = static_cast<uint32_t>(x * 0x010305) & 0xF8F8F8;
    RowConvert convert{};
    std::vector<uint8_t> bytes24(pixels * 3);
    rowconv_find(32, 24)(&convert, reinterpret_cast<const uint8_t*>(words.data()), bytes24.data(), pixels);
    std::vector<uint8_t> bytes16(pixels * 2);
    rowconv_find(24, 16)(&convert, bytes24.data(), bytes16.data(), pixels);
    std::vector<uint32_t> back(pixels);
    rowconv_find(16, 32)(&convert, bytes16.data(), reinterpret_cast<uint8_t*>(back.data()), pixels);
    for (int32_t x = 0; x < pixels; ++x) {
        const uint32_t w = words[static_cast<size_t>(x)];
        EXPECT_EQ(bytes24[static_cast<size_t>(x) * 3 + 1], (w >> 8) & 0xFF) << x;
        // The top five bits survive 16 bits, the low three come back as copies of the top ones.
        EXPECT_EQ(back[static_cast<size_t>(x)] & 0xF8F8F8, w) << x;
    }
    for (int32_t from : {1, 2, 4, 8, 16, 24, 32})
        for (int32_t to : {16, 24, 32}) EXPECT_NE(rowconv_find(from, to), nullptr) << from << " to " << to;
    EXPECT_EQ(rowconv_find(24, 12), nullptr);
}

TEST(RowConvert, ColourNumbersOfATargetPalette)
{
    const uint32_t palette[4] = {0x00000000, 0xFFFFFF00, 0x0000FF00, 0xFF000000};  // black, white, red, blue
    std::vector<uint8_t> inverse(32768);
    rowconv_inverse_build(palette, 4, inverse.data());
    RowConvert convert{};
    convert.inverse = inverse.data();
    convert.target_palette = palette;
    const uint32_t words[5] = {0x000000, 0xF0F0F0, 0x0000E0, 0xE00000, 0x101010};
    uint8_t out[4] = {};
    rowconv_find(32, 2)(&convert, reinterpret_cast<const uint8_t*>(words), out, 5);
    // 2 bits, leftmost lowest: 0, 1, 2, 3 then 0.
    EXPECT_EQ(out[0], 0xE4);
    EXPECT_EQ(out[1] & 3, 0);

    // A mid grey diffused along the row comes out as a mixture of black and white.
    std::vector<uint32_t> grey(64, 0x808080);
    uint8_t mixed[8] = {};
    convert.dither = true;
    rowconv_find(32, 1)(&convert, reinterpret_cast<const uint8_t*>(grey.data()), mixed, 64);
    int whites = 0;
    for (uint8_t byte : mixed) whites += __builtin_popcount(byte);
    EXPECT_GT(whites, 16);
    EXPECT_LT(whites, 48);
}

}  // namespace
