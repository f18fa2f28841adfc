// Palette builders, the nearest-colour search, the colour maps, classification, the optimal
// palette and the palette files of the Palettes folder.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/image/palette.h"
#include "app/process/colour_maps.h"
#include "app/process/palette_files.h"
#include "app/process/palettes.h"
#include "tests/app/process/process_fixture.h"

namespace {

using qx_test::make_image;

// Every image made through blank is kept in images and freed in TearDown.
class PaletteTest : public qx_test::CoreTest {
protected:
    Image* blank(int32_t bits)
    {
        Image* image = nullptr;
        EXPECT_EQ(image_create(4, 4, bits, &image), nullptr);
        images.push_back(image);
        return image;
    }
    void TearDown() override
    {
        for (Image*& image : images) image_destroy(&image);
        // The palette file list is rescanned from a folder that does not exist, so the files
        // scanned from one test's temporary folder are not left for the next.
        scan_palette_files_in("/nonexistent/");
        CoreTest::TearDown();
    }
    std::vector<Image*> images;
};

TEST_F(PaletteTest, BuildersFitTheirDepth)
{
    struct Case {
        int32_t bits;
        void (*build)(Image*);
        int32_t count;
        std::vector<uint32_t> first;  // the first entries
    };
    // Wraps make_linear_grey_palette so it fits the same builder pointer as the other two
    // builders, taking its depth from the image.
    auto grey = [](Image* image) { make_linear_grey_palette(image, image->bits_per_pixel); };
    const Case cases[] = {
        {1, make_riscos_palette, 2, {0xFFFFFF00, 0x00000000}},
        {2, make_riscos_palette, 4, {0xFFFFFF00, 0xDDDDDD00, 0x99999900, 0x00000000}},
        {4, make_riscos_palette, 16, {0xFFFFFF00, 0xDDDDDD00, 0xBBBBBB00, 0x99999900, 0x77777700}},
        {8, make_riscos_palette, 256, {0x00000000, 0x11111100, 0x22222200, 0x33333300, 0x00004400}},
        {1, grey, 2, {0x00000000, 0xFFFFFF00}},
        {2, grey, 4, {0x00000000, 0x55555500, 0xAAAAAA00, 0xFFFFFF00}},
        {4, grey, 16, {0x00000000, 0x11111100, 0x22222200}},
        {8, grey, 256, {0x00000000, 0x01010100, 0x02020200}},
        // A cube does not fit below 4 bits: black and white, or four greys.
        {1, make_rgb_palette, 2, {0x00000000, 0xFFFFFF00}},
        {2, make_rgb_palette, 4, {0x00000000, 0x55555500, 0xAAAAAA00, 0xFFFFFF00}},
        {4, make_rgb_palette, 8, {0x00000000, 0x0000FF00, 0x00FF0000, 0x00FFFF00, 0xFF000000}},
        {8, make_rgb_palette, 125, {0x00000000, 0x00004000, 0x00008000, 0x0000BF00, 0x0000FF00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Image* image = blank(c.bits);
        c.build(image);
        EXPECT_EQ(image->palette_size, c.count);
        // No builder may fill more entries than the depth can index.
        EXPECT_LE(image->palette_size, 1 << c.bits);
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(image->palette[i], c.first[i]) << i;
    }
    Image* last = blank(8);
    make_riscos_palette(last);
    // The 8-bit RISC OS palette runs from black at entry 0 to white at entry 255.
    EXPECT_EQ(last->palette[255], 0xFFFFFF00);
}

TEST_F(PaletteTest, NearestColourWeighsGreenAndKeepsTheFirstOfEquals)
{
    const uint32_t palette[] = {palette_word(50, 0, 0), palette_word(0, 30, 0), palette_word(0, 0, 90),
                                palette_word(50, 0, 0)};
    // From black: red 50 costs 7500, green 30 costs 9000, blue 90 costs 8100 (unweighted, green
    // would be nearest).
    EXPECT_EQ(nearest_colour_rgb(palette, 0, 3, 0, 0, 0), 0);
    EXPECT_EQ(nearest_colour_rgb(palette, 1, 3, 0, 0, 0), 3);  // the later copy of entry 0
    // With entry 0 outside the range, blue at 8100 beats green at 9000.
    EXPECT_EQ(nearest_colour_rgb(palette, 1, 2, 0, 0, 0), 2);
    // At green 20 entry 1 is only 10 away in green, while red 50 plus green 20 keeps entry 0
    // behind.
    EXPECT_EQ(nearest_colour_rgb(palette, 0, 3, 0, 20, 0), 1);
    // A first index above the last searches nothing and gives 0.
    EXPECT_EQ(nearest_colour(palette, 2, 1, palette[2]), 0);  // an empty range
}

TEST_F(PaletteTest, GreyLevelMapAndPaletteMap)
{
    // Greys at 0, 100 (twice) and 255, and a colour in between.
    const uint32_t palette[] = {palette_word(0, 0, 0), palette_word(100, 100, 100), palette_word(1, 2, 3),
                                palette_word(100, 100, 100), palette_word(255, 255, 255)};
    uint8_t map[256];
    // Three distinct grey levels (0, 100, 255); entry 2 is not a grey and is left out.
    EXPECT_EQ(grey_level_map(palette, 5, map), 3);
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[50], 0);   // equally near 0 and 100: the lower
    EXPECT_EQ(map[51], 1);   // the first entry of level 100
    EXPECT_EQ(map[177], 1);
    // 177 and 178 sit either side of 177.5, the midpoint of 100 and 255.
    EXPECT_EQ(map[178], 4);
    EXPECT_EQ(map[255], 4);

    // Grey sources go by level; colour sources by nearest colour.
    uint32_t source[256] = {palette_word(40, 40, 40), palette_word(220, 220, 220)};
    // Both sources are grey: 40 is nearer level 0 than 100, and 220 nearer 255 than 100.
    map_palette(source, 2, palette, 5, map);
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[1], 4);
    source[0] = palette_word(2, 2, 3);
    source[1] = palette_word(90, 110, 100);
    map_palette(source, 2, palette, 5, map);
    // (2, 2, 3) is not grey, so it goes by nearest colour to entry 2 at (1, 2, 3); (90, 110, 100)
    // lands on entry 1, the first of the two equal greys.
    EXPECT_EQ(map[0], 2);
    EXPECT_EQ(map[1], 1);
}

TEST_F(PaletteTest, InverseMapIsTheNearestEntryOfEachCellCentre)
{
    Image* image = blank(8);
    make_riscos_palette(image);
    const uint8_t* cells = inverse_colour_map(image->palette, 256);
    for (uint32_t cell : {0u, 0x123u, 0x7F0u, 0xABCu, 0xFFFu}) {
        // A cell number holds four bits each of red, green and blue, red highest; its centre is 16
        // * n + 8, so cell 0x123 is (24, 40, 56).
        uint32_t r = 16 * (cell >> 8) + 8, g = 16 * ((cell >> 4) & 15) + 8, b = 16 * (cell & 15) + 8;
        EXPECT_EQ(cells[cell], nearest_colour_rgb(image->palette, 0, 255, r, g, b)) << cell;
    }
    // Rebuilt when the palette changes.
    make_linear_grey_palette(image, 8);
    cells = inverse_colour_map(image->palette, 256);
    // Cell 0xFFF centres on grey 248, entry 248 of the 256-level ramp.
    EXPECT_EQ(cells[0xFFF], 248);
}

TEST_F(PaletteTest, Classification)
{
    struct Case {
        const char* name;
        int32_t bits;
        void (*build)(Image*);
        int32_t kind;
    };
    const Case cases[] = {
        {"riscos 1", 1, make_riscos_palette, PALETTE_RISCOS},
        {"riscos 8", 8, make_riscos_palette, PALETTE_RISCOS},
        {"grey 1", 1, [](Image* i) { make_linear_grey_palette(i, 1); }, PALETTE_GREY},
        {"grey 2", 2, [](Image* i) { make_linear_grey_palette(i, 2); }, PALETTE_GREY},
        {"grey 4", 4, [](Image* i) { make_linear_grey_palette(i, 4); }, PALETTE_GREY},
        {"grey 8", 8, [](Image* i) { make_linear_grey_palette(i, 8); }, PALETTE_GREY},
        {"cube 8", 8, make_rgb_palette, PALETTE_OPTIMAL},
        {"deep", 24, [](Image*) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* image = blank(c.bits);
        c.build(image);
        EXPECT_EQ(classify_palette(image), c.kind);
    }
    // A grey ramp in another order is still linear; a ramp with a step missing is not.
    Image* shuffled = blank(2);
    make_linear_grey_palette(shuffled, 2);
    // After the swap the entries are FF, 55, AA, 00; the levels are all there, out of order.
    std::swap(shuffled->palette[0], shuffled->palette[3]);
    EXPECT_EQ(classify_palette(shuffled), PALETTE_GREY);
    // 0x60 replaces 0x55, so one step of the ramp is missing.
    shuffled->palette[1] = palette_word(0x60, 0x60, 0x60);
    EXPECT_EQ(classify_palette(shuffled), PALETTE_OPTIMAL);
}

TEST_F(PaletteTest, OptimalPaletteOfFewColoursHasThoseColours)
{
    // Two colours, in unequal amounts.
    Image* two = make_image(40, 30, 24, [](int32_t x, int32_t y) { return x < 10 && y < 20 ? 0x2080F0u : 0x10C008u; });
    images.push_back(two);
    Image* target = blank(8);
    target->palette[200] = 0x12345600;
    // The 5 is the channel precision, the 5 bits of the existing comment below.
    ASSERT_EQ(make_optimal_palette(two, target, 5), nullptr);
    EXPECT_EQ(target->palette_size, 256);
    std::set<uint32_t> first{target->palette[0], target->palette[1]};
    // Each channel is taken to 5 bits and back: 0xF0 -> 30 -> 247, 0x80 -> 16 -> 132, ...
    auto quantised = [](uint32_t colour) {
        // Takes the top five bits and spreads 0-31 back over 0-255, rounding: 0x10 becomes 2, then
        // 16.45, so 16.
        auto q = [](uint32_t c) { return static_cast<uint32_t>((c >> 3) * 255.0 / 31 + 0.5); };
        // Pixel values hold red in the low byte, so the channels are unpacked in that order before
        // palette_word.
        return palette_word(q(colour & 0xFF), q((colour >> 8) & 0xFF), q(colour >> 16));
    };
    EXPECT_EQ(first, (std::set<uint32_t>{quantised(0x2080F0), quantised(0x10C008)}));
    // Splitting stopped there: later entries keep what was there.
    EXPECT_EQ(target->palette[200], 0x12345600);

    // Many colours: as many distinct entries as the depth holds.
    Image* photo = make_image(64, 48, 24, qx_test::photo_colour);
    images.push_back(photo);
    Image* four = blank(4);
    ASSERT_EQ(make_optimal_palette(photo, four, 5), nullptr);
    EXPECT_EQ(four->palette_size, 16);
    // A photo-like image has enough colours to fill all 16 entries of a 4-bit target with distinct
    // colours.
    EXPECT_EQ(std::set<uint32_t>(four->palette, four->palette + 16).size(), 16u);
}

TEST_F(PaletteTest, PaletteFilesListAndLoadTheSameNames)
{
    std::string folder = qx_test::temp_dir();
    // Five colours; a long name with spaces; a name without a dot; a file setting colours 2 and 4 only.
    std::string five;
    // Commands set colours 0 to 4 with red i * 50, so entry 4 is (200, 0, 0).
    for (int i = 0; i < 5; ++i) five += std::string{19, static_cast<char>(i), 16, static_cast<char>(i * 50), 0, 0};
    const std::string long_name = "A palette whose name is well over twenty-three characters.pal";
    ASSERT_TRUE(qx_test::write_file(folder + "/" + long_name, five));
    ASSERT_TRUE(qx_test::write_file(folder + "/Greys,fed", five));
    ASSERT_TRUE(qx_test::write_file(folder + "/gaps.pal", std::string{19, 2, 16, 10, 20, 30, 19, 4, 16, 40, 50, 60}));
    ASSERT_TRUE(qx_test::write_file(folder + "/empty.pal", ""));
    // Five files are written but four are listed: the name starting with a dot is left out.
    ASSERT_TRUE(qx_test::write_file(folder + "/.hidden", five));
    ASSERT_EQ(scan_palette_files_in(folder.c_str()), nullptr);
    ASSERT_EQ(palette_file_count(), 4);
    EXPECT_STREQ(palette_file_name(0), long_name.c_str());  // sorted by name
    // The kind name of a .pal file drops those four characters; the ,fed name below keeps its
    // whole text.
    EXPECT_EQ(palette_kind_name(PALETTE_FILE), long_name.substr(0, long_name.size() - 4));
    EXPECT_EQ(palette_kind_name(PALETTE_GREY), "Linear GS");
    int32_t greys = palette_file_find("Greys,fed");
    ASSERT_GE(greys, 0);
    EXPECT_EQ(palette_kind_name(PALETTE_FILE + greys), "Greys,fed");
    // An upper-case name without the extension finds the same entry as the full name.
    EXPECT_EQ(palette_file_find("GAPS"), palette_file_find("gaps.pal"));
    EXPECT_EQ(palette_file_find("nothing"), -1);

    for (int32_t n = 0; n < palette_file_count(); ++n) {
        SCOPED_TRACE(palette_file_name(n));
        Image* image = blank(8);
        // The size is set to 256 first so the check below shows that loading replaces it with the
        // file's count.
        image->palette_size = 256;
        tk_err err = load_palette_kind_file(n, image);
        if (std::string(palette_file_name(n)) == "empty.pal") {
            ASSERT_NE(err, nullptr);
            // The error names the file that could not be loaded.
            EXPECT_NE(std::string(err->text).find("empty.pal"), std::string::npos);
            continue;
        }
        ASSERT_EQ(err, nullptr);
        if (std::string(palette_file_name(n)) == "gaps.pal") {
            // Colours 0 and 1 take colour 2, colour 3 colour 2: every index stored is a file colour.
            EXPECT_EQ(image->palette_size, 5);
            for (int i : {0, 1, 2, 3}) EXPECT_EQ(image->palette[i], palette_word(10, 20, 30)) << i;
            EXPECT_EQ(image->palette[4], palette_word(40, 50, 60));
        } else {
            EXPECT_EQ(image->palette_size, 5);
            EXPECT_EQ(image->palette[4], palette_word(200, 0, 0));
        }
    }
}

}  // namespace
