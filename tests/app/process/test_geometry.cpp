// Geometric edits: turns and flips give back the exact pixels and mask at every depth, rotation
// through shears against the quarter turn, tiny and huge pictures, crop and extend with their
// placement, and each command as one undoable edit that a failure leaves untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <numbers>
#include <string>
#include <vector>

#include "app/core/undo.h"
#include "app/image/palette.h"
#include "app/process/colour_settings.h"
#include "app/process/command.h"
#include "app/process/geometry.h"
#include "app/process/palettes.h"
#include "tests/app/process/process_fixture.h"

namespace {

using qx_test::make_image;
using qx_test::photo_colour;
using qx_test::pixel_values;

const int32_t all_depths[] = {1, 2, 4, 8, 16, 24, 32};

// A pattern value that fits DEPTH bits.
uint32_t pattern(int32_t x, int32_t y, int32_t depth)
{
    const uint32_t colour = photo_colour(x, y);
    if (depth >= 24) return colour;
    return (colour ^ colour >> 9 ^ colour >> 17) & ((1u << depth) - 1);
}

// A state of WIDTH x HEIGHT at DEPTH with a mask of MASK_DEPTH bits (0: none), both patterned, at
// 90 by 180 dpi with its origin away from 0.
FrameState* make_state(int32_t width, int32_t height, int32_t depth, int32_t mask_depth)
{
    FrameState* state = nullptr;
    EXPECT_EQ(state_create_masked(width, height, depth, mask_depth, &state), nullptr);
    if (!state) return nullptr;
    image_destroy(&state->image);
    state->image = make_image(width, height, depth, [depth](int32_t x, int32_t y) { return pattern(x, y, depth); });
    if (depth <= 8) make_riscos_palette(state->image);
    if (depth <= 4) make_linear_grey_palette(state->image, depth);
    state->image->x_res = 90;
    state->image->y_res = 180;
    state->image->transform[4] = 7200;
    state->image->transform[5] = 14400;
    if (mask_depth) {
        image_destroy(&state->mask);
        state->mask = make_image(width, height, mask_depth,
                                 [mask_depth](int32_t x, int32_t y) { return pattern(y, x, mask_depth); });
        state->mask->x_res = 90;
        state->mask->y_res = 180;
    }
    return state;
}

struct Pixels {
    int32_t width, height;
    std::vector<uint32_t> image, mask;
    bool operator==(const Pixels&) const = default;
};

Pixels pixels_of(const FrameState* state)
{
    return {state->image->width, state->image->height, pixel_values(state->image),
            state->mask ? pixel_values(state->mask) : std::vector<uint32_t>{}};
}

uint32_t at(const Pixels& p, int32_t x, int32_t y) { return p.image[static_cast<size_t>(y) * p.width + x]; }

class GeometryTest : public qx_test::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        colour_settings_set_defaults();
        geometry_set_threads(2);
    }
    void TearDown() override
    {
        for (FrameState*& state : states) state_destroy(&state);
        process_clear();
        geometry_set_threads(2);
        CoreTest::TearDown();
    }
    FrameState*& keep(FrameState* state)
    {
        states.push_back(state);
        return states.back();
    }
    // A document of one frame holding a state made by make_state; returns the frame's index.
    int32_t document_with(FrameState* state)
    {
        EXPECT_EQ(doc_new(&doc), nullptr);
        int32_t index = -1;
        EXPECT_EQ(doc_add_frame(doc, &index, 0), nullptr);
        doc->frames[index].state = state;
        current_document = doc;
        choices.undo_steps = 4;
        EXPECT_EQ(doc_init(), nullptr);
        EXPECT_EQ(geometry_init(), nullptr);
        return index;
    }
    std::deque<FrameState*> states;
    Document* doc = nullptr;
    GeometryFill white = {255, 255, 255, 0};
};

// Four quarter turns either way, two flips of either kind and two half turns give back the very
// pixels and mask at every depth; one quarter turn moves pixels where its contract says and trades
// the resolutions; one flip reverses the rows.
TEST_F(GeometryTest, TurnsAndFlipsGiveBackThePixels)
{
    for (int32_t depth : all_depths) {
        for (int32_t mask_depth : {0, 1, 8}) {
            SCOPED_TRACE(std::to_string(depth) + " bits, mask " + std::to_string(mask_depth));
            FrameState*& state = keep(make_state(13, 7, depth, mask_depth));
            const Pixels before = pixels_of(state);

            ASSERT_EQ(rotate_left(&state), nullptr);
            Pixels turned = pixels_of(state);
            ASSERT_EQ(turned.width, 7);
            ASSERT_EQ(turned.height, 13);
            EXPECT_EQ(state->image->x_res, 180);
            EXPECT_EQ(state->image->y_res, 90);
            for (int32_t y = 0; y < 13; ++y)
                for (int32_t x = 0; x < 7; ++x) ASSERT_EQ(at(turned, x, y), at(before, 13 - 1 - y, x)) << x << "," << y;
            for (int i = 0; i < 3; ++i) ASSERT_EQ(rotate_left(&state), nullptr);
            EXPECT_EQ(pixels_of(state), before);

            ASSERT_EQ(rotate_right(&state), nullptr);
            turned = pixels_of(state);
            for (int32_t y = 0; y < 13; ++y)
                for (int32_t x = 0; x < 7; ++x) ASSERT_EQ(at(turned, x, y), at(before, y, 7 - 1 - x)) << x << "," << y;
            for (int i = 0; i < 3; ++i) ASSERT_EQ(rotate_right(&state), nullptr);
            EXPECT_EQ(pixels_of(state), before);

            ASSERT_EQ(flip_state_rows(state), nullptr);
            const Pixels flipped = pixels_of(state);
            for (int32_t x = 0; x < 13; ++x) ASSERT_EQ(at(flipped, x, 2), at(before, 12 - x, 2));
            ASSERT_EQ(flip_state_rows(state), nullptr);
            EXPECT_EQ(pixels_of(state), before);
            ASSERT_EQ(flip_state_columns(state), nullptr);
            EXPECT_EQ(at(pixels_of(state), 3, 0), at(before, 3, 6));
            ASSERT_EQ(flip_state_columns(state), nullptr);
            EXPECT_EQ(pixels_of(state), before);
            ASSERT_EQ(rotate_180(state), nullptr);
            EXPECT_EQ(at(pixels_of(state), 0, 0), at(before, 12, 6));
            ASSERT_EQ(rotate_180(state), nullptr);
            EXPECT_EQ(pixels_of(state), before);
        }
    }
}

// Rotating by 90 degrees through the three shears gives the quarter turn's pixels wherever the
// trims leave them (the edges may differ by the trimmed row or column).
TEST_F(GeometryTest, NinetyDegreesThroughShearsMatchesTheQuarterTurn)
{
    for (int32_t filter : {FILTER_NEAREST, FILTER_LINEAR}) {
        choices.filter = filter;
        FrameState*& sheared = keep(make_state(41, 29, 24, 0));
        FrameState*& turned = keep(make_state(41, 29, 24, 0));
        ASSERT_EQ(rotate_by_shears(&sheared, std::numbers::pi / 2, &white), nullptr);
        ASSERT_EQ(rotate_left(&turned), nullptr);
        const Pixels a = pixels_of(sheared);
        const Pixels b = pixels_of(turned);
        ASSERT_GE(a.width, b.width);
        ASSERT_GE(a.height, b.height);
        // Find where the quarter turn sits in the sheared picture: the offset that matches most.
        int32_t best = -1, best_x = 0, best_y = 0;
        for (int32_t dy = 0; dy <= a.height - b.height; ++dy)
            for (int32_t dx = 0; dx <= a.width - b.width; ++dx) {
                int32_t same = 0;
                for (int32_t y = 0; y < b.height; ++y)
                    for (int32_t x = 0; x < b.width; ++x) same += at(a, x + dx, y + dy) == at(b, x, y);
                if (same > best) best = same, best_x = dx, best_y = dy;
            }
        for (int32_t y = 1; y < b.height - 1; ++y)
            for (int32_t x = 1; x < b.width - 1; ++x)
                ASSERT_EQ(at(a, x + best_x, y + best_y), at(b, x, y)) << "filter " << filter << " at " << x << "," << y;
    }
}

// A rotation by 30 degrees of a single pixel and of one-pixel lines, both ways round, and of every
// depth with a mask: no fault under the sanitizers, and a picture that holds the turned one. (The
// shears of a long line make pictures of millions of pixels on the way: one such line is enough.)
TEST_F(GeometryTest, RotatesTinyAndThinPictures)
{
    for (int32_t filter : {FILTER_NEAREST, FILTER_CUBIC}) {
        choices.filter = filter;
        const int32_t long_side = filter == FILTER_NEAREST ? 10000 : 700;
        for (auto [width, height] : {std::pair{1, 1}, std::pair{1, long_side}, std::pair{700, 1}, std::pair{2, 3}}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            FrameState*& state = keep(make_state(width, height, 24, 1));
            ASSERT_EQ(rotate_by(&state, 30 << 16, &white), nullptr);
            const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
            EXPECT_NEAR(state->image->width, width * c + height * s, 3.0);
            EXPECT_NEAR(state->image->height, width * s + height * c, 3.0);
            EXPECT_EQ(state->mask->width, state->image->width);
        }
    }
    for (int32_t depth : all_depths) {
        FrameState*& state = keep(make_state(17, 11, depth, 8));
        ASSERT_EQ(rotate_by(&state, -(13 << 16) - (1 << 15), &white), nullptr) << depth;
        EXPECT_EQ(state->image->bits_per_pixel, depth);
        EXPECT_EQ(state->mask->bits_per_pixel, 8);
    }
}

// Shears are rows shifted independently: one thread and two give the same bytes, for blended and
// whole-pixel shears and along either axis.
TEST_F(GeometryTest, ShearsGiveTheSameBytesOnOneThreadOrTwo)
{
    for (int32_t filter : {FILTER_NEAREST, FILTER_LINEAR}) {
        choices.filter = filter;
        for (int32_t angle : {20, -35, 60}) {
            Pixels results[2];
            for (int32_t threads : {1, 2}) {
                geometry_set_threads(threads);
                FrameState*& state = keep(make_state(300, 200, 24, 8));
                ASSERT_EQ(shear_x(&state, angle << 16, &white), nullptr);
                ASSERT_EQ(shear_y(&state, angle << 16, &white), nullptr);
                results[threads - 1] = pixels_of(state);
            }
            EXPECT_EQ(results[0], results[1]) << "filter " << filter << ", angle " << angle;
            EXPECT_GT(results[0].width, 300);
            EXPECT_GT(results[0].height, 200);
        }
    }
}

// A shear whose width no image can hold (near 89 degrees on a tall picture) is refused before
// anything is made, and the state is the one given.
TEST_F(GeometryTest, RefusesAShearTooWideForAnImage)
{
    EXPECT_GT(shear_width(100, 40'000'000, std::tan(89 * std::numbers::pi / 180), 0), int64_t{1} << 31);
    FrameState*& tall = keep(nullptr);
    ASSERT_EQ(state_create_masked(1, 10'000'000, 32, 0, &tall), nullptr);  // rows read as 0 until written
    FrameState* before = tall;
    tk_err err = shear_x(&tall, 89 << 16, &white);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("too large"), std::string::npos) << err->text;
    EXPECT_EQ(tall, before);
    EXPECT_EQ(tall->image->width, 1);

    FrameState*& wide = keep(nullptr);
    ASSERT_EQ(state_create_masked(10'000'000, 1, 32, 0, &wide), nullptr);
    before = wide;
    EXPECT_NE(shear_y(&wide, -(89 << 16), &white), nullptr);
    EXPECT_EQ(wide, before);
    EXPECT_EQ(wide->image->width, 10'000'000);
}

// A crop keeps the rectangle's pixels and moves the placement by exactly the cut columns and rows
// in millipoints, rounded to the nearest; extending back to the old size keeps those pixels where
// they were, fills the rest, and brings the placement back within one pixel.
TEST_F(GeometryTest, CropThenExtendBack)
{
    for (int32_t depth : {1, 8, 24}) {
        SCOPED_TRACE(depth);
        FrameState*& state = keep(make_state(37, 23, depth, 1));
        state->image->x_res = state->mask->x_res = 110;
        const Pixels before = pixels_of(state);
        const int32_t origin_x = state->image->transform[4], origin_y = state->image->transform[5];

        ASSERT_EQ(crop_frame(&state, {7, 1, 30, 20}), nullptr);
        const Pixels cropped = pixels_of(state);
        ASSERT_EQ(cropped.width, 23);
        ASSERT_EQ(cropped.height, 19);
        for (int32_t y = 0; y < 19; ++y)
            for (int32_t x = 0; x < 23; ++x) ASSERT_EQ(at(cropped, x, y), at(before, x + 7, y + 1));
        // 7 columns at 110 dpi are 4581.8 millipoints; 1 row at 180 dpi is 400.
        EXPECT_EQ(std::abs(state->image->transform[4] - origin_x), 4582);
        EXPECT_EQ(std::abs(state->image->transform[5] - origin_y), 400);
        EXPECT_EQ(state->mask->width, 23);

        ASSERT_EQ(extend_frame(&state, {-7, -1, 30, 22}, &white), nullptr);
        const Pixels back = pixels_of(state);
        ASSERT_EQ(back.width, 37);
        ASSERT_EQ(back.height, 23);
        for (int32_t y = 0; y < 23; ++y)
            for (int32_t x = 0; x < 37; ++x) {
                const bool kept = x >= 7 && x < 30 && y >= 1 && y < 20;
                if (kept) {
                    ASSERT_EQ(at(back, x, y), at(before, x, y)) << x << "," << y;
                }
            }
        if (depth == 24) {
            EXPECT_EQ(at(back, 0, 0), 0xFFFFFFu);
        }
        EXPECT_EQ(back.mask[0], 0u);  // the mask tint: transparent
        EXPECT_LE(std::abs(state->image->transform[4] - origin_x), 72000 / 110);
        EXPECT_LE(std::abs(state->image->transform[5] - origin_y), 72000 / 180);
    }
}

// Rectangles that cover none of the picture are refused; one that overhangs is clipped.
TEST_F(GeometryTest, CropRectangles)
{
    const PixelRect refused[] = {{5, 5, 5, 9}, {37, 0, 40, 5}, {-9, 0, 0, 5}, {0, 23, 5, 30}, {10, -5, 12, 0}};
    for (const PixelRect& rect : refused) {
        FrameState*& state = keep(make_state(37, 23, 8, 0));
        FrameState* before = state;
        EXPECT_NE(crop_frame(&state, rect), nullptr) << rect.left << "," << rect.top << "," << rect.right;
        EXPECT_EQ(state, before);
        EXPECT_NE(extend_frame(&state, rect, &white), nullptr);
        EXPECT_EQ(state, before);
    }
    FrameState*& state = keep(make_state(37, 23, 8, 0));
    ASSERT_EQ(crop_frame(&state, {30, -4, 50, 3}), nullptr);
    EXPECT_EQ(state->image->width, 7);
    EXPECT_EQ(state->image->height, 3);
}

// Every command through qxconvert's path: one edit of the frame with one undo step that gives the
// very pixels back; bad values are refused by the parser and a failing step leaves the frame and
// its history as they were.
TEST_F(GeometryTest, CommandsAreUndoableEdits)
{
    struct Case {
        const char* step;
        int32_t width, height;  // of the result; 0: not checked
    };
    const Case cases[] = {
        {"fliphorizontal", 37, 23},
        {"flipvertical", 37, 23},
        {"rotate:angle=90", 23, 37},
        {"rotate:angle=-270", 23, 37},
        {"rotate:angle=180", 37, 23},
        {"rotate:angle=13.5", 0, 0},
        {"shear:angle=20", 0, 23},
        {"shear:angle=-30,axis=y", 37, 0},
        {"crop:x=2,y=3,width=10,height=5", 10, 5},
        {"crop:x=30,y=20", 7, 3},
        {"extend:x=-2,y=-3,width=50,height=40", 50, 40},
    };
    const int32_t index = document_with(make_state(37, 23, 24, 1));
    FrameState* original = doc->frames[index].state;
    const Pixels before = pixels_of(original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        ProcessStep step;
        ASSERT_EQ(process_parse(c.step, &step), nullptr);
        tk_err err = process_run(&step, doc, index, nullptr);
        ASSERT_EQ(err, nullptr) << err->text;
        FrameState* now = doc->frames[index].state;
        ASSERT_NE(now, original);
        EXPECT_EQ(now->previous, original);
        if (c.width) {
            EXPECT_EQ(now->image->width, c.width);
        }
        if (c.height) {
            EXPECT_EQ(now->image->height, c.height);
        }
        ASSERT_NE(now->mask, nullptr);
        EXPECT_EQ(now->mask->width, now->image->width);
        EXPECT_NE(pixels_of(now), before);
        EXPECT_TRUE(undo_step(doc, index, nullptr, false));
        ASSERT_EQ(doc->frames[index].state, original);
        EXPECT_EQ(pixels_of(original), before);
    }

    // Crop outside the picture: an error, and the frame and its history as they were.
    ProcessStep step;
    ASSERT_EQ(process_parse("crop:x=100,y=0,width=5,height=5", &step), nullptr);
    FrameState* redo = original->next;
    EXPECT_NE(process_run(&step, doc, index, nullptr), nullptr);
    EXPECT_EQ(doc->frames[index].state, original);
    EXPECT_EQ(original->next, redo);
    EXPECT_EQ(pixels_of(original), before);

    for (const char* bad : {"rotate:angle=x", "rotate:angle=40000", "shear:angle=90", "shear:angle=12.5",
                            "shear:axis=z", "crop:width=0", "crop:x=1,x=2", "extend:height=-4", "flipvertical:angle=1"})
        EXPECT_NE(process_parse(bad, &step), nullptr) << bad;
}

}  // namespace
