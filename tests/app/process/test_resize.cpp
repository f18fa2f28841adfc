// Resizing: the bytes the four filters give (against a plain transcription of the contribution
// tables and passes in floating point, where the scales make that exact), the borders, every
// depth, masks, the scale factors and sizes that are refused before anything is made, and the
// edit that can be undone and leaves the frame as it was when it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/core/undo.h"
#include "app/image/palette.h"
#include "app/process/colour_maps.h"
#include "app/process/command.h"
#include "app/process/resample.h"
#include "app/process/resize.h"
#include "tests/app/process/process_fixture.h"
#include "toolkit/events/broadcast.h"

namespace {

using qx_test::make_image;
using qx_test::photo_colour;
using qx_test::pixel_values;

// --- the rules written out plainly ---------------------------------------------------------------

double kernel(int32_t filter, double x)
{
    const double t = std::fabs(x);
    auto sinc = [](double u) { return u == 0 ? 1.0 : std::sin(M_PI * u) / (M_PI * u); };
    switch (filter) {
    case FILTER_NEAREST: return (x > -0.5 && x <= 0.5) ? 1 : 0;
    case FILTER_LINEAR: return t < 1 ? 1 - t : 0;
    case FILTER_CUBIC: return t < 1 ? 0.5 * t * t * t - t * t + 2.0 / 3.0 : t < 2 ? (2 - t) * (2 - t) * (2 - t) / 6 : 0;
    default: return t < 3 ? sinc(t) * sinc(t / 3) : 0;
    }
}

struct Tap {
    int32_t index;
    int64_t weight;
};

// The contribution table as the rules give it, in doubles: exact when 65536 / scale is a power of
// two. Indexes are reflected until they are in range.
std::vector<std::vector<Tap>> reference_table(int32_t n, int32_t m, int32_t s, int32_t filter)
{
    const double support[] = {0.5, 1, 2, 3};
    const double f = 65536.0 / s;
    const bool shrinking = s < 65536;
    const double w = support[filter] * (shrinking ? f : 1);
    std::vector<std::vector<Tap>> table(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) {
        const double p = i * 65536.0 / s;
        std::vector<Tap>& taps = table[static_cast<size_t>(i)];
        std::vector<double> distance;
        for (int64_t j = static_cast<int64_t>(std::ceil(p - w)); j <= static_cast<int64_t>(std::floor(p + w)); ++j) {
            const double d = p - static_cast<double>(j);
            const double weight = shrinking ? kernel(filter, d / f) / f : kernel(filter, d);
            int64_t index = j;
            while (index < 0 || index >= n) index = index < 0 ? -index : 2 * n - 1 - index;
            if (n == 1) index = 0;
            taps.push_back({static_cast<int32_t>(index), static_cast<int64_t>(std::trunc(weight * 65536))});
            distance.push_back(std::fabs(d));
        }
        int64_t sum = 0;
        for (const Tap& tap : taps) sum += tap.weight;
        const int64_t deficit = 65536 - sum;
        if (deficit == 0) continue;
        if (sum == 0) {
            taps[static_cast<size_t>(std::min_element(distance.begin(), distance.end()) - distance.begin())].weight = 65536;
            continue;
        }
        int64_t running = 0;
        int64_t previous = 0;
        for (Tap& tap : taps) {
            running += tap.weight;
            const int64_t share = std::llround(static_cast<double>(deficit) * running / sum);
            tap.weight += share - previous;
            previous = share;
        }
    }
    return table;
}

uint8_t finish(int64_t sum)
{
    const int64_t value = sum / 65536;
    return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255));
}

// Channels of a picture: width * height * 3 bytes, red, green, blue.
struct Channels {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> bytes;
    uint8_t& at(int32_t x, int32_t y, int32_t c) { return bytes[(static_cast<size_t>(y) * width + x) * 3 + c]; }
};

Channels channels_of(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& colour)
{
    Channels out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < 3; ++c) out.at(x, y, c) = static_cast<uint8_t>(colour(x, y) >> (8 * c));
    return out;
}

// Both passes (rows first), each result stored by STORE (what the image's depth keeps of a colour).
Channels reference_resize(Channels in, int32_t width, int32_t height, int32_t sx, int32_t sy, int32_t filter,
                          const std::function<void(uint8_t*)>& store)
{
    if (sx != 65536) {
        auto table = reference_table(in.width, width, sx, filter);
        Channels out{width, in.height, std::vector<uint8_t>(static_cast<size_t>(width) * in.height * 3)};
        for (int32_t y = 0; y < in.height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                for (int32_t c = 0; c < 3; ++c) {
                    int64_t sum = 0;
                    for (const Tap& tap : table[static_cast<size_t>(x)]) sum += in.at(tap.index, y, c) * tap.weight;
                    out.at(x, y, c) = finish(sum);
                }
                store(&out.at(x, y, 0));
            }
        in = out;
    }
    if (sy != 65536) {
        auto table = reference_table(in.height, height, sy, filter);
        Channels out{in.width, height, std::vector<uint8_t>(static_cast<size_t>(in.width) * height * 3)};
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < in.width; ++x) {
                for (int32_t c = 0; c < 3; ++c) {
                    int64_t sum = 0;
                    for (const Tap& tap : table[static_cast<size_t>(y)]) sum += in.at(x, tap.index, c) * tap.weight;
                    out.at(x, y, c) = finish(sum);
                }
                store(&out.at(x, y, 0));
            }
        in = out;
    }
    return in;
}

void keep_all(uint8_t*) {}

// --- fixtures ---------------------------------------------------------------------------------------

class ResizeTest : public qx_test::CoreTest {
protected:
    void TearDown() override
    {
        for (Image*& image : images) image_destroy(&image);
        for (FrameState*& state : states) state_destroy(&state);
        resample_kernels_use_wide(true);
        process_clear();
        CoreTest::TearDown();
    }
    Image* keep(Image* image)
    {
        images.push_back(image);
        return image;
    }
    FrameState* keep(FrameState* state)
    {
        states.push_back(state);
        return state;
    }
    Image* resized(Image* image, int32_t sx, int32_t sy, int32_t filter)
    {
        Image* out = nullptr;
        tk_err err = resize_image(image, sx, sy, filter, &out);
        EXPECT_EQ(err, nullptr) << (err ? err->text : "");
        return out ? keep(out) : nullptr;
    }
    std::vector<Image*> images;
    std::vector<FrameState*> states;
};

// The channels of a 24-bit image.
Channels channels_of_image(Image* image)
{
    std::vector<uint32_t> values = pixel_values(image);
    return channels_of(image->width, image->height,
                       [&](int32_t x, int32_t y) { return values[static_cast<size_t>(y) * image->width + x]; });
}

std::vector<uint8_t> row_values(Image* image, int32_t y = 0)
{
    std::vector<uint32_t> all = pixel_values(image);
    std::vector<uint8_t> row;
    for (int32_t x = 0; x < image->width; ++x) row.push_back(static_cast<uint8_t>(all[static_cast<size_t>(y) * image->width + x]));
    return row;
}

const char* const filter_names[] = {"Nearest", "Linear", "Cubic", "Lanczos"};

// --- the bytes -----------------------------------------------------------------------------------------

// Every filter at scales where the rules in doubles are exact, both passes, 24 bits.
TEST_F(ResizeTest, EveryFilterAgreesWithThePlainRules)
{
    const int32_t scales[] = {131072, 32768, 262144, 16384, 65536};
    Image* source = keep(make_image(23, 17, 24, photo_colour));
    Channels in = channels_of_image(source);
    for (int32_t filter = FILTER_NEAREST; filter <= FILTER_LANCZOS; ++filter) {
        for (int32_t sx : scales) {
            for (int32_t sy : {131072, 32768}) {
                Image* out = resized(source, sx, sy, filter);
                ASSERT_NE(out, nullptr);
                Channels expected = reference_resize(in, out->width, out->height, sx, sy, filter, keep_all);
                EXPECT_EQ(channels_of_image(out).bytes, expected.bytes)
                    << filter_names[filter] << " " << sx << " x " << sy;
            }
        }
    }
}

// The cases the rules single out, on one row of an 8-bit grey ramp (values are levels).
TEST_F(ResizeTest, EdgeCasesPinTheBytes)
{
    auto ramp = [](int32_t x, int32_t) { return static_cast<uint32_t>(x * 40 + 10); };  // 10, 50, 90, ...
    Image* row = keep(make_image(6, 1, 8, ramp));
    palette_set_grey(row, 8);
    struct Case {
        const char* name;
        int32_t scale;
        int32_t filter;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"Nearest x2 replicates", 131072, FILTER_NEAREST, {10, 10, 50, 50, 90, 90, 130, 130, 170, 170, 210, 210}},
        // Pixel i of the half is the mean of 2i - 1 and 2i; left of pixel 0 is pixel 1.
        {"Nearest 50% averages 2i-1 and 2i", 32768, FILTER_NEAREST, {30, 70, 150}},
        // Between pixels the mean; right of the last pixel is the last pixel itself.
        {"Linear x2", 131072, FILTER_LINEAR, {10, 30, 50, 70, 90, 110, 130, 150, 170, 190, 210, 210}},
    };
    for (const Case& c : cases) {
        Image* out = resized(row, c.scale, 65536, c.filter);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(row_values(out), c.expected) << c.name;
    }
}

// A white pixel on black, enlarged: Cubic gives a soft spot with no ring, Lanczos rings and its
// overshoot is clamped.
TEST_F(ResizeTest, CubicHasNoRingLanczosIsClamped)
{
    auto dot = [](int32_t x, int32_t y) { return x == 3 && y == 3 ? 0xFFFFFFu : 0u; };
    Image* source = keep(make_image(7, 7, 24, dot));
    Image* cubic = resized(source, 4 * 65536, 4 * 65536, FILTER_CUBIC);
    Channels soft = channels_of_image(cubic);
    // Falls off from the centre along the middle row and never rises again.
    for (int32_t x = 12; x < 27; ++x) EXPECT_GE(soft.at(x, 12, 0), soft.at(x + 1, 12, 0)) << x;
    EXPECT_GT(soft.at(12, 12, 0), 0);
    EXPECT_EQ(soft.at(0, 0, 0), 0);

    // A step from black to white: Lanczos undershoots below 0 on the dark side and overshoots
    // beyond 255 on the light side; both are clamped.
    auto step = [](int32_t x, int32_t) { return x < 4 ? 0u : 0xFFFFFFu; };
    Image* edge = keep(make_image(8, 1, 24, step));
    Image* lanczos = resized(edge, 4 * 65536, 65536, FILTER_LANCZOS);
    auto table = reference_table(8, 32, 4 * 65536, FILTER_LANCZOS);
    int64_t lowest = INT64_MAX;
    int64_t highest = INT64_MIN;
    for (const auto& taps : table) {
        int64_t sum = 0;
        for (const Tap& tap : taps) sum += (tap.index < 4 ? 0 : 255) * tap.weight;
        lowest = std::min(lowest, sum / 65536);
        highest = std::max(highest, sum / 65536);
    }
    EXPECT_LT(lowest, 0) << "Lanczos rings";
    EXPECT_GT(highest, 255);
    Channels rung = channels_of_image(lanczos);
    EXPECT_EQ(*std::min_element(rung.bytes.begin(), rung.bytes.end()), 0);
    EXPECT_EQ(*std::max_element(rung.bytes.begin(), rung.bytes.end()), 255);
    Channels expected = reference_resize(channels_of_image(edge), 32, 1, 4 * 65536, 65536, FILTER_LANCZOS, keep_all);
    EXPECT_EQ(rung.bytes, expected.bytes);
}

// Filters wider than the picture: every tap reads a real pixel (the sanitizers watch).
TEST_F(ResizeTest, TinyPicturesWithLanczos)
{
    Image* two = keep(make_image(2, 2, 24, photo_colour));
    Image* one = keep(make_image(1, 1, 24, [](int32_t, int32_t) { return 0x804020u; }));
    Image* half = resized(two, 32768, 32768, FILTER_LANCZOS);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->width, 1);
    EXPECT_EQ(half->height, 1);
    Channels expected = reference_resize(channels_of_image(two), 1, 1, 32768, 32768, FILTER_LANCZOS, keep_all);
    EXPECT_EQ(channels_of_image(half).bytes, expected.bytes);
    // 1 x 1 at a half stays one pixel (half a pixel rounds up) of the same colour.
    Image* still = resized(one, 32768, 32768, FILTER_LANCZOS);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(pixel_values(still), std::vector<uint32_t>{0x804020u});
    for (int32_t filter = FILTER_NEAREST; filter <= FILTER_LANCZOS; ++filter) {
        Image* big = resized(one, 100 * 65536, 100 * 65536, filter);
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(big->width, 100);
        EXPECT_EQ(big->height, 100);
        std::vector<uint32_t> all = pixel_values(big);
        EXPECT_EQ(std::count(all.begin(), all.end(), 0x804020u), 10000) << filter_names[filter];
    }
}

// When every weight of an output truncates to 0 (a very strong shrink with Cubic) the nearest
// tap takes the whole weight.
TEST_F(ResizeTest, AllZeroWeightsGoToTheNearestTap)
{
    ResampleTable table;
    ASSERT_EQ(resample_table(200000, 3, 1, FILTER_CUBIC, &table), nullptr);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(table.count[static_cast<size_t>(i)], 1) << i;
        EXPECT_EQ(table.weights[static_cast<size_t>(table.start[static_cast<size_t>(i)])], 65536);
        EXPECT_EQ(table.sources[static_cast<size_t>(table.start[static_cast<size_t>(i)])], i * 65536);
    }
    // Reflection goes on until the index is inside the row.
    EXPECT_EQ(resample_reflect(-1, 5), 1);
    EXPECT_EQ(resample_reflect(5, 5), 4);
    EXPECT_EQ(resample_reflect(-7, 3), 2);
    EXPECT_EQ(resample_reflect(12, 3), 2);
    EXPECT_EQ(resample_reflect(-4, 1), 0);
    for (int64_t j = -40; j < 40; ++j) {
        int64_t once = j;
        while (once < 0 || once >= 4) once = once < 0 ? -once : 7 - once;
        EXPECT_EQ(resample_reflect(j, 4), once) << j;
    }
}

// Palette and 16-bit images are filtered as colours and stored back at their depth, after each
// pass; masks are levels of opacity.
TEST_F(ResizeTest, EveryDepthFilteredAsColours)
{
    const int32_t sx = 131072;
    const int32_t sy = 32768;
    // 16 bits: the channels widened by 8; each pass keeps the top five bits.
    Image* deep = keep(make_image(19, 14, 16, [](int32_t x, int32_t y) {
        const uint32_t c = photo_colour(x, y);
        return ((c & 0xFF) >> 3) | (((c >> 8 & 0xFF) >> 3) << 5) | (((c >> 16 & 0xFF) >> 3) << 10);
    }));
    Channels widened = channels_of(19, 14, [&](int32_t x, int32_t y) {
        const uint32_t c = photo_colour(x, y);
        return (c & 0xF8F8F8u);
    });
    Image* out = resized(deep, sx, sy, FILTER_LANCZOS);
    Channels expected = reference_resize(widened, out->width, out->height, sx, sy, FILTER_LANCZOS, [](uint8_t* c) {
        for (int k = 0; k < 3; ++k) c[k] &= 0xF8;
    });
    std::vector<uint32_t> got = pixel_values(out);
    for (size_t i = 0; i < got.size(); ++i) {
        const uint32_t p = got[i];
        const uint32_t as_colour = ((p & 31) << 3) | (((p >> 5) & 31) << 11) | (((p >> 10) & 31) << 19);
        const uint32_t want = expected.bytes[3 * i] | expected.bytes[3 * i + 1] << 8 | expected.bytes[3 * i + 2] << 16;
        ASSERT_EQ(as_colour, want) << i;
    }

    // 8 bits with a colour palette: through the inverse colour map of that palette.
    Image* indexed = keep(make_image(19, 14, 8, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 7 + y * 3) & 255); }));
    palette_set_default(indexed);
    const uint8_t* inverse = inverse_colour_map(indexed->palette, 256);
    std::vector<uint8_t> map(inverse, inverse + INVERSE_MAP_CELLS);
    auto entry = [&](uint32_t index) { return indexed->palette[index] >> 8; };
    Channels colours = channels_of(19, 14, [&](int32_t x, int32_t y) { return entry(static_cast<uint32_t>((x * 7 + y * 3) & 255)); });
    out = resized(indexed, sx, sy, FILTER_CUBIC);
    expected = reference_resize(colours, out->width, out->height, sx, sy, FILTER_CUBIC, [&](uint8_t* c) {
        const uint32_t colour = entry(map[inverse_map_cell(c[0], c[1], c[2])]);
        for (int k = 0; k < 3; ++k) c[k] = static_cast<uint8_t>(colour >> (8 * k));
    });
    got = pixel_values(out);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(entry(got[i]), expected.bytes[3 * i] | expected.bytes[3 * i + 1] << 8 | expected.bytes[3 * i + 2] << 16u)
            << i;

    // 4 bits with a grey palette: through the grey-level map at the red value.
    Image* grey = keep(make_image(19, 14, 4, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + 2 * y) & 15); }));
    palette_set_grey(grey, 4);
    uint8_t grey_map[256];
    ASSERT_EQ(grey_level_map(grey->palette, 16, grey_map), 16);
    Channels levels = channels_of(19, 14, [](int32_t x, int32_t y) { return ((x + 2 * y) & 15) * 0x111111u; });
    out = resized(grey, sx, sy, FILTER_LINEAR);
    expected = reference_resize(levels, out->width, out->height, sx, sy, FILTER_LINEAR,
                                [&](uint8_t* c) { c[0] = c[1] = c[2] = static_cast<uint8_t>(grey_map[c[0]] * 17); });
    got = pixel_values(out);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i] * 17, expected.bytes[3 * i]) << i;

    // 32 bits: the fourth byte stays 0; in CMYK it is the black ink, filtered too.
    Image* wide = keep(make_image(19, 14, 32, [](int32_t x, int32_t y) { return photo_colour(x, y) | 0x7F000000u; }));
    out = resized(wide, sx, 65536, FILTER_NEAREST);
    for (uint32_t p : pixel_values(out)) ASSERT_EQ(p >> 24, 0u);
    wide->colour_space = IMAGE_CMYK;
    out = resized(wide, sx, 65536, FILTER_NEAREST);
    EXPECT_EQ(out->colour_space, IMAGE_CMYK);
    for (uint32_t p : pixel_values(out)) ASSERT_EQ(p >> 24, 0x7Fu);
}

TEST_F(ResizeTest, MasksAreResampledWithTheImage)
{
    for (int32_t mask_depth : {1, 8}) {
        FrameState* state = nullptr;
        ASSERT_EQ(state_create_masked(12, 10, 24, mask_depth, &state), nullptr);
        keep(state);
        image_destroy(&state->image);
        state->image = make_image(12, 10, 24, photo_colour);
        image_destroy(&state->mask);
        // Opaque on the left half.
        state->mask = make_image(12, 10, mask_depth, [&](int32_t x, int32_t) { return x < 6 ? (mask_depth == 1 ? 1u : 255u) : 0u; });
        FrameState* result = nullptr;
        ASSERT_EQ(resize_frame(state, 2 * 65536, 32768, FILTER_LINEAR, &result), nullptr);
        keep(result);
        ASSERT_NE(result->mask, nullptr);
        EXPECT_EQ(result->mask->bits_per_pixel, mask_depth);
        EXPECT_EQ(result->mask->width, 24);
        EXPECT_EQ(result->mask->height, 5);
        Channels levels = channels_of(12, 10, [](int32_t x, int32_t) { return x < 6 ? 0xFFFFFFu : 0u; });
        Channels expected = reference_resize(levels, 24, 5, 2 * 65536, 32768, FILTER_LINEAR, [&](uint8_t* c) {
            if (mask_depth == 1) c[0] = c[0] >= 128 ? 255 : 0;
        });
        std::vector<uint32_t> got = pixel_values(result->mask);
        for (size_t i = 0; i < got.size(); ++i) {
            const uint32_t level = mask_depth == 1 ? got[i] * 255 : got[i];
            ASSERT_EQ(level, expected.bytes[3 * i]) << mask_depth << " " << i;
        }
        // The image itself as without a mask.
        Image* alone = resized(state->image, 2 * 65536, 32768, FILTER_LINEAR);
        EXPECT_EQ(pixel_values(result->image), pixel_values(alone));
    }
}

// The kernels for the processor's wide instructions give the plain loops' bytes at any scale.
TEST_F(ResizeTest, WideKernelsMatchThePlainLoops)
{
    if (!resample_kernels_wide()) GTEST_SKIP() << "the processor has no 256-bit integer instructions";
    Image* colour = keep(make_image(53, 41, 24, photo_colour));
    Image* grey = keep(make_image(53, 41, 8, [](int32_t x, int32_t y) { return photo_colour(x, y) & 0xFF; }));
    palette_set_grey(grey, 8);
    Image* wide = keep(make_image(53, 41, 32, photo_colour));
    for (Image* source : {colour, grey, wide}) {
        for (int32_t filter = FILTER_NEAREST; filter <= FILTER_LANCZOS; ++filter) {
            for (int32_t scale : {24249, 113377, 65536 * 3 + 1}) {
                resample_kernels_use_wide(true);
                Image* fast = resized(source, scale, 80000, filter);
                resample_kernels_use_wide(false);
                Image* plain = resized(source, scale, 80000, filter);
                ASSERT_EQ(pixel_values(fast), pixel_values(plain))
                    << source->bits_per_pixel << " bpp " << filter_names[filter] << " " << scale;
            }
        }
    }
}

// --- scales and sizes ---------------------------------------------------------------------------------

TEST_F(ResizeTest, ScalesFromTheSettings)
{
    struct Case {
        const char* name;
        ResizeSettings settings;
        int32_t sx, sy;
    };
    // by_resolution, percent, old w, new w, old h, new h, old x, old y, new x, new y, lock
    const Case cases[] = {
        {"size", {0, 0, 72000, 36000, 72000, 144000, 90, 90, 0, 0, 0}, 32768, 131072},
        {"percent", {0, 1, 0, 50, 0, 25, 0, 0, 0, 0, 0}, 32768, 16384},
        {"300 to 150 dpi", {1, 0, 0, 0, 0, 0, 300, 300, 150, 150, 0}, 32768, 32768},
        {"the width's scale when locked", {0, 1, 0, 50, 0, 400, 0, 0, 0, 0, 1}, 32768, 32768},
        {"the height's when the width is unset", {0, 1, 0, 0, 0, 200, 0, 0, 0, 0, 1}, 131072, 131072},
        {"an unset axis keeps its size", {0, 1, 0, 50, 0, 0, 0, 0, 0, 0, 0}, 32768, 65536},
        {"rounded to the nearest", {0, 0, 3, 1, 3, 2, 0, 0, 0, 0, 0}, 21845, 43691},
    };
    for (const Case& c : cases) {
        int32_t sx = 0;
        int32_t sy = 0;
        tk_err err = resize_scales(&c.settings, &sx, &sy);
        ASSERT_EQ(err, nullptr) << c.name << ": " << err->text;
        EXPECT_EQ(sx, c.sx) << c.name;
        EXPECT_EQ(sy, c.sy) << c.name;
    }
    const Case refused[] = {
        {"a negative percentage", {0, 1, 0, -50, 0, 50, 0, 0, 0, 0, 0}, 0, 0},
        {"a factor beyond 32 bits", {0, 1, 0, 2000000000, 0, 50, 0, 0, 0, 0, 0}, 0, 0},
        {"a factor that rounds to 0", {0, 0, 1000000000, 1, 72000, 72000, 0, 0, 0, 0, 0}, 0, 0},
        {"an old resolution of 0", {1, 0, 0, 0, 0, 0, 0, 300, 150, 150, 0}, 0, 0},
        {"a new resolution below 0", {1, 0, 0, 0, 0, 0, 300, 300, -150, 150, 0}, 0, 0},
        {"an old width of 0", {0, 0, 0, 100, 100, 100, 0, 0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : refused) {
        int32_t sx = -1;
        int32_t sy = -1;
        EXPECT_NE(resize_scales(&c.settings, &sx, &sy), nullptr) << c.name;
    }

    int32_t length = 0;
    EXPECT_NE(resize_length(10, 3000, &length), nullptr) << "less than one pixel";
    EXPECT_NE(resize_length(100000, 2000000000, &length), nullptr) << "more than 32 bits";
    ASSERT_EQ(resize_length(16000, 6554, &length), nullptr);
    EXPECT_EQ(length, 1600);

    char text[64];
    ResizeSettings settings{0, 0, 0, 640, 0, 480, 0, 0, 150, 75, 0};
    describe_resize(&settings, text, sizeof text);
    EXPECT_STREQ(text, "640 x 480 pix");
    settings.percent = 1;
    describe_resize(&settings, text, sizeof text);
    EXPECT_STREQ(text, "640 x 480 %");
    settings.by_resolution = 1;
    describe_resize(&settings, text, sizeof text);
    EXPECT_STREQ(text, "150 x 75 dpi");

    // 100 mm at 300 dpi (1181 pixels by 591) at half size, 24 bits.
    EXPECT_EQ(resize_memory_figure(283465, 141732, 300, 300, 32768, 32768, 24), int64_t{(591 * 24 + 31) / 8 * 295});
    EXPECT_EQ(resize_memory_figure(283465, 141732, 0, 300, 32768, 32768, 24), 0);
}

// --- the edit ------------------------------------------------------------------------------------------

class ResizeEditTest : public ResizeTest {
protected:
    void SetUp() override
    {
        ResizeTest::SetUp();
        ASSERT_EQ(doc_init(), nullptr);
        ASSERT_EQ(resize_init(), nullptr);
        ASSERT_EQ(doc_new(&doc), nullptr);
        ASSERT_EQ(doc_add_frame(doc, &index, 0), nullptr);
        ASSERT_EQ(state_create_masked(40, 30, 24, 1, &doc->frames[index].state), nullptr);
        FrameState* state = doc->frames[index].state;
        image_destroy(&state->image);
        state->image = make_image(40, 30, 24, photo_colour);
        state->image->x_res = state->image->y_res = 300;
        current_document = doc;
        current_view = qx_test::as_view(qx_test::add_fake_view(doc, index));
    }
    tk_err run(const char* step_text)
    {
        ProcessStep step;
        TK_TRY(process_parse(step_text, &step));
        return process_run(&step, doc, index, nullptr);
    }
    FrameState* state() { return doc->frames[index].state; }
    Document* doc = nullptr;
    int32_t index = -1;
};

TEST_F(ResizeEditTest, OneUndoableEditFromTheCommandLine)
{
    choices.undo_steps = 2;
    FrameState* original = state();
    std::vector<uint32_t> before = pixel_values(original->image);

    ASSERT_EQ(run("resize:percent=50,filter=lanczos"), nullptr);
    ASSERT_NE(state(), original);
    EXPECT_EQ(state()->image->width, 20);
    EXPECT_EQ(state()->image->height, 15);
    ASSERT_NE(state()->mask, nullptr);
    EXPECT_EQ(state()->mask->width, 20);
    EXPECT_EQ(state()->image->x_res, 300) << "by size the resolution stays";
    EXPECT_EQ(state()->previous, original);
    EXPECT_TRUE(doc->modified);
    EXPECT_TRUE(undo_step(doc, index, nullptr, false));
    EXPECT_EQ(state(), original);
    EXPECT_EQ(pixel_values(state()->image), before);

    // 300 to 150 dpi halves the pixels and keeps the physical size.
    ASSERT_EQ(run("resize:xres=150,filter=cubic"), nullptr);
    EXPECT_EQ(state()->image->width, 20);
    EXPECT_EQ(state()->image->height, 15);
    EXPECT_EQ(state()->image->x_res, 150);
    EXPECT_EQ(state()->image->y_res, 150);
    EXPECT_TRUE(undo_step(doc, index, nullptr, false));

    // One width: the height follows it; with aspect=0 it stays.
    ASSERT_EQ(run("resize:width=80"), nullptr);
    EXPECT_EQ(state()->image->height, 60);
    EXPECT_TRUE(undo_step(doc, index, nullptr, false));
    ASSERT_EQ(run("resize:width=80,aspect=0"), nullptr);
    EXPECT_EQ(state()->image->height, 30);
    EXPECT_TRUE(undo_step(doc, index, nullptr, false));

    // 100 % both ways: an undo step with the same pixels.
    ASSERT_EQ(run("resize:percent=100"), nullptr);
    EXPECT_NE(state(), original);
    EXPECT_EQ(pixel_values(state()->image), before);
}

TEST_F(ResizeEditTest, RefusedBeforeAnythingIsMade)
{
    choices.undo_steps = 2;
    FrameState* original = state();
    const int64_t in_use = mem_in_use();
    struct Case {
        const char* step_text;
        const char* says;
    };
    const Case cases[] = {
        {"resize:width=0", "Bad value"},
        {"resize:percent=-50", "Bad value"},
        {"resize:percent=1", "less than one pixel"},
        {"resize:width=2000000000,height=2000000000", "more than an image can hold"},
        {"resize:percent=50,xres=3", "one of"},
        {"resize", "needs a new size"},
    };
    for (const Case& c : cases) {
        tk_err err = run(c.step_text);
        ASSERT_NE(err, nullptr) << c.step_text;
        EXPECT_NE(std::string(err->text).find(c.says), std::string::npos) << c.step_text << ": " << err->text;
        EXPECT_EQ(state(), original) << c.step_text;
        EXPECT_EQ(original->next, nullptr) << c.step_text;
        EXPECT_EQ(mem_in_use(), in_use) << c.step_text;
    }
    // A resolution of 0 in the image is refused where it is divided by.
    original->image->x_res = 0;
    tk_err err = run("resize:xres=150");
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err->text).find("resolution"), std::string::npos) << err->text;
    EXPECT_EQ(state(), original);
}

// Running out of room in the second pass (the columns need the scrap file, which cannot be made):
// the error reaches the caller from whichever thread met it, and the frame is as it was, with undo
// steps and without.
TEST_F(ResizeEditTest, AFailureInTheSecondPassChangesNothing)
{
    for (int32_t steps : {2, 0}) {
        choices.undo_steps = steps;
        FrameState* original = state();
        std::vector<uint32_t> before = pixel_values(original->image);
        const std::string base = scrap_base;
        ASSERT_EQ(temp_set_scrap_path("/dev/null/scrap"), nullptr);
        temp_files_shutdown();
        ASSERT_EQ(temp_files_init(), nullptr);
        ASSERT_EQ(mem_set_limit(8 * 32768), nullptr);
        // The rows pass makes 40 x 30 into 80 x 30; the columns pass needs 80 x 6000 (1.4 MB).
        ResizeSettings settings{0, 1, 0, 200, 0, 20000, 0, 0, 0, 0, 0};
        tk_err err = resize_apply(doc, index, nullptr, &settings, FILTER_LINEAR);
        ASSERT_NE(err, nullptr) << steps;
        EXPECT_NE(std::string(err->text).find("/dev/null/scrap"), std::string::npos) << err->text;
        EXPECT_EQ(state(), original);
        EXPECT_EQ(original->next, nullptr);
        EXPECT_EQ(pixel_values(state()->image), before);
        ASSERT_EQ(mem_set_limit(134217728), nullptr);
        ASSERT_EQ(temp_set_scrap_path(base.c_str()), nullptr);
        temp_files_shutdown();
        ASSERT_EQ(temp_files_init(), nullptr);
    }
}

TEST_F(ResizeEditTest, RememberedSettingsPersist)
{
    const char* file = "Resize Resize 1\r\nResize ResizeBy 7\r\nResize Width -5\r\nResize XRes 0\r\n";
    cfg_read_text(file, std::strlen(file));
    ASSERT_EQ(tk_broadcast(APPMSG_CHOICES_LOADED, nullptr, 0), nullptr);
    const ResizeSettings* remembered = resize_remembered();
    EXPECT_EQ(remembered->by_resolution, 1);
    EXPECT_EQ(remembered->percent, 1);
    EXPECT_EQ(remembered->new_width, 100) << "a size of 0 or below is put right";
    std::string text;
    ASSERT_EQ(cfg_write_text("config", "now", &text), nullptr);
    EXPECT_NE(text.find("Resize Aspect 0"), std::string::npos) << text;
    EXPECT_NE(text.find("Resize Width 100"), std::string::npos) << text;
    *resize_remembered() = ResizeSettings{0, 0, 0, 10, 0, 10, 0, 0, 0, 0, 0};
}

}  // namespace
