// Sprite plotting into a window: every depth with its palette rules and masks, at 1:1, 2:1 and 1:3,
// mirrored, clipped and greyed. The expected colours are written out by hand for each sprite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os_dc.h"
#include "tests/toolkit/sprite_builder.h"
#include "tests/toolkit/window_fixture.h"
#include "toolkit/graphics/gc.h"
#include "toolkit/graphics/mode.h"
#include "toolkit/graphics/plot.h"

namespace {

using qx_test::SpriteShape;
using PlotTest = qx_test::WindowTest;

// Fill colour expected wherever the sprite draws nothing, including the ring around each block.
constexpr uint32_t background = 0x808080;

// Puts TYPE in bit 27 and up over fixed low bits; new_mode(4) is 0x201680B5, which ModeInfo reads
// as type 4, 8 bits per pixel, 2 units per pixel each way.
constexpr uint32_t new_mode(uint32_t type) { return 0x001680B5u | (type << 27); }

struct Case {
    SpriteShape shape;
    std::vector<std::vector<uint32_t>> expected;   // 0xRRGGBB per pixel, top row first; bg where hidden
};

// A short name so the expected rows line up with the sprite rows.
const uint32_t bg = background;

// The sprites and what they must look like, worked out by hand from the bytes.
std::vector<Case> cases()
{
    return {
        {{"one", 25, 4, 2, 1, {0x0000FF00, 0x00FF0000}, {{0x05}, {0x0A}}, {}},
         {{0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000}, {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00}}},
        {{"two", 26, 4, 1, 2, {0xFFFFFF00, 0x0000FF00, 0x00FF0000, 0xFF000000}, {{0xE4}}, {}},
         {{0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF}}},
        // No palette: the default 16 colours.
        {{"four", 20, 3, 2, 4, {}, {{0x70, 0x0B}, {0x98, 0x0C}}, {}},
         {{0xFFFFFF, 0x000000, 0xDD0000}, {0x004499, 0xEEEE00, 0xEEEEBB}}},
        // No palette: the default 256 colours.
        {{"eight", 28, 3, 1, 8, {}, {{0x00, 0xFF, 0x13}}, {}}, {{0x000000, 0xFFFFFF, 0xBB3333}}},
        // 16 palette entries are the base of 256.
        {{"eight16", new_mode(4), 2, 1, 8, {0, 0x00001000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {{0x01, 0x31}}, {}},
         {{0x110000, 0x994400}}},
        // 5-bit red in the low bits, blue in the high ones.
        {{"sixteen", new_mode(5), 4, 1, 16, {}, {{0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0x10, 0x20}}, {}},
         {{0xFF0000, 0x00FF00, 0x0000FF, 0x840042}}},
        {{"twentyfour", new_mode(8), 2, 1, 24, {}, {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}}, {}}, {{0x112233, 0x445566}}},
        {{"thirtytwo", new_mode(6), 2, 2, 32, {}, {{0x11, 0x22, 0x33, 0, 0xAA, 0xBB, 0xCC, 0}, {0xCC, 0xBB, 0xAA, 0, 0x01, 0x02, 0x03, 0}}, {}},
         {{0x112233, 0xAABBCC}, {0xCCBBAA, 0x010203}}},
        // Masks: one bit per pixel for new-format sprites, the image's depth for old ones.
        {{"mask1", new_mode(4), 4, 1, 8, {0x00000000, 0x0000FF00, 0x00FF0000, 0xFF000000}, {{1, 2, 3, 1}}, {{0x05}}, 1},
         {{0xFF0000, bg, 0x0000FF, bg}}},
        {{"mask4", 20, 3, 1, 4, {}, {{0x7B, 0x09}}, {{0x0F, 0x0F}}, 4}, {{0xDD0000, bg, 0xEEEE00}}},
        {{"mask32", new_mode(6), 2, 1, 32, {}, {{0x11, 0x22, 0x33, 0, 0xAA, 0xBB, 0xCC, 0}}, {{0x02}}, 1}, {{bg, 0xAABBCC}}},
        // An 8-bit alpha mask is not drawn: the sprite is opaque.
        {{"alpha", new_mode(4) | 0x80000000u, 2, 1, 8, {0, 0x0000FF00, 0x00FF0000}, {{1, 2}}, {{0, 0}}, 8},
         {{0xFF0000, 0x00FF00}}},
    };
}

class SpritePlotTest : public PlotTest {
protected:
    void SetUp() override
    {
        PlotTest::SetUp();
        window_ = make_window(WS_OVERLAPPEDWINDOW, 40, 40, 160, 120);
    }

    template <class Draw>
    void draw(Draw draw_fn)
    {
        // Sprites of different widths share the same positions from case to case, so check_block's
        // ring relies on each draw starting again from the background.
        qx_test::draw_with_context(window_, background, draw_fn);
    }

    uint32_t pixel(int32_t x, int32_t y) const { return qx_test::pixel_at(window_, x, y); }

    // Compares a WIDTH x HEIGHT block at (X, Y) with EXPECTED(column, row) and the ring around it
    // with the background.
    template <class Expected>
    void check_block(const std::string& what, int32_t x, int32_t y, int32_t width, int32_t height, Expected expected)
    {
        // Rows and columns run from -1 to the size, so a one-pixel ring around the block is
        // checked for spills as well.
        for (int32_t row = -1; row <= height; ++row) {
            for (int32_t column = -1; column <= width; ++column) {
                bool inside = row >= 0 && column >= 0 && row < height && column < width;
                uint32_t want = inside ? expected(column, row) : background;
                // ASSERT stops at the first wrong pixel, and the wanted colour is printed in hex.
                ASSERT_EQ(pixel(x + column, y + row), want)
                    << what << " at column " << column << ", row " << row << std::hex << " (want 0x" << want << ")";
            }
        }
    }

    os_hwnd window_ = nullptr;
};

TEST_F(SpritePlotTest, EveryDepthAndMaskPlotsItsOwnColoursAtOneToOneTwoToOneAndOneToThree)
{
    for (const Case& each : cases()) {
        std::vector<uint32_t> words = qx_test::sprite_area({each.shape});
        const tk_sprite_area* area = qx_test::area_of(words);
        const int32_t width = each.shape.width;
        const int32_t height = each.shape.height;
        auto source = [&](int32_t column, int32_t row) { return each.expected[row][column]; };
        const std::string name = each.shape.name;

        // Own size: Y is the bottom row.
        draw([&](os_dc) { tk_sprite_plot(area, tk_sprite_named(name.c_str()), 10, 10 + height - 1); });
        check_block(name + " 1:1", 10, 10, width, height, source);

        // Scaled with no factors: Y is the row below.
        draw([&](os_dc) { tk_sprite_plot_scaled(area, tk_sprite_named(name.c_str()), 10, 10 + height, nullptr, nullptr); });
        check_block(name + " scaled 1:1", 10, 10, width, height, source);

        // Twice the size: each pixel a 2 x 2 block.
        const tk_scale_factors twice{2, 2, 1, 1};
        draw([&](os_dc) { tk_sprite_plot_scaled(area, tk_sprite_named(name.c_str()), 30, 30 + 2 * height, &twice, nullptr); });
        check_block(name + " 2:1", 30, 30, 2 * width, 2 * height,
                    [&](int32_t column, int32_t row) { return source(column / 2, row / 2); });

        // A third of the size (rounded to nearest): destination pixel d shows source floor(d * 3).
        const tk_scale_factors third{1, 1, 3, 3};
        // (2w + 3) / 6 is w / 3 rounded to nearest: width 4 gives 11 / 6 = 1 and width 2 gives 7 /
        // 6 = 1. A height of 1 gives 5 / 6 = 0, so one-row sprites draw nothing at 1:3 and only
        // the ring is checked.
        const int32_t small_width = (2 * width + 3) / 6;
        const int32_t small_height = (2 * height + 3) / 6;
        draw([&](os_dc) {
            tk_sprite_plot_scaled(area, tk_sprite_named(name.c_str()), 80, 80 + small_height, &third, nullptr);
        });
        check_block(name + " 1:3", 80, 80, small_width, small_height, [&](int32_t column, int32_t row) {
            // Column c shows source column c * width / small_width; with width 4 and one column,
            // column 0 shows source 0.
            return source(column * width / small_width, row * height / small_height);
        });

        // A negative width mirrors: the sprite runs leftwards from X.
        const tk_scale_factors mirror{-1, 1, 1, 1};
        draw([&](os_dc) { tk_sprite_plot_scaled(area, tk_sprite_named(name.c_str()), 60, 60 + height, &mirror, nullptr); });
        // With X at 60 the block covers columns 60 - width to 59, and column c shows source width
        // - 1 - c; for width 4, column 0 shows source 3.
        check_block(name + " mirrored", 60 - width, 60, width, height,
                    [&](int32_t column, int32_t row) { return source(width - 1 - column, row); });
    }
}

TEST_F(SpritePlotTest, AGivenPaletteReplacesTheSpritesColoursAndGreyingShadesThem)
{
    // cases()[1] is "two", 4 by 1; it is found below as "TWO", so plotting by name ignores case
    // too.
    std::vector<uint32_t> words = qx_test::sprite_area({cases()[1].shape});
    const tk_sprite_area* area = qx_test::area_of(words);
    // Palette words hold blue, green and red from the top byte down, which is why 0x11223300 shows
    // as 0x332211, just as 0x0000FF00 in the cases shows red.
    const uint32_t palette[4] = {0x00000000, 0x11223300, 0x44556600, 0x77889900};
    // Y 11 is the row below the single row at 10.
    draw([&](os_dc) { tk_sprite_plot_scaled(area, tk_sprite_named("TWO"), 10, 11, nullptr, palette); });
    const uint32_t replaced[4] = {0x000000, 0x332211, 0x665544, 0x998877};
    check_block("given palette", 10, 10, 4, 1, [&](int32_t column, int32_t) { return replaced[column]; });

    // Black shades to 127, white stays white, red (luminance 76) to 165.
    SpriteShape mono{"mono", 25, 3, 1, 1, {0xFFFFFF00, 0x00000000}, {{0x02}}, {}};
    SpriteShape red{"red", 28, 1, 1, 8, {0x0000FF00}, {{0x00}}, {}};
    std::vector<uint32_t> grey_words = qx_test::sprite_area({mono, red});
    const tk_sprite_area* grey_area = qx_test::area_of(grey_words);
    draw([&](os_dc dc) {
        tk_sprite_plot_shaded(tk_sprite_find(grey_area, "mono"), dc, 10, 10);
        tk_sprite_plot_shaded(tk_sprite_find(grey_area, "red"), dc, 20, 10);
    });
    check_block("shaded", 10, 10, 3, 1, [](int32_t column, int32_t) { return column == 1 ? 0x7F7F7Fu : 0xFFFFFFu; });
    // 0xA5 is 165, the shade given for red.
    EXPECT_EQ(pixel(20, 10), 0xA5A5A5u);
}

TEST_F(SpritePlotTest, OnlyWhatLiesInsideTheClipIsDrawn)
{
    std::vector<uint32_t> words = qx_test::sprite_area({cases()[0].shape});
    const tk_sprite_area* area = qx_test::area_of(words);
    // Ten times both ways turns the 4 by 2 sprite into 40 by 20 pixels; with Y 20 as the row
    // below, it covers rows 0 to 19.
    const tk_scale_factors big{10, 10, 1, 1};
    draw([&](os_dc dc) {
        os_rect clip{15, 12, 25, 18};
        os_intersect_clip_rect(dc, &clip);
        tk_sprite_plot_scaled(area, tk_sprite_named("one"), 0, 20, &big, nullptr);
        // Wholly outside the clip: nothing.
        tk_sprite_plot_scaled(area, tk_sprite_named("one"), 100, 100, &big, nullptr);
        // Missing sprites and no area draw nothing.
        tk_sprite_plot(area, tk_sprite_named("absent"), 16, 16);
        tk_sprite_plot(nullptr, tk_sprite_named("one"), 16, 16);
    });
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            bool inside = x >= 15 && x < 25 && y >= 12 && y < 18;
            // 40 x 20 pixels from (0, 0): columns of 10 per source pixel, rows of 10.
            uint32_t want = inside ? cases()[0].expected[y / 10][x / 10] : background;
            ASSERT_EQ(pixel(x, y), want) << x << "," << y;
        }
    // The second plot at (100, 100) covers rows 80 to 99 from x 100, all outside the clip; row 90
    // crosses it.
    for (int32_t x = 100; x < 140; ++x) ASSERT_EQ(pixel(x, 90), background);
}

TEST(SpriteArea, SpritesAreFoundByNameIgnoringCaseWithinTheArea)
{
    SpriteShape a{"left1", 28, 1, 1, 8, {}, {{0}}, {}};
    SpriteShape b{"VeryLongName", 28, 1, 1, 8, {}, {{0}}, {}};
    std::vector<uint32_t> words = qx_test::sprite_area({a, b});
    const tk_sprite_area* area = qx_test::area_of(words);
    const auto* first = tk_sprite_find(area, "LEFT1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->name, 5), "left1");
    // Neither a prefix nor a longer name matches a short sprite name.
    EXPECT_EQ(tk_sprite_find(area, "left"), nullptr);
    EXPECT_EQ(tk_sprite_find(area, "left12"), nullptr);
    EXPECT_NE(tk_sprite_find(area, "verylongname"), nullptr);
    EXPECT_NE(tk_sprite_find(area, "verylongnameXYZ"), nullptr) << "only 12 characters count";
    // A reference made from a found header resolves back to that header; with no area, nothing
    // resolves.
    EXPECT_EQ(tk_sprite_resolve(area, tk_sprite_at(first)), first);
    EXPECT_EQ(tk_sprite_resolve(nullptr, tk_sprite_named("left1")), nullptr);

    // A damaged size word ends the walk instead of running off the area.
    std::vector<uint32_t> damaged = words;
    damaged[4] = 0;  // the first sprite's size
    // A zero size stops the walk at the first sprite, so the second is never reached.
    EXPECT_EQ(tk_sprite_find(qx_test::area_of(damaged), "verylongname"), nullptr);
    damaged[4] = 0x7FFFFFF0;
    EXPECT_EQ(tk_sprite_find(qx_test::area_of(damaged), "verylongname"), nullptr);
    // A size that runs past the area makes even the first sprite unfindable.
    EXPECT_EQ(tk_sprite_find(qx_test::area_of(damaged), "left1"), nullptr) << "it runs past the area";
    damaged = words;
    damaged[12] = 0x7FFFFFF0;  // the first sprite's image offset
    int32_t width = 0, height = 0;
    EXPECT_FALSE(tk_sprite_size(tk_sprite_find(qx_test::area_of(damaged), "left1"), &width, &height))
        << "a sprite whose image runs past its size is not plotted";
}

TEST(ModeInfo, OldModesAndNewFormatWords)
{
    struct Case {
        uint32_t mode;
        int32_t os_x, os_y, bpp, type;
    };
    const Case modes[] = {
        {0, 2, 4, 1, 0},          {8, 2, 4, 2, 0},  {12, 2, 4, 4, 0},  {15, 2, 4, 8, 0},   {4, 4, 4, 1, 0},
        {20, 2, 2, 4, 0},         {21, 2, 2, 8, 0}, {25, 2, 2, 1, 0},  {28, 2, 2, 8, 0},   {60, 1, 1, 1, 0},
        {82, 1, 1, 4, 0},         {128 + 28, 2, 2, 8, 0},
        {0x201680B5, 2, 2, 8, 4}, {0x280B40B5, 2, 4, 16, 5},  // 90 x 45 dpi, 16 bpp
        {0x30000001, 2, 2, 32, 6}, {0x38000001, 2, 2, 32, 7}, {0x40000001, 2, 2, 24, 8},
    };
    // Each mode number is read into units per pixel, depth and type; old numbers report type 0,
    // and 128 + 28 reads the same as 28.
    for (const Case& each : modes) {
        tk_mode_info info;
        ASSERT_TRUE(tk_mode_read(each.mode, &info)) << std::hex << each.mode;
        EXPECT_EQ(info.os_per_pixel_x, each.os_x) << std::hex << each.mode;
        EXPECT_EQ(info.os_per_pixel_y, each.os_y) << std::hex << each.mode;
        EXPECT_EQ(info.bpp, each.bpp) << std::hex << each.mode;
        EXPECT_EQ(info.type, each.type) << std::hex << each.mode;
    }
    tk_mode_info info;
    EXPECT_FALSE(tk_mode_read(0x48000001, &info)) << "type 9 has no depth";
    // The top bit set on a new-format word sets alpha_mask in the result.
    ASSERT_TRUE(tk_mode_read(0x80000000u | 0x201680B5u, &info));
    EXPECT_TRUE(info.alpha_mask);
}

}  // namespace

namespace {

TEST(UiSprites, TheProgramsIconsLoadFromTheResourceAndAreReadyToPlot)
{
    // The area is created before the icons are loaded into it.
    ASSERT_EQ(tk_ui_sprites_create(), nullptr);
    ASSERT_EQ(tk_ui_sprites_load(), nullptr);
    const tk_sprite_area* area = tk_ui_sprites();
    ASSERT_NE(area, nullptr);
    struct Expected {
        // Unused entries of names are null and are skipped in the loop.
        const char* names[16];
        int32_t width, height;
    };
    const Expected groups[] = {
        {{"left1", "right1", "pleft1", "pright1"}, 24, 16},
        {{"t_select", "t_move", "t_frame", "t_magnify", "pt_select", "pt_move", "pt_frame", "pt_magnify"}, 24, 24},
        {{"memory", "windows", "page", "save", "!quorix", "warning"}, 34, 34},
        {{"up", "down", "left", "right", "pup", "pdown", "pleft", "pright", "gright", "pgright", "optno", "optoff",
          "opton"},
         16, 16},
        {{"siff0", "si69c", "sib60", "siff9", "siaff", "si699", "si132", "si133", "si697", "si69e", "si695", "si690",
          "sifed", "sic85", "siff5"},
         34, 34},
    };
    // The groups name 4 + 8 + 6 + 13 + 15 = 46 sprites, which must also be the area's whole count,
    // so no sprite is missing and none is extra.
    int found = 0;
    for (const Expected& group : groups) {
        for (const char* name : group.names) {
            if (!name) continue;
            const tk_sprite_header* sprite = tk_sprite_find(area, name);
            ASSERT_NE(sprite, nullptr) << name;
            int32_t width = 0, height = 0;
            ASSERT_TRUE(tk_sprite_size(sprite, &width, &height)) << name;
            EXPECT_EQ(width, group.width) << name;
            EXPECT_EQ(height, group.height) << name;
            // Every icon uses mode 0x201680B5, which ModeInfo reads as type 4 at 8 bits per pixel.
            EXPECT_EQ(sprite->mode, 0x201680B5u) << name;
            // A mask offset that differs from the image offset shows that the sprite carries a
            // mask.
            EXPECT_NE(sprite->mask, sprite->image) << name << " has a mask";
            ++found;
        }
    }
    EXPECT_EQ(found, 46);
    EXPECT_EQ(area->count, 46);
}

}  // namespace
