// Palette tests and builders, and the pixel-order swap.
#include <gtest/gtest.h>

#include <cstring>

#include "app/image/palette.h"
#include "tests/app/image/image_fixture.h"

namespace {

using qx_test::ImageTest;

// Owns a two-row image of the given width and depth for one test, destroying it when the scope
// ends, including when an ASSERT ends the test early.
struct Owned {
    Image* image = nullptr;
    Owned(int32_t width, int32_t bits) { EXPECT_EQ(image_create(width, 2, bits, &image), nullptr); }
    ~Owned() { image_destroy(&image); }
};

TEST_F(ImageTest, DefaultPalettes)
{
    Owned one(8, 1), two(8, 2), four(8, 4), eight(8, 8), deep(8, 24);
    // palette_set_default is applied to every depth, 24 bits included; that one is left with no
    // palette at all, as the size check below shows.
    for (Image* image : {one.image, two.image, four.image, eight.image, deep.image}) palette_set_default(image);
    EXPECT_EQ(one.image->palette_size, 2);
    // The 1-bit default puts the all-ones word first and the zero word second, the reverse of the
    // order palette_set_grey gives a 1-bit ramp below.
    EXPECT_EQ(one.image->palette[0], 0xFFFFFF00u);
    EXPECT_EQ(one.image->palette[1], 0x00000000u);
    EXPECT_EQ(two.image->palette_size, 4);
    EXPECT_EQ(two.image->palette[1], 0xDDDDDD00u);
    EXPECT_EQ(two.image->palette[2], 0x99999900u);
    EXPECT_EQ(four.image->palette_size, 16);
    EXPECT_EQ(four.image->palette[8], 0x99440000u);
    EXPECT_EQ(four.image->palette[15], 0xFFBB0000u);
    EXPECT_EQ(deep.image->palette_size, 0);

    // The 256-colour palette, entry by entry from its rule, checked at points worked by hand.
    struct Probe {
        int index;
        uint32_t word;
    } probes[] = {
        {0, 0x00000000},   {1, 0x11111100},   {4, 0x00004400},   {8, 0x44000000},  {15, 0x77337700},
        {16, 0x00008800},  // bit 15: red's top bit
        {32, 0x00440000},  // bit 22: green's second bit
        {64, 0x00880000},  // bit 23: green's top bit
        {128, 0x88000000}, // bit 31: blue's top bit
        {255, 0xFFFFFF00},
    };
    // The probes show the word layout: blue fills the top byte, green the next, red the third, and
    // the low byte stays zero. So entry 128, whose top index bit is set, gets 0x88 in blue.
    EXPECT_EQ(eight.image->palette_size, 256);
    for (const Probe& p : probes) EXPECT_EQ(eight.image->palette[p.index], p.word) << p.index;
}

TEST_F(ImageTest, GreyAndCubePalettes)
{
    Owned one(8, 1), two(8, 2), four(8, 4), eight(8, 8);
    palette_set_grey(one.image, 1);
    EXPECT_EQ(one.image->palette[0], 0u);
    EXPECT_EQ(one.image->palette[1], 0xFFFFFF00u);
    // Grey ramps step evenly to 255. For 2 bits, entry 1 is 255/3 = 85 = 0x55 and entry 2 is 170 =
    // 0xAA. For 4 bits the step is 17, so entry 3 is 51 = 0x33. For 8 bits, entry 200 is 200 =
    // 0xC8.
    palette_set_grey(two.image, 2);
    EXPECT_EQ(two.image->palette[1], 0x55555500u);
    EXPECT_EQ(two.image->palette[2], 0xAAAAAA00u);
    palette_set_grey(four.image, 4);
    EXPECT_EQ(four.image->palette[3], 0x33333300u);
    EXPECT_EQ(four.image->palette_size, 16);
    palette_set_grey(eight.image, 8);
    EXPECT_EQ(eight.image->palette[200], 0xC8C8C800u);
    // Both ramps pass palette_is_grey, but only the 8-bit one, whose entries equal their own
    // index, also counts as a ramp.
    EXPECT_TRUE(palette_is_grey(eight.image));
    EXPECT_TRUE(palette_is_grey_ramp(eight.image));
    // The 16-entry ramp of 17s misses i * 256 / 16 by more than 1 further up.
    EXPECT_FALSE(palette_is_grey_ramp(four.image));
    EXPECT_TRUE(palette_is_grey(four.image));

    // Five levels per channel give 5 * 5 * 5 = 125 entries, indexed as red + 5 * green + 25 *
    // blue. So entry 124 = 4 + 20 + 100 has every channel at the top level.
    palette_set_cube(eight.image);
    EXPECT_EQ(eight.image->palette_size, 125);
    EXPECT_EQ(eight.image->palette[0], 0u);
    EXPECT_EQ(eight.image->palette[124], 0xFFFFFF00u);
    // Levels 0, 64, 128, 191, 255: entry 1 is red level 1, entry 5 green level 1, entry 25 blue.
    EXPECT_EQ(eight.image->palette[1], palette_word(64, 0, 0));
    EXPECT_EQ(eight.image->palette[2], palette_word(128, 0, 0));
    EXPECT_EQ(eight.image->palette[3], palette_word(191, 0, 0));
    EXPECT_EQ(eight.image->palette[5], palette_word(0, 64, 0));
    EXPECT_EQ(eight.image->palette[25], palette_word(0, 0, 64));
    EXPECT_FALSE(palette_is_grey(eight.image));
    // A 4-bit image gets two levels per channel instead, 2 * 2 * 2 = 8 entries, with entry 7 at
    // the top level in all three.
    palette_set_cube(four.image);
    EXPECT_EQ(four.image->palette_size, 8);
    EXPECT_EQ(four.image->palette[7], 0xFFFFFF00u);

    uint8_t red[125], blue[125];
    // Green is passed as null, and the call still fills the red and blue arrays, one byte per
    // palette entry.
    palette_split(eight.image, red, nullptr, blue);
    EXPECT_EQ(red[3], 191);
    EXPECT_EQ(blue[25], 64);
    EXPECT_EQ(blue[3], 0);

    // A 32-bit image that no palette builder has touched counts as neither grey nor a ramp.
    Owned deep(4, 32);
    EXPECT_FALSE(palette_is_grey(deep.image));
    EXPECT_FALSE(palette_is_grey_ramp(deep.image));
}

TEST_F(ImageTest, MonoOrder)
{
    // Expected results: -1 when entry 0 is white and entry 1 black, 1 for the reverse, and 0 when
    // the pair is not white and black or the image is deeper than one bit.
    struct Case {
        int bits;
        uint32_t first, second;
        int expected;
    } cases[] = {
        {1, 0xFFFFFF00, 0x00000000, -1},
        {1, 0x00000000, 0xFFFFFF00, 1},
        {1, 0x0000FF00, 0xFF000000, 0},  // red, blue
        {8, 0xFFFFFF00, 0x00000000, 0},  // only 1-bit images
    };
    for (const Case& c : cases) {
        // Each case makes a fresh image and sets exactly two entries, forcing palette_size to 2
        // whatever the depth would give.
        Owned owned(4, c.bits);
        owned.image->palette[0] = c.first;
        owned.image->palette[1] = c.second;
        owned.image->palette_size = 2;
        EXPECT_EQ(palette_mono_order(owned.image), c.expected) << c.first << " " << c.second;
    }
}

TEST_F(ImageTest, SwapPixelOrder)
{
    // The pixel fields within each byte are reversed. For 1 bit, 0xC4 = 11000100 becomes 00100011
    // = 0x23; for 4 bits, 0x12 swaps its nibbles to 0x21.
    struct Case {
        int bits;
        uint8_t before, after;
    } cases[] = {
        {1, 0x01, 0x80}, {1, 0xC4, 0x23},
        {2, 0x1B, 0xE4},  // fields 3,2,1,0 (leftmost in the low bits) become 0,1,2,3
        {4, 0x12, 0x21},
        {8, 0x12, 0x12},  // other depths are left alone
    };
    for (const Case& c : cases) {
        Owned owned(32, c.bits);
        uint8_t* row = nullptr;
        // Every byte of the stride, row_words * 4, is filled and then checked, so any padding past
        // the 32 pixels must come out swapped too.
        ASSERT_EQ(image_row_write(owned.image, 1, &row), nullptr);
        int64_t stride = int64_t{owned.image->row_words} * 4;
        std::memset(row, c.before, static_cast<size_t>(stride));
        ASSERT_EQ(row_swap_pixel_order(owned.image, 1), nullptr);
        // The row pointer is fetched again after the swap, so the check reads wherever the image
        // now keeps row 1.
        ASSERT_EQ(image_row_write(owned.image, 1, &row), nullptr);
        for (int64_t i = 0; i < stride; ++i) ASSERT_EQ(row[i], c.after) << c.bits;
        ASSERT_EQ(row_swap_pixel_order(owned.image, 1), nullptr);
        ASSERT_EQ(image_row_write(owned.image, 1, &row), nullptr);
        EXPECT_EQ(row[0], c.before) << "the swap is its own inverse";
    }
}

}  // namespace
