// Colour operations: what must change nothing (neutral Balance, Add 0, Invert twice, the swaps
// undone by their inverses), the chooser's models at the corners of the cube, the grey weights,
// Grey Scale on palette and deep pictures, palette entries, and the commands as undoable edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/undo.h"
#include "app/image/palette.h"
#include "app/process/colour.h"
#include "app/process/colour_chooser.h"
#include "app/process/colour_models.h"
#include "app/process/colour_settings.h"
#include "app/process/command.h"
#include "app/process/decimal_field.h"
#include "app/process/palettes.h"
#include "tests/app/process/process_fixture.h"

namespace {

using qx_test::make_image;
using qx_test::photo_colour;
using qx_test::pixel_values;

// Colours over the whole cube, every fifth level of each channel and both ends.
std::vector<uint32_t> sample_colours()
{
    std::vector<uint32_t> colours;
    for (uint32_t r = 0; r < 256; r += 5)
        for (uint32_t g = 0; g < 256; g += 5)
            for (uint32_t b = 0; b < 256; b += 5) colours.push_back(r | g << 8 | b << 16);
    return colours;
}

uint32_t applied(int32_t code, uint32_t colour)
{
    ColourOp op{};
    op.code = code;
    return colour_op_apply(&op, colour);
}

class ColourTest : public qx_test::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        colour_settings_set_defaults();
    }
    void TearDown() override
    {
        process_clear();
        CoreTest::TearDown();
    }
    // A document whose one frame is IMAGE (with no mask); returns the frame's index.
    int32_t document_with(Image* image)
    {
        EXPECT_EQ(doc_new(&doc), nullptr);
        int32_t index = -1;
        EXPECT_EQ(doc_add_frame(doc, &index, 0), nullptr);
        EXPECT_EQ(state_create_masked(1, 1, 8, 0, &doc->frames[index].state), nullptr);
        image_destroy(&doc->frames[index].state->image);
        doc->frames[index].state->image = image;
        current_document = doc;
        choices.undo_steps = 4;
        EXPECT_EQ(doc_init(), nullptr);
        EXPECT_EQ(colour_init(), nullptr);
        return index;
    }
    Document* doc = nullptr;
};

// Neutral settings and operations that add nothing leave every colour as it was; Invert twice and
// each swap followed by its inverse give the colour back.
TEST_F(ColourTest, OperationsThatChangeNothing)
{
    ColourOp balance{};
    balance.code = COLOUR_BALANCE;
    const BalanceSettings neutral = {100, 100, 100, 100};
    EXPECT_TRUE(balance_is_neutral(&neutral));
    build_balance_tables(&neutral, &balance.balance);
    ColourOp add{}, tint{};
    add.code = tint.code = COLOUR_TABLES;
    build_fore_tables(FORE_ADD, 0, 0, 0, 255, &add.tables);
    build_fore_tables(FORE_TINT, 200, 10, 90, 0, &tint.tables);
    for (uint32_t colour : sample_colours()) {
        ASSERT_EQ(colour_op_apply(&add, colour), colour);
        ASSERT_EQ(colour_op_apply(&tint, colour), colour);
        ASSERT_EQ(applied(COLOUR_INVERT, applied(COLOUR_INVERT, colour)), colour);
        ASSERT_EQ(applied(COLOUR_INVERT, colour), colour ^ 0xFFFFFF);
        for (int32_t swop : {COLOUR_SWOP_RG, COLOUR_SWOP_GB, COLOUR_SWOP_BR})
            ASSERT_EQ(applied(swop, applied(swop, colour)), colour) << swop;
        const uint32_t once = applied(COLOUR_SWOP_RGB, colour);
        ASSERT_EQ(once, (colour >> 16 & 0xFF) | (colour & 0xFF) << 8 | (colour >> 8 & 0xFF) << 16);
        ASSERT_EQ(applied(COLOUR_SWOP_RGB, applied(COLOUR_SWOP_RGB, once)), colour);
    }
    // Neutral balance on a grey used to move green and blue down a step; now it is never applied.
    const int32_t index = document_with(make_image(9, 5, 24, [](int32_t x, int32_t) { return 0x010101u * (x * 30); }));
    FrameState* original = doc->frames[index].state;
    ASSERT_EQ(apply_balance(doc, index, nullptr, &neutral), nullptr);
    EXPECT_EQ(doc->frames[index].state, original);
    EXPECT_EQ(original->next, nullptr);
}

// A real balance moves colours the way it says: brighter is never darker, and saturation 0 makes
// grey.
TEST_F(ColourTest, BalanceMovesColours)
{
    ColourOp op{};
    op.code = COLOUR_BALANCE;
    BalanceSettings brighter = {100, 150, 100, 100};
    build_balance_tables(&brighter, &op.balance);
    ColourOp grey{};
    grey.code = COLOUR_BALANCE;
    BalanceSettings no_saturation = {100, 100, 100, 0};
    build_balance_tables(&no_saturation, &grey.balance);
    int32_t changed = 0;
    for (uint32_t colour : sample_colours()) {
        const uint32_t out = colour_op_apply(&op, colour);
        auto brightest = [](uint32_t c) { return std::max({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF}); };
        ASSERT_GE(brightest(out), brightest(colour)) << std::hex << colour;
        changed += out != colour;
        const uint32_t g = colour_op_apply(&grey, colour);
        ASSERT_EQ(g & 0xFF, g >> 8 & 0xFF) << std::hex << colour;
        ASSERT_EQ(g & 0xFF, g >> 16 & 0xFF) << std::hex << colour;
    }
    EXPECT_GT(changed, 1000);
}

// The chooser's models: the eight corners of the cube go through HSV and CMYK and back exactly,
// with the components each model gives them; every 8-bit level survives thousandths.
TEST_F(ColourTest, ModelsRoundTripTheCorners)
{
    for (int32_t v = 0; v < 256; ++v) ASSERT_EQ(channel_of_thousandths(thousandths_of_channel(v)), v);
    EXPECT_EQ(thousandths_of_channel(255), 1000);
    for (int32_t corner = 0; corner < 8; ++corner) {
        const int32_t rgb[3] = {corner & 1 ? 1000 : 0, corner & 2 ? 1000 : 0, corner & 4 ? 1000 : 0};
        int32_t hsv[3], cmyk[4], back[3];
        rgb_to_hsv(rgb, hsv);
        hsv_to_rgb(hsv, back);
        EXPECT_EQ(std::vector<int32_t>(back, back + 3), std::vector<int32_t>(rgb, rgb + 3)) << "HSV, corner " << corner;
        EXPECT_EQ(hsv[2], corner ? 1000 : 0);
        EXPECT_EQ(hsv[1], corner && corner != 7 ? 1000 : 0);
        rgb_to_cmyk(rgb, cmyk);
        cmyk_to_rgb(cmyk, back);
        EXPECT_EQ(std::vector<int32_t>(back, back + 3), std::vector<int32_t>(rgb, rgb + 3)) << "CMYK, corner " << corner;
        EXPECT_EQ(cmyk[3], corner ? 0 : 1000);
    }
    const int32_t red[3] = {1000, 0, 0}, green[3] = {0, 1000, 0}, blue[3] = {0, 0, 1000};
    int32_t hsv[3];
    rgb_to_hsv(red, hsv);
    EXPECT_EQ(hsv[0], 0);
    rgb_to_hsv(green, hsv);
    EXPECT_EQ(hsv[0], 333);
    rgb_to_hsv(blue, hsv);
    EXPECT_EQ(hsv[0], 666);
}

// Grey weights as the configuration gives them: negatives count as 0, and all-zero weights fall
// back to the standard ones, so grey is never a division by zero or outside 0..255.
TEST_F(ColourTest, GreyWeightsAreClamped)
{
    struct Case {
        int32_t red, green, blue;
        int64_t expected[3];
    };
    const Case cases[] = {
        {299, 587, 114, {299, 587, 114}},
        {-50, 100, 0, {0, 100, 0}},
        {0, 0, 0, {299, 587, 114}},
        {-1, -1, -1, {299, 587, 114}},
    };
    for (const Case& c : cases) {
        choices.red_weight = c.red;
        choices.green_weight = c.green;
        choices.blue_weight = c.blue;
        int64_t weights[3];
        grey_weights(weights);
        EXPECT_EQ(std::vector<int64_t>(weights, weights + 3), std::vector<int64_t>(c.expected, c.expected + 3))
            << c.red << " " << c.green << " " << c.blue;
    }
    // A picture made grey with negative weights is still grey levels of its own colours.
    choices.red_weight = -1000;
    choices.green_weight = 1;
    choices.blue_weight = 0;
    const int32_t index = document_with(make_image(16, 16, 24, photo_colour));
    ASSERT_EQ(grey_scale(doc, index, nullptr), nullptr);
    Image* grey = doc->frames[index].state->image;
    ASSERT_EQ(grey->bits_per_pixel, 8);
    const std::vector<uint32_t> levels = pixel_values(grey);
    for (size_t i = 0; i < levels.size(); ++i)
        ASSERT_EQ(levels[i], photo_colour(int32_t(i % 16), int32_t(i / 16)) >> 8 & 0xFF) << i;
}

// Grey Scale keeps a palette picture's depth and pixels and greys its palette; a deep picture
// becomes 8-bit grey levels (a white, grey and black that stay themselves); Undo gives the very
// pixels back.
TEST_F(ColourTest, GreyScale)
{
    Image* palette_image = make_image(13, 7, 4, [](int32_t x, int32_t y) { return uint32_t((x + y) % 16); });
    make_riscos_palette(palette_image);
    palette_image->palette_size = 16;
    const std::vector<uint32_t> indexes = pixel_values(palette_image);
    int32_t index = document_with(palette_image);
    ASSERT_EQ(grey_scale(doc, index, nullptr), nullptr);
    const Image* grey = doc->frames[index].state->image;
    EXPECT_EQ(grey->bits_per_pixel, 4);
    EXPECT_EQ(pixel_values(doc->frames[index].state->image), indexes);
    for (int32_t i = 0; i < 16; ++i) {
        const uint32_t word = grey->palette[i];
        EXPECT_EQ(palette_red(word), palette_green(word));
        EXPECT_EQ(palette_red(word), palette_blue(word));
    }
    EXPECT_TRUE(undo_step(doc, index, nullptr, false));
    EXPECT_EQ(doc->frames[index].state->image, palette_image);

    Image* deep = make_image(3, 1, 24, [](int32_t x, int32_t) { return std::vector<uint32_t>{0xFFFFFF, 0x808080, 0}[x]; });
    Document* first = doc;
    index = document_with(deep);
    ASSERT_NE(doc, first);
    const std::vector<uint32_t> before = pixel_values(deep);
    ASSERT_EQ(grey_scale(doc, index, nullptr), nullptr);
    EXPECT_EQ(doc->frames[index].state->image->bits_per_pixel, 8);
    EXPECT_EQ(pixel_values(doc->frames[index].state->image), (std::vector<uint32_t>{255, 128, 0}));
    EXPECT_TRUE(undo_step(doc, index, nullptr, false));
    EXPECT_EQ(pixel_values(doc->frames[index].state->image), before);
}

// Every colour command through qxconvert's path is one edit that Undo takes back; a palette
// picture keeps its palette and depth; a palette entry is an edit too.
TEST_F(ColourTest, CommandsAreUndoableEdits)
{
    const char* const steps[] = {
        "invert", "swoprgb", "swoprg", "swopgb", "swopbr", "greyscale", "balance:contrast=20,hue=-10",
        "nonlinear:type=gamma,gamma=2.2", "nonlinear:type=step,levels=4", "nonlinear:type=threshold,invert=1",
        "nonlinear:type=line,points=0:0 100:200 255:255", "tint:red=255,strength=128", "filter:green=100",
        "add:red=20,green=30,blue=40", "subtract:blue=77", "reversefilter:red=128,green=200,blue=250",
    };
    for (int32_t depth : {8, 24}) {
        Image* image = make_image(23, 11, depth, [depth](int32_t x, int32_t y) {
            return depth == 8 ? uint32_t((x * 11 + y * 7) % 256) : photo_colour(x, y);
        });
        if (depth == 8) make_riscos_palette(image);
        const int32_t index = document_with(image);
        FrameState* original = doc->frames[index].state;
        const std::vector<uint32_t> before = pixel_values(image);
        for (const char* text : steps) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(depth));
            ProcessStep step;
            ASSERT_EQ(process_parse(text, &step), nullptr);
            tk_err err = process_run(&step, doc, index, nullptr);
            ASSERT_EQ(err, nullptr) << err->text;
            FrameState* now = doc->frames[index].state;
            ASSERT_NE(now, original);
            const bool grey_palette = depth == 8 && std::string(text) == "greyscale";  // pixels kept, palette grey
            if (!grey_palette) {
                EXPECT_NE(pixel_values(now->image), before);
            }
            if (depth == 8) {
                EXPECT_EQ(now->image->bits_per_pixel, 8);
            }
            if (depth == 8 && std::string(text) != "greyscale") {
                EXPECT_EQ(std::vector<uint32_t>(now->image->palette, now->image->palette + 256),
                          std::vector<uint32_t>(image->palette, image->palette + 256));
            }
            EXPECT_TRUE(undo_step(doc, index, nullptr, false));
            ASSERT_EQ(doc->frames[index].state, original);
            EXPECT_EQ(pixel_values(original->image), before);
        }
        // Invert twice: the very pixels (the standard palette holds every inverse exactly only at
        // the deep depth).
        if (depth == 24) {
            ProcessStep step;
            ASSERT_EQ(process_parse("invert", &step), nullptr);
            ASSERT_EQ(process_run(&step, doc, index, nullptr), nullptr);
            ASSERT_EQ(process_run(&step, doc, index, nullptr), nullptr);
            EXPECT_EQ(pixel_values(doc->frames[index].state->image), before);
        }
    }
}

// A palette entry set through the command, in each model, and taken back by Undo; entries a
// picture has not got are refused with the frame unchanged.
TEST_F(ColourTest, PaletteEntries)
{
    Image* image = make_image(4, 4, 2, [](int32_t x, int32_t) { return uint32_t(x); });
    make_linear_grey_palette(image, 2);
    const int32_t index = document_with(image);
    FrameState* original = doc->frames[index].state;
    struct Case {
        const char* step;
        uint32_t red, green, blue;
    };
    const Case cases[] = {
        {"palette:entry=1,r=100,g=50,b=0", 255, 128, 0},
        {"palette:entry=2,h=0,s=100,v=100", 255, 0, 0},
        {"palette:entry=2,h=50,s=0,v=50", 128, 128, 128},
        {"palette:entry=3,c=0,m=100,y=100,k=0", 255, 0, 0},
        {"palette:entry=0,c=0,m=0,y=0,k=100", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        ProcessStep step;
        ASSERT_EQ(process_parse(c.step, &step), nullptr);
        ASSERT_EQ(process_run(&step, doc, index, nullptr), nullptr);
        const int32_t entry = c.step[14] - '0';
        const uint32_t word = doc->frames[index].state->image->palette[entry];
        EXPECT_EQ(palette_red(word), c.red);
        EXPECT_EQ(palette_green(word), c.green);
        EXPECT_EQ(palette_blue(word), c.blue);
        EXPECT_TRUE(undo_step(doc, index, nullptr, false));
        EXPECT_EQ(doc->frames[index].state, original);
        EXPECT_EQ(original->image->palette[entry], image->palette[entry]);
    }
    ProcessStep step;
    ASSERT_EQ(process_parse("palette:entry=4,r=10", &step), nullptr);
    FrameState* redo = original->next;
    EXPECT_NE(process_run(&step, doc, index, nullptr), nullptr);
    EXPECT_EQ(doc->frames[index].state, original);
    EXPECT_EQ(original->next, redo);
    EXPECT_NE(process_parse("palette:entry=1,r=10,h=5", &step), nullptr);
}

// Values no operation can take are refused before anything is loaded: a gamma of 0 or below above
// all (it would make infinities), in the command and in the dialog's field alike.
TEST_F(ColourTest, BadValuesAreRefused)
{
    ASSERT_EQ(colour_init(), nullptr);
    ProcessStep step;
    for (const char* bad : {"nonlinear:gamma=0", "nonlinear:gamma=-1", "nonlinear:levels=3", "nonlinear:levels=33",
                            "nonlinear:type=curvy", "nonlinear:type=gamma,points=0:0 255:255",
                            "nonlinear:type=line,points=0:0 128", "nonlinear:type=line,points=0:0 200:10 100:20 255:255",
                            "balance:hue=101", "balance:contrast=-101", "tint:red=256", "add:strength=-1",
                            "palette:entry=256", "palette:r=101", "invert:red=1"})
        EXPECT_NE(process_parse(bad, &step), nullptr) << bad;
    int32_t gamma = 150;
    for (const char* bad : {"0", "-1", "0.04", "", "1,5", "x"}) {
        EXPECT_NE(decimal_field_parse(bad, 100, 5, 500, &gamma), nullptr) << bad;
        EXPECT_EQ(gamma, 150);
    }
    EXPECT_EQ(decimal_field_parse(" 2.2 ", 100, 5, 500, &gamma), nullptr);
    EXPECT_EQ(gamma, 220);
}


// Moving curve points as the graph does: each type moves what it may and keeps in[] non-decreasing,
// and the tables stay sound with a segment of no width.
TEST_F(ColourTest, CurvePointsMoveAsTheirTypeAllows)
{
    struct Case {
        const char* name;
        int32_t type;
        int32_t point, in, out;
        int32_t expect_point;          // the point nearest to (in, out) before the move
        int32_t moved_in, moved_out;   // in[point] and out[point] after the move
    };
    // 8 levels: the Line and Step points sit at in = 0, 36, 72, 109, 145, 182, 218, 255.
    const Case cases[] = {
        {"line middle point", CURVE_LINE, 3, 100, 200, 4, 100, 200},
        {"line point held by its neighbours", CURVE_LINE, 3, 250, 10, 4, 145, 10},
        {"line first point keeps in 0", CURVE_LINE, 0, 30, 90, 2, 0, 90},
        {"line last point keeps in 255", CURVE_LINE, 7, 200, 0, 3, 255, 0},
        {"step moves out only", CURVE_STEP, 2, 90, 5, 1, 72, 5},
        {"threshold moves the shared level", CURVE_THRESHOLD, 1, 60, 0, 0, 60, 0},
        {"threshold ends stay", CURVE_THRESHOLD, 3, 100, 100, 1, 255, 255},
        {"gamma points stay", CURVE_GAMMA, 4, 10, 250, 4, 145, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurveSettings curve;
        curve_defaults(&curve);
        curve.type = c.type;
        curve_make_points(&curve);
        const CurveSettings before = curve;
        EXPECT_EQ(curve_nearest_point(&curve, c.in, c.out), c.expect_point);
        curve_set_point(&curve, c.point, c.in, c.out);
        EXPECT_EQ(curve.in[c.point], c.moved_in);
        EXPECT_EQ(curve.out[c.point], c.moved_out < 0 ? before.out[c.point] : c.moved_out);
        if (c.type == CURVE_THRESHOLD) {
            EXPECT_EQ(curve.in[1], curve.in[2]);
        }
        for (int32_t k = 0; k + 1 < curve.levels; ++k) EXPECT_LE(curve.in[k], curve.in[k + 1]) << k;
        ColourTables tables;
        curve_tables(&curve, &tables);
    }
    // A point pushed onto its neighbour makes a segment of no width: the table jumps there.
    CurveSettings curve;
    curve_defaults(&curve);
    curve_set_point(&curve, 3, 0, 255);
    EXPECT_EQ(curve.in[3], curve.in[2]);
    ColourTables tables;
    curve_tables(&curve, &tables);
    EXPECT_EQ(tables.red[72], 72);
    EXPECT_EQ(tables.red[73], 254);
}

// The chooser's disc: hue round from red on the right, saturation out to the rim and no further;
// the palette grid: cells by depth, centred, entries clamped to the palette.
TEST_F(ColourTest, ChooserDiscAndGridFollowThePointer)
{
    struct Point {
        int32_t x, y, hue, saturation;
    };
    // A 73 x 73 disc: centre 36.5, radius 36.
    for (const Point& p : {Point{36, 36, 0, 0}, Point{72, 36, 0, 1000}, Point{36, 0, 250, 1000},
                           Point{0, 36, 500, 1000}, Point{36, 72, 750, 1000}, Point{54, 36, 0, 500}}) {
        int32_t hue = -1, saturation = -1;
        chooser_disc_point(73, 73, p.x, p.y, &hue, &saturation);
        EXPECT_NEAR(hue, p.hue, 1) << p.x << "," << p.y;
        EXPECT_EQ(saturation, p.saturation) << p.x << "," << p.y;
    }
    int32_t hue = 0, saturation = 0;
    chooser_disc_point(73, 73, 500, 36, &hue, &saturation);
    EXPECT_EQ(saturation, 1000) << "held at the rim";

    struct Cell {
        int32_t bpp, palette_size, x, y, entry;
    };
    // A 164 x 100 grid: u = 10, v = 6.
    for (const Cell& c : {Cell{8, 256, 2, 2, 0}, Cell{8, 256, 15, 8, 17}, Cell{8, 256, 163, 99, -1},
                          Cell{8, 20, 159, 95, 19}, Cell{4, 16, 42, 26, 0}, Cell{4, 16, 41, 26, -1},
                          Cell{4, 16, 121, 73, 15}, Cell{1, 2, 82, 50, 1}, Cell{24, 0, 82, 50, -1}}) {
        Image* image = make_image(8, 8, c.bpp, [](int32_t, int32_t) { return 0u; });
        image->palette_size = c.palette_size;
        EXPECT_EQ(chooser_grid_entry(image, 164, 100, c.x, c.y), c.entry) << c.bpp << " " << c.x << "," << c.y;
        image_destroy(&image);
    }
}

}  // namespace
