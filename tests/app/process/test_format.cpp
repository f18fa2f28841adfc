// Format change: every depth pair, each method's arithmetic (error diffusion against a plain
// transcription of its rules), the faults of small depths, and the edit that can be undone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/undo.h"
#include "app/image/palette.h"
#include "app/process/colour_maps.h"
#include "app/process/command.h"
#include "app/process/format.h"
#include "app/process/palette_files.h"
#include "app/process/palettes.h"
#include "app/process/pixels.h"
#include "tests/app/process/process_fixture.h"

namespace {

using qx_test::make_image;
using qx_test::photo_colour;
using qx_test::pixel_values;

const int32_t all_depths[] = {1, 2, 4, 8, 16, 24, 32};

// Every field not set here stays zero through value-initialisation. depth_index is derived from
// depth with format_depth_index so the pair always agrees; CommandKeys expects depth 32 to give
// index 7.
FormatSettings settings_for(int32_t depth, int32_t kind, int32_t dither, int32_t simple = 0, int32_t zig_zag = 0,
                            int32_t exact = 0)
{
    FormatSettings settings{};
    settings.depth = depth;
    settings.depth_index = format_depth_index(depth);
    settings.palette_kind = kind;
    settings.dither = dither;
    settings.simple_spread = simple;
    settings.zig_zag = zig_zag;
    settings.exact_colour = exact;
    return settings;
}

// The colour of every pixel of IMAGE as 0x00BBGGRR, read by the format change's rules.
std::vector<uint32_t> colours_of(Image* image)
{
    // Rows are appended top to bottom, so pixel (x, y) lands at y * width + x, the layout
    // reference_diffusion indexes with.
    std::vector<uint32_t> all;
    std::vector<uint32_t> row_colours(static_cast<size_t>(image->width));
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        // A failed row read fails the test but the loop goes on, so the vector still has width
        // entries per row.
        EXPECT_EQ(image_row_read(image, y, &row), nullptr);
        // The row is turned into packed colours whatever the depth, so palette images give their
        // entries' colours and not their indexes.
        pixels_read_rgb(image, row, row_colours.data(), image->width);
        all.insert(all.end(), row_colours.begin(), row_colours.end());
    }
    return all;
}

// Error diffusion written out plainly from its rules, one pixel at a time, for comparison.
std::vector<uint32_t> reference_diffusion(const std::vector<uint32_t>& colours, int32_t width, int32_t height,
                                          const Image* destination, bool grey_source, const FormatSettings& s)
{
    const int32_t depth = destination->bits_per_pixel;
    // Only as many palette entries as the depth can index are searched: depth is capped at 8
    // before the shift. At 16 bits palette_size is 0, so count is 0, but that branch never reads
    // the palette.
    const int32_t count = std::min(destination->palette_size, 1 << std::min(depth, 8));
    const uint32_t* palette = destination->palette;
    uint8_t grey_map[256];
    // Grey mapping is used only for palette depths fed by a grey source, and only when
    // grey_level_map reports at least two levels in the destination palette.
    bool by_grey = depth <= 8 && grey_source && grey_level_map(palette, count, grey_map) >= 2;
    // Three channels for width + 2 columns: position x uses cells from 3 * (x + 1), so the spare
    // column on each side takes the behind and ahead shares at the row's ends, including for width
    // 1.
    std::vector<int64_t> cells(3 * static_cast<size_t>(width + 2), 0);
    std::vector<uint32_t> out(colours.size());
    for (int32_t y = 0; y < height; ++y) {
        // With zig-zag the even rows, row 0 among them, run right to left.
        bool backwards = s.zig_zag && y % 2 == 0;
        // The carry to the next pixel starts at zero on each row; error only crosses rows through
        // cells.
        int64_t carry[3] = {0, 0, 0};
        for (int32_t n = 0; n < width; ++n) {
            int32_t x = backwards ? width - 1 - n : n;
            uint32_t colour = colours[static_cast<size_t>(y) * width + x];
            int64_t value[3];
            for (int c = 0; c < 3; ++c) {
                // Channels become 12-bit fixed point, 16 times the byte, plus the carried error,
                // clamped to 0..4095. For example, channel 0x80 with no carry gives 2048.
                value[c] = 16 * ((colour >> (8 * c)) & 0xFF) + carry[c];
                if (value[c] > 4095) value[c] = 4095;
                if (value[c] < 0) value[c] = 0;
            }
            int64_t error[3];
            uint32_t result;
            if (depth == 16) {
                // Each channel keeps its top 5 of 12 bits: red in bits 0-4, green 5-9, blue 10-14.
                // Value 2048 becomes 16, and the 7 dropped bits, 0..127, are the error.
                result = static_cast<uint32_t>((value[0] >> 7) | (value[1] >> 7) << 5 | (value[2] >> 7) << 10);
                for (int c = 0; c < 3; ++c) error[c] = value[c] & 0x7F;
            } else {
                if (by_grey) {
                    // The source is grey, so red alone, brought back to 0..255, picks the entry.
                    result = grey_map[value[0] >> 4];
                } else if (s.exact_colour) {
                    // Exact colour searches with the full 8-bit channels, value >> 4.
                    result = static_cast<uint32_t>(nearest_colour_rgb(palette, 0, count - 1, static_cast<uint32_t>(value[0] >> 4),
                                                                      static_cast<uint32_t>(value[1] >> 4),
                                                                      static_cast<uint32_t>(value[2] >> 4)));
                } else {
                    // Otherwise each channel is cut to 4 bits and the middle of that step is
                    // searched: 2048 gives step 8, so 136.
                    result = static_cast<uint32_t>(nearest_colour_rgb(palette, 0, count - 1, 16 * static_cast<uint32_t>(value[0] >> 8) + 8,
                                                                      16 * static_cast<uint32_t>(value[1] >> 8) + 8,
                                                                      16 * static_cast<uint32_t>(value[2] >> 8) + 8));
                }
                uint32_t entry = palette[result];
                uint32_t channel[3] = {palette_red(entry), palette_green(entry), palette_blue(entry)};
                // The entry is scaled to 12 bits as 16c + c/16, so 255 maps to 4095 and 0 to 0.
                // Value 2048 matched to 255 leaves an error of 2048 - 4095 = -2047.
                for (int c = 0; c < 3; ++c) error[c] = value[c] - (16 * channel[c] + (channel[c] >> 4));
            }
            out[static_cast<size_t>(y) * width + x] = result;
            // Simple spread hands the whole error to the next pixel in the row and leaves cells
            // untouched.
            if (s.simple_spread) {
                for (int c = 0; c < 3; ++c) carry[c] = error[c];
                continue;
            }
            size_t own = 3 * static_cast<size_t>(x + 1);
            // In backwards rows behind and ahead swap, so the shares follow the direction of
            // travel.
            size_t behind = backwards ? own + 3 : own - 3;
            size_t ahead = backwards ? own - 3 : own + 3;
            for (int c = 0; c < 3; ++c) {
                // Integer division truncates toward zero: -2047 gives -127, and the remainder is
                // dropped.
                int64_t e = error[c] / 16;
                cells[behind + c] += 3 * e;
                cells[own + c] += 5 * e;
                // The ahead cell holds what the previous row left for it. That is passed on to the
                // next pixel with the 7/16 share, and the cell then keeps this pixel's 1/16 share
                // for the row below.
                int64_t old = cells[ahead + c];
                cells[ahead + c] = e;
                carry[c] = 7 * e + old;
            }
        }
    }
    return out;
}

// Every image made goes through keep and is destroyed in TearDown. Rescanning an empty folder
// there empties the palette file list that PaletteFileOfFiveColours fills.
class FormatTest : public qx_test::CoreTest {
protected:
    void TearDown() override
    {
        for (Image*& image : images) image_destroy(&image);
        process_clear();
        scan_palette_files_in("/nonexistent/");
        CoreTest::TearDown();
    }
    Image* keep(Image* image)
    {
        images.push_back(image);
        return image;
    }
    // A photograph at DEPTH: deep depths directly, palette depths through the optimal palette.
    Image* photo(int32_t depth, int32_t width = 37, int32_t height = 23)
    {
        // The 24-bit original is kept as well, so it is destroyed even when the converted image is
        // returned.
        Image* deep = keep(make_image(width, height, 24, photo_colour));
        if (depth == 24) return deep;
        Image* converted = nullptr;
        FormatSettings settings = settings_for(depth, PALETTE_OPTIMAL, FORMAT_DITHER_NONE);
        EXPECT_EQ(convert_image_format(deep, &settings, &converted), nullptr);
        return keep(converted);
    }
    Image* convert(Image* source, const FormatSettings& settings)
    {
        Image* converted = nullptr;
        tk_err err = convert_image_format(source, &settings, &converted);
        EXPECT_EQ(err, nullptr) << (err ? err->text : "");
        // A failed conversion returns null and nothing is kept; callers check with ASSERT_NE.
        return converted ? keep(converted) : nullptr;
    }
    std::vector<Image*> images;
};

// Seven sources times seven targets, five palette kinds and three dithers: 735 conversions.
TEST_F(FormatTest, EveryDepthPairEveryMethod)
{
    for (int32_t from : all_depths) {
        Image* source = photo(from);
        ASSERT_NE(source, nullptr);
        for (int32_t to : all_depths) {
            for (int32_t kind : {PALETTE_OWN, PALETTE_CUBE, PALETTE_RISCOS, PALETTE_OPTIMAL, PALETTE_GREY}) {
                for (int32_t dither : {FORMAT_DITHER_NONE, FORMAT_DITHER_ORDERED, FORMAT_DITHER_FS}) {
                    SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) + " palette " + std::to_string(kind) +
                                 " dither " + std::to_string(dither));
                    Image* result = convert(source, settings_for(to, kind, dither));
                    ASSERT_NE(result, nullptr);
                    EXPECT_EQ(result->bits_per_pixel, to);
                    EXPECT_EQ(result->width, source->width);
                    EXPECT_EQ(result->x_res, 90);
                    // Deep results carry no palette, so there are no indexes to check.
                    if (to > 8) {
                        EXPECT_EQ(result->palette_size, 0);
                        continue;
                    }
                    // Every index stored names an entry of the palette, which fits the depth.
                    EXPECT_GE(result->palette_size, 1);
                    EXPECT_LE(result->palette_size, 1 << to);
                    std::vector<uint32_t> values = pixel_values(result);
                    uint32_t highest = *std::max_element(values.begin(), values.end());
                    // The highest stored value has to be below palette_size, which proves every
                    // value is.
                    EXPECT_LT(highest, static_cast<uint32_t>(result->palette_size));
                }
            }
        }
    }
}

TEST_F(FormatTest, DeepToDeepKeepsTheTopBits)
{
    // OR-ing 0x070707 sets the low three bits of each channel, which 16 bits cannot hold. 0x12
    // becomes 0x17 and must come back as 0x10 under the 0xF8F8F8 mask, while 32 bits keeps all of
    // them.
    Image* deep = keep(make_image(16, 4, 24, [](int32_t x, int32_t y) { return photo_colour(x, y) | 0x070707; }));
    Image* sixteen = convert(deep, settings_for(16, PALETTE_OWN, FORMAT_DITHER_NONE));
    Image* back = convert(sixteen, settings_for(24, PALETTE_OWN, FORMAT_DITHER_NONE));
    Image* wide = convert(deep, settings_for(32, PALETTE_OWN, FORMAT_DITHER_NONE));
    Image* again = convert(wide, settings_for(24, PALETTE_OWN, FORMAT_DITHER_NONE));
    std::vector<uint32_t> original = pixel_values(deep);
    std::vector<uint32_t> through_16 = pixel_values(back);
    for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(through_16[i], original[i] & 0xF8F8F8) << i;
    EXPECT_EQ(pixel_values(again), original);
    EXPECT_EQ(pixel_values(wide), original);
}

TEST_F(FormatTest, PaletteImagesComeBackToTheSameIndexes)
{
    for (int32_t depth : {1, 2, 4, 8}) {
        SCOPED_TRACE(depth);
        // The indexes run cyclically through every value the depth allows, 640 pixels in all; at
        // depth 1 they alternate 0 and 1.
        Image* indexed = keep(make_image(40, 16, depth, [depth](int32_t x, int32_t y) {
            return static_cast<uint32_t>((x + 40 * y) % (1 << depth));
        }));
        make_riscos_palette(indexed);
        Image* deep = convert(indexed, settings_for(24, PALETTE_OWN, FORMAT_DITHER_NONE));
        Image* back = convert(deep, settings_for(depth, PALETTE_OWN, FORMAT_DITHER_NONE));
        EXPECT_EQ(pixel_values(back), pixel_values(indexed));
        // Each 24-bit colour has to equal the palette entry of the index it came from, read
        // through pixel_of_word.
        std::vector<uint32_t> colours = colours_of(deep);
        for (size_t i = 0; i < colours.size(); ++i)
            EXPECT_EQ(colours[i], pixel_of_word(indexed->palette[pixel_values(indexed)[i]]));
    }
}

TEST_F(FormatTest, GreyStaysGreyAtEveryDepth)
{
    // The values index an 8-bit linear grey palette, so every source colour is a grey.
    Image* grey = keep(make_image(50, 20, 8, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 5 + y * 3) % 256); }));
    make_linear_grey_palette(grey, 8);
    for (int32_t to : all_depths) {
        for (int32_t dither : {FORMAT_DITHER_NONE, FORMAT_DITHER_ORDERED, FORMAT_DITHER_FS}) {
            SCOPED_TRACE(std::to_string(to) + " dither " + std::to_string(dither));
            // The RISC OS kind is asked for with a grey source, and every channel of every result
            // colour must still match.
            Image* result = convert(grey, settings_for(to, PALETTE_RISCOS, dither));
            for (uint32_t colour : colours_of(result)) {
                ASSERT_EQ(pixel_red(colour), pixel_green(colour));
                ASSERT_EQ(pixel_red(colour), pixel_blue(colour));
            }
        }
    }
}

TEST_F(FormatTest, ErrorDiffusionFollowsItsArithmetic)
{
    struct Case {
        const char* name;
        int32_t from;
        int32_t to;
        int32_t kind;
        int32_t simple, zig_zag, exact;
    };
    // A from of -8 stands for an 8-bit linear grey source rather than a photograph.
    const Case cases[] = {
        {"24 to 8 optimal", 24, 8, PALETTE_OPTIMAL, 0, 0, 0},
        {"24 to 8 riscos zig zag", 24, 8, PALETTE_RISCOS, 0, 1, 0},
        {"24 to 8 riscos simple", 24, 8, PALETTE_RISCOS, 1, 0, 0},
        {"24 to 8 optimal exact", 24, 8, PALETTE_OPTIMAL, 0, 0, 1},
        {"24 to 4 cube exact zig zag", 24, 4, PALETTE_CUBE, 0, 1, 1},
        {"24 to 1", 24, 1, PALETTE_RISCOS, 0, 0, 0},
        {"24 to 1 zig zag", 24, 1, PALETTE_RISCOS, 0, 1, 0},
        {"24 to 16", 24, 16, PALETTE_OWN, 0, 0, 0},
        {"24 to 16 zig zag simple", 24, 16, PALETTE_OWN, 1, 1, 0},
        {"8 grey to 2 grey", -8, 2, PALETTE_GREY, 0, 0, 0},
        {"8 grey to 1 zig zag", -8, 1, PALETTE_RISCOS, 0, 1, 0},
        {"4 to 8 riscos", 4, 8, PALETTE_RISCOS, 0, 0, 0},
    };
    // Wide enough for the error to travel, with one row so short it has a single pixel.
    for (int32_t width : {53, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " width " + std::to_string(width));
            Image* source = nullptr;
            if (c.from == -8) {
                source = keep(make_image(width, 19, 8, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 11 + y * 7) % 256); }));
                make_linear_grey_palette(source, 8);
            } else {
                source = photo(c.from, width, 19);
            }
            // Every case uses Floyd-Steinberg error diffusion; only simple spread, zig-zag and
            // exact colour vary.
            FormatSettings settings = settings_for(c.to, c.kind, FORMAT_DITHER_FS, c.simple, c.zig_zag, c.exact);
            Image* result = convert(source, settings);
            ASSERT_NE(result, nullptr);
            // The reference takes the source colours and the result's own palette, so the palette
            // choice is not checked here, only how pixels are mapped and errors spread.
            std::vector<uint32_t> expected = reference_diffusion(colours_of(source), width, 19, result, c.from == -8, settings);
            EXPECT_EQ(pixel_values(result), expected);
        }
    }
}

TEST_F(FormatTest, FlatHalfGreyDiffusesToHalfTheDots)
{
    // 0x80 gives 2048 in 12 bits, about half of 4095, so about half the 1-bit pixels should take
    // index 1, within three percent.
    Image* flat = keep(make_image(200, 100, 24, [](int32_t, int32_t) { return 0x808080u; }));
    for (int32_t zig_zag : {0, 1}) {
        Image* result = convert(flat, settings_for(1, PALETTE_RISCOS, FORMAT_DITHER_FS, 0, zig_zag));
        std::vector<uint32_t> values = pixel_values(result);
        size_t set = static_cast<size_t>(std::count(values.begin(), values.end(), 1u));
        EXPECT_NEAR(static_cast<double>(set) / static_cast<double>(values.size()), 0.5, 0.03) << zig_zag;
    }
}

TEST_F(FormatTest, OrderedDither)
{
    // Into 8 bits from colour: the 5-level cube's 125 entries, the palette keeping its count.
    Image* deep = photo(24, 64, 32);
    Image* eight = convert(deep, settings_for(8, PALETTE_RISCOS, FORMAT_DITHER_ORDERED));
    // The 8-bit palette keeps all 256 entries although the cube uses only the first 125.
    EXPECT_EQ(eight->palette_size, 256);
    std::vector<uint32_t> values = pixel_values(eight);
    EXPECT_LE(*std::max_element(values.begin(), values.end()), 124u);
    // Cube indexes are red + 5 * (green + 5 * blue), so 124 is level 4 in all channels, white, and
    // 1 is level 1 of red alone.
    EXPECT_EQ(eight->palette[124], 0xFFFFFF00);
    EXPECT_EQ(eight->palette[1], palette_word(64, 0, 0));
    // A flat mid grey of the cube's step 63.75: levels 2 and 3 of 5 in the matrix's proportions.
    Image* flat = keep(make_image(16, 16, 24, [](int32_t, int32_t) { return 0xA0A0A0u; }));
    Image* flat8 = convert(flat, settings_for(8, PALETTE_RISCOS, FORMAT_DITHER_ORDERED));
    std::vector<uint32_t> flat_values = pixel_values(flat8);
    // Level 3 in every channel is 3 + 5 * 18 = 93; level 2 in every channel is 2 + 5 * 12 = 62.
    size_t high = static_cast<size_t>(std::count(flat_values.begin(), flat_values.end(), 3u + 5 * (3 + 5 * 3)));
    size_t low = static_cast<size_t>(std::count(flat_values.begin(), flat_values.end(), 2u + 5 * (2 + 5 * 2)));
    EXPECT_EQ(high + low, 256u);
    // 0xA0 is 160, and level 2 is taken as 127, so (160 - 127) / 63.75 ≈ 0.52 of the 256 pixels,
    // about 132, should be at level 3.
    EXPECT_NEAR(static_cast<double>(high), 256 * (0xA0 - 127.0) / 63.75, 8);

    // Below 4 bits a colour source is dithered in grey, its indexes within the depth.
    for (int32_t depth : {1, 2}) {
        // The cube is asked for at 1 and 2 bits, yet the result has to have a linear grey palette
        // of exactly 1 << depth entries.
        Image* small = convert(deep, settings_for(depth, PALETTE_CUBE, FORMAT_DITHER_ORDERED));
        std::vector<uint32_t> small_values = pixel_values(small);
        EXPECT_LT(*std::max_element(small_values.begin(), small_values.end()), 1u << depth);
        EXPECT_EQ(small->palette_size, 1 << depth);
        EXPECT_TRUE(is_linear_grey_palette(small));
    }
}

TEST_F(FormatTest, PaletteFileOfFiveColours)
{
    std::string folder = qx_test::temp_dir();
    std::string five;
    for (int i = 0; i < 5; ++i)
        five += std::string{19, static_cast<char>(i), 16, static_cast<char>(i * 60), static_cast<char>(255 - i * 60), 0};
    ASSERT_TRUE(qx_test::write_file(folder + "/five.pal", five));
    // Scanning the folder lists five.pal, which PALETTE_FILE then selects.
    ASSERT_EQ(scan_palette_files_in(folder.c_str()), nullptr);
    Image* deep = photo(24);
    for (int32_t dither : {FORMAT_DITHER_NONE, FORMAT_DITHER_FS}) {
        for (int32_t exact : {0, 1}) {
            Image* result = convert(deep, settings_for(8, PALETTE_FILE, dither, 0, 0, exact));
            // The palette keeps the file's five entries even at 8 bits, with or without dither or
            // exact colour.
            EXPECT_EQ(result->palette_size, 5);
            std::vector<uint32_t> values = pixel_values(result);
            EXPECT_LE(*std::max_element(values.begin(), values.end()), 4u);
        }
    }
    // Once the file is gone from the list, the kind is refused and nothing is made.
    scan_palette_files_in("/nonexistent/");
    Image* none = nullptr;
    FormatSettings settings = settings_for(8, PALETTE_FILE, FORMAT_DITHER_NONE);
    // The refusal comes back as an error and the output pointer stays null.
    EXPECT_NE(convert_image_format(deep, &settings, &none), nullptr);
    EXPECT_EQ(none, nullptr);
}

TEST_F(FormatTest, DescribeFormat)
{
    char text[64];
    FormatSettings settings = settings_for(8, PALETTE_OPTIMAL, FORMAT_DITHER_FS);
    describe_format(&settings, text, sizeof text);
    EXPECT_STREQ(text, "8bpp - Optimal");
    settings = settings_for(1, PALETTE_GREY, FORMAT_DITHER_NONE);
    describe_format(&settings, text, sizeof text);
    // The dither setting does not appear in the text; only depth and palette kind do.
    EXPECT_STREQ(text, "1bpp - Linear GS");
}

// The edit: one undo step that gives back the very same pixels; a failure changes nothing.
TEST_F(FormatTest, ApplyIsOneUndoableEdit)
{
    Document* doc = nullptr;
    ASSERT_EQ(doc_new(&doc), nullptr);
    int32_t index = -1;
    ASSERT_EQ(doc_add_frame(doc, &index, 0), nullptr);
    // The frame gets a 1-bit mask, which the converted state has to carry along.
    ASSERT_EQ(state_create_masked(37, 23, 24, 1, &doc->frames[index].state), nullptr);
    FrameState* original = doc->frames[index].state;
    // The blank image is replaced by the photograph so the pixels restored by undo can be
    // compared.
    image_destroy(&original->image);
    original->image = make_image(37, 23, 24, photo_colour);
    current_document = doc;
    current_view = qx_test::as_view(qx_test::add_fake_view(doc, index));
    std::vector<uint32_t> before = pixel_values(original->image);
    // Undo steps are set before doc_init, and format_init comes before parsing so the "format"
    // command is known.
    choices.undo_steps = 2;
    ASSERT_EQ(doc_init(), nullptr);
    ASSERT_EQ(format_init(), nullptr);

    ProcessStep step;
    ASSERT_EQ(process_parse("format:depth=4,palette=optimal,dither=fs", &step), nullptr);
    ASSERT_EQ(process_run(&step, doc, index, nullptr), nullptr);
    FrameState* now = doc->frames[index].state;
    ASSERT_NE(now, original);
    EXPECT_EQ(now->image->bits_per_pixel, 4);
    EXPECT_EQ(now->image->palette_size, 16);
    ASSERT_NE(now->mask, nullptr);
    EXPECT_EQ(now->mask->bits_per_pixel, 1);
    // The new state links back to the original, which is the step undo_step returns to.
    EXPECT_EQ(now->previous, original);
    EXPECT_TRUE(doc->modified);

    EXPECT_TRUE(undo_step(doc, index, nullptr, false));
    // Undo restores the original state object itself, not a copy.
    EXPECT_EQ(doc->frames[index].state, original);
    EXPECT_EQ(pixel_values(doc->frames[index].state->image), before);

    // A palette file that is not there: an error, and the frame and its history as they were.
    FormatSettings missing = settings_for(8, PALETTE_FILE + 3, FORMAT_DITHER_NONE);
    EXPECT_NE(format_apply(doc, index, nullptr, &missing), nullptr);
    EXPECT_EQ(doc->frames[index].state, original);
    // The failed apply leaves the undone state as the original's next, so the redo history
    // survives.
    EXPECT_EQ(original->next, now);
    EXPECT_EQ(pixel_values(original->image), before);
}

TEST_F(FormatTest, CommandKeys)
{
    ASSERT_EQ(format_init(), nullptr);
    // zig_zag is not given in the first command, so it is taken from this choice.
    choices.fsi_zigzag = 1;
    ProcessStep step;
    ASSERT_EQ(process_parse("format:dither=fs,simple=1", &step), nullptr);
    // The checks after the second parse read through this same pointer, so they expect
    // step.settings to stay at the same place.
    auto* settings = reinterpret_cast<const FormatSettings*>(step.settings);
    EXPECT_EQ(settings->depth, 0);  // the image's
    EXPECT_EQ(settings->palette_kind, PALETTE_RISCOS);
    EXPECT_EQ(settings->dither, FORMAT_DITHER_FS);
    EXPECT_EQ(settings->simple_spread, 1);
    EXPECT_EQ(settings->zig_zag, 1);  // from the choices
    EXPECT_EQ(settings->exact_colour, 0);
    ASSERT_EQ(process_parse("format:depth=32,palette=grey,zigzag=0", &step), nullptr);
    EXPECT_EQ(settings->depth, 32);
    EXPECT_EQ(settings->depth_index, 7);
    EXPECT_EQ(settings->palette_kind, PALETTE_GREY);
    EXPECT_EQ(settings->zig_zag, 0);
    tk_err err = process_parse("format:palette=file:Nowhere", &step);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("Nowhere"), std::string::npos);
    err = process_parse("format:depth=3", &step);
    ASSERT_NE(err, nullptr);
    // The refusal names the allowed depths in its text.
    EXPECT_NE(std::string(err->text).find("1|2|4|8|16|24|32"), std::string::npos);
}

}  // namespace
