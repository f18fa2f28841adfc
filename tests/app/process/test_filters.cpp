// The Filter menu's spatial operations against sums and sorts worked out here pixel by pixel: the
// 3 x 3 filters and user kernels over whole pictures and selections, palette and 16-bit pictures,
// Filters.txt with broken filters, noise on one and two threads, the histogram's counts, Expand
// and Equalise on tiny areas, and the commands as undoable edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/core/undo.h"
#include "app/process/colour_settings.h"
#include "app/process/command.h"
#include "app/process/filters.h"
#include "app/views/view.h"
#include "tests/app/process/process_fixture.h"

namespace {

using qx_test::make_image;
using qx_test::photo_colour;
using qx_test::pixel_values;

uint32_t channel(uint32_t colour, int32_t c) { return (colour >> (8 * c)) & 0xFF; }

class FiltersTest : public qx_test::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        colour_settings_set_defaults();
        user_filters_clear();
        noise_set_threads(2);
    }
    void TearDown() override
    {
        process_clear();
        user_filters_clear();
        CoreTest::TearDown();
    }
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
        EXPECT_EQ(filters_init(), nullptr);
        return index;
    }
    Image* image() { return doc->frames[0].state->image; }
    // A view whose selection is the pixels AREA (90 dpi: 800 millipoints a pixel), or none.
    View* view_selecting(const PixelRect* area)
    {
        view = View{};
        view.document = doc;
        if (area) {
            view.selection_set = 1;
            view.selection[0] = area->left * 800;
            view.selection[1] = area->top * 800;
            view.selection[2] = (area->right - area->left) * 800;
            view.selection[3] = (area->bottom - area->top) * 800;
        }
        return &view;
    }
    Document* doc = nullptr;
    View view{};
};

// --- 3 x 3 filters ----------------------------------------------------------------------------------

// The filter worked out directly: rows held in the area, columns in the picture.
uint32_t rank_reference(const std::vector<uint32_t>& pixels, int32_t width, const PixelRect& area, int32_t kind,
                        int32_t x, int32_t y)
{
    uint32_t result = 0;
    for (int32_t c = 0; c < 3; ++c) {
        std::array<uint32_t, 9> window{};
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t yy = std::clamp(y + dy, area.top, area.bottom - 1);
                const int32_t xx = std::clamp(x + dx, 0, width - 1);
                window[size_t((dy + 1) * 3 + dx + 1)] = channel(pixels[size_t(yy * width + xx)], c);
            }
        uint32_t v = 0;
        if (kind == RANK_AVERAGE) {
            for (uint32_t w : window) v += w;
            v = (v - window[1]) >> 3;
        } else {
            std::sort(window.begin(), window.end());
            v = kind == RANK_MAXIMUM ? window[8] : kind == RANK_MINIMUM ? window[0] : window[4];
        }
        result |= v << (8 * c);
    }
    return result;
}

// Every filter over the whole picture, a 2 x 2 selection, and selections at the picture's edges
// (columns beside the area are read, rows beside it are not); the picture is wider than one SIMD
// span and not a multiple of it, and noisy enough that every comparison matters.
TEST_F(FiltersTest, RankFiltersMatchTheWindowWorkedOutDirectly)
{
    std::mt19937 random(7);
    std::vector<uint32_t> noise(41 * 19);
    for (uint32_t& v : noise) v = random() & 0xFFFFFF;
    const int32_t index = document_with(make_image(41, 19, 24, [&](int32_t x, int32_t y) { return noise[size_t(y * 41 + x)]; }));
    const PixelRect areas[] = {{0, 0, 41, 19}, {10, 7, 12, 9}, {0, 0, 1, 19}, {30, 15, 41, 19}, {5, 3, 23, 4}};
    for (const PixelRect& area : areas) {
        for (int32_t kind = RANK_MAXIMUM; kind <= RANK_AVERAGE; ++kind) {
            const std::vector<uint32_t> before = pixel_values(image());
            ASSERT_EQ(rank_filter(doc, index, view_selecting(&area), kind), nullptr);
            const std::vector<uint32_t> after = pixel_values(image());
            for (int32_t y = 0; y < 19; ++y)
                for (int32_t x = 0; x < 41; ++x) {
                    const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                    const uint32_t expected = inside ? rank_reference(before, 41, area, kind, x, y) : before[size_t(y * 41 + x)];
                    ASSERT_EQ(after[size_t(y * 41 + x)], expected)
                        << "kind " << kind << " area " << area.left << "," << area.top << " at " << x << "," << y;
                }
            ASSERT_TRUE(undo_step(doc, index, nullptr, false));
            ASSERT_EQ(pixel_values(image()), before);
        }
    }
}

// The median takes out a lone hot pixel; maximum then minimum closes one-pixel holes of a 1-bit
// picture (through its palette) and leaves the rest of it as it was.
TEST_F(FiltersTest, MedianRemovesSpecksAndMaxThenMinClosesHoles)
{
    int32_t index = document_with(make_image(9, 9, 24, [](int32_t x, int32_t y) { return x == 4 && y == 4 ? 0xFFFFFFu : 0x202020u; }));
    ASSERT_EQ(rank_filter(doc, index, nullptr, RANK_MEDIAN), nullptr);
    for (uint32_t v : pixel_values(image())) ASSERT_EQ(v, 0x202020u);
    doc_destroy(&doc);

    auto holes = [](int32_t x, int32_t y) { return uint32_t((x == 5 && y == 5) || (x == 12 && y == 3) ? 0 : 1); };
    Image* binary = make_image(20, 10, 1, holes);
    binary->palette[0] = 0x00000000, binary->palette[1] = 0xFFFFFF00, binary->palette_size = 2;
    index = document_with(binary);
    ASSERT_EQ(rank_filter(doc, index, nullptr, RANK_MAXIMUM), nullptr);
    ASSERT_EQ(rank_filter(doc, index, nullptr, RANK_MINIMUM), nullptr);
    for (uint32_t v : pixel_values(image())) ASSERT_EQ(v, 1u);
}

// The mean of eight of a flat area is its own value at 16 bits and through a grey palette.
TEST_F(FiltersTest, AverageOfAFlatAreaKeepsItsValue)
{
    int32_t index = document_with(make_image(7, 5, 16, [](int32_t, int32_t) { return 9u | 17u << 5 | 30u << 10; }));
    ASSERT_EQ(rank_filter(doc, index, nullptr, RANK_AVERAGE), nullptr);
    for (uint32_t v : pixel_values(image())) ASSERT_EQ(v, 9u | 17u << 5 | 30u << 10);
    doc_destroy(&doc);

    Image* grey = make_image(7, 5, 8, [](int32_t, int32_t) { return 77u; });
    for (uint32_t i = 0; i < 256; ++i) grey->palette[i] = i * 0x01010100u;
    grey->palette_size = 256;
    index = document_with(grey);
    ASSERT_EQ(rank_filter(doc, index, nullptr, RANK_AVERAGE), nullptr);
    for (uint32_t v : pixel_values(image())) ASSERT_EQ(v, 77u);
}

// --- user filters ----------------------------------------------------------------------------------

UserFilter filter_of(std::initializer_list<int32_t> kernel, int32_t scale, int32_t shift)
{
    UserFilter filter{};
    std::strcpy(filter.name, "Test");
    std::copy(kernel.begin(), kernel.end(), filter.kernel);
    filter.scale = scale;
    filter.shift = shift;
    return filter;
}

UserFilter single(int32_t row, int32_t column, int32_t weight, int32_t scale, int32_t shift)
{
    UserFilter filter = filter_of({}, scale, shift);
    filter.kernel[5 * row + column] = weight;
    return filter;
}

// The kernel worked out directly, as written: kernel row r weighs the row r - 2 below, kernel
// column c the column 2 - c to the right; rows held in the area, columns left of it taken at its
// left edge, columns past the picture at its last column.
uint32_t user_reference(const std::vector<uint32_t>& pixels, int32_t width, const PixelRect& area, const UserFilter& f,
                        int32_t x, int32_t y)
{
    uint32_t result = 0;
    for (int32_t c = 0; c < 3; ++c) {
        int64_t acc = 0;
        for (int32_t r = 0; r < 5; ++r)
            for (int32_t k = 0; k < 5; ++k) {
                const int32_t yy = std::clamp(y + r - 2, area.top, area.bottom - 1);
                const int32_t xx = std::clamp(x + 2 - k, area.left, width - 1);
                acc += int64_t{f.kernel[5 * r + k]} * channel(pixels[size_t(yy * width + xx)], c);
            }
        const int64_t q = (acc + int64_t{f.shift} * f.scale) / f.scale;
        result |= uint32_t(std::clamp<int64_t>(q, 0, 255)) << (8 * c);
    }
    return result;
}

// Kernels of every kind (one entry, a box summed across and down, signed edges, weights that need
// 64 bits, a negative scale) over the whole picture and selections.
TEST_F(FiltersTest, UserKernelsMatchTheSumWorkedOutDirectly)
{
    const int32_t big = 1 << 28;
    const UserFilter kernels[] = {
        single(2, 2, 1, 1, 0),
        single(2, 0, 1, 1, 0),
        single(0, 2, 1, 1, 0),
        single(2, 2, 1, 2, 10),
        filter_of({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 25, 0),
        filter_of({0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 0, 2, 4, 2, 0, 0, 1, 2, 1, 0}, 16, 0),
        filter_of({0, 0, 0, 0, 0, 0, -1, -2, -1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 0}, 1, 128),
        filter_of({0, 0, 0, 0, 0, 0, -2, -1, 0, 0, 0, -1, 1, 1, 0, 0, 0, 1, 3, 0}, 1, 0),
        filter_of({big, 0, 0, 0, big, 0, 0, 0, 0, 0, 0, 0, big, 0, 0, 0, 0, 0, 0, 0, big, 0, 0, 0, big}, 5 * big, 0),
        filter_of({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -3, 1, 0}, -2, -7),
    };
    std::mt19937 random(11);
    std::vector<uint32_t> noise(37 * 13);
    for (uint32_t& v : noise) v = random() & 0xFFFFFF;
    const int32_t index = document_with(make_image(37, 13, 24, [&](int32_t x, int32_t y) { return noise[size_t(y * 37 + x)]; }));
    // The last: one column at the right edge, where every column a kernel reads may lie past it.
    const PixelRect areas[] = {{0, 0, 37, 13}, {3, 2, 5, 4}, {30, 6, 37, 13}, {36, 4, 37, 9}};
    for (const UserFilter& filter : kernels) {
        for (const PixelRect& area : areas) {
            const std::vector<uint32_t> before = pixel_values(image());
            ASSERT_EQ(apply_user_filter(doc, index, view_selecting(&area), &filter), nullptr);
            const std::vector<uint32_t> after = pixel_values(image());
            for (int32_t y = 0; y < 13; ++y)
                for (int32_t x = 0; x < 37; ++x) {
                    const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                    const uint32_t expected = inside ? user_reference(before, 37, area, filter, x, y) : before[size_t(y * 37 + x)];
                    ASSERT_EQ(after[size_t(y * 37 + x)], expected)
                        << "kernel " << (&filter - kernels) << " area " << area.left << "," << area.top << " at " << x << "," << y;
                }
            ASSERT_TRUE(undo_step(doc, index, nullptr, false));
        }
    }
}

// A kernel of zeros blacks out the selection only; a scale of 0 is refused and changes nothing.
TEST_F(FiltersTest, ZeroKernelAndZeroScale)
{
    const int32_t index = document_with(make_image(12, 8, 24, photo_colour));
    const std::vector<uint32_t> before = pixel_values(image());
    const PixelRect area = {2, 3, 4, 5};
    const UserFilter zero = filter_of({}, 1, 40);
    ASSERT_EQ(apply_user_filter(doc, index, view_selecting(&area), &zero), nullptr);
    const std::vector<uint32_t> after = pixel_values(image());
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 4 && y >= 3 && y < 5;
            ASSERT_EQ(after[size_t(y * 12 + x)], inside ? 0u : before[size_t(y * 12 + x)]) << x << "," << y;
        }
    FrameState* kept = doc->frames[index].state;
    const UserFilter no_scale = single(2, 2, 1, 0, 0);
    EXPECT_NE(apply_user_filter(doc, index, nullptr, &no_scale), nullptr);
    EXPECT_EQ(doc->frames[index].state, kept);
}

// Filters.txt: good filters load; one with a scale of 0, one with a line that is not numbers and
// one cut short are left out, each named with its line; the list written out reads back the same.
TEST_F(FiltersTest, FiltersFileKeepsTheGoodFiltersAndNamesTheBrokenOnes)
{
    const std::string text =
        "// comment\n\nSoft\n0,0,0,0,0\n0,1,1,1,0\n0,1,8,1,0\n0,1,1,1\n\n0,16\n"
        "//\nNoScale\n0,0,0,0,0\n0,0,0,0,0\n0,0,1,0,0\n0,0,0,0,0\n0,0,0,0,0\n0,0\n"
        "Broken\n0,0,0,0,0\n0,zero,0,0,0\n0,0,1,0,0\n0,0,0,0,0\n0,0,0,0,0\n0,1\n"
        "A very long filter name indeed\r\n1,2,3,4,5\r\n-1,-2,-3,-4,-5\r\n0,0,0,0,0\r\n0,0,0,0,0\r\n0,0,0,0,0\r\n3,-2\r\n"
        "Short\n1,1,1\n";
    std::string problems;
    ASSERT_EQ(user_filters_read_text(text.data(), text.size(), &problems), nullptr);
    ASSERT_EQ(user_filter_count(), 2);
    const UserFilter* soft = user_filter_find("soft");
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->kernel[12], 8);
    EXPECT_EQ(soft->kernel[19], 0);  // a short row leaves the rest 0
    EXPECT_EQ(soft->kernel[20], 0);  // an empty row is all 0
    EXPECT_EQ(soft->scale, 16);
    const UserFilter* named = user_filter_at(1);
    EXPECT_STREQ(named->name, "A very long fil");
    EXPECT_EQ(named->shift, 3);
    EXPECT_EQ(named->scale, -2);
    EXPECT_EQ(named->kernel[9], -5);
    EXPECT_NE(problems.find("line 17"), std::string::npos) << problems;  // NoScale's shift and scale
    EXPECT_NE(problems.find("line 20"), std::string::npos) << problems;  // Broken's second row
    EXPECT_NE(problems.find("Short"), std::string::npos) << problems;
    EXPECT_EQ(std::count(problems.begin(), problems.end(), '\n'), 2);

    const std::string written = user_filters_text();
    std::string again;
    ASSERT_EQ(user_filters_read_text(written.data(), written.size(), &again), nullptr);
    EXPECT_EQ(again, "");
    ASSERT_EQ(user_filter_count(), 2);
    EXPECT_EQ(user_filters_text(), written);
    EXPECT_NE(written.find("//\n//\nA very long fil\n1,2,3,4,5\n-1,-2,-3,-4,-5\n0,0,0,0,0\n0,0,0,0,0\n0,0,0,0,0\n3,-2\n"),
              std::string::npos);
}

// --- noise ------------------------------------------------------------------------------------------

TEST_F(FiltersTest, NoiseIsTheSameOnOneAndTwoThreadsAndStaysInItsRange)
{
    auto grey = [](int32_t, int32_t) { return 0x808080u; };
    int32_t index = document_with(make_image(53, 31, 24, grey));
    const PixelRect area = {3, 2, 50, 29};
    const NoiseSettings coloured = {40, 0};
    std::vector<uint32_t> results[2];
    uint32_t states[2];
    for (int32_t threads = 1; threads <= 2; ++threads) {
        noise_set_threads(threads);
        noise_set_state(1);
        ASSERT_EQ(apply_noise(doc, index, view_selecting(&area), &coloured), nullptr);
        results[threads - 1] = pixel_values(image());
        states[threads - 1] = noise_state();
        ASSERT_TRUE(undo_step(doc, index, nullptr, false));
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(states[0], states[1]);
    // Three draws a pixel: the generator has moved on by exactly that many steps.
    uint32_t stepped = 1;
    for (int32_t i = 0; i < 47 * 27 * 3; ++i) stepped = stepped * 214013 + 2531011;
    EXPECT_EQ(states[0], stepped);
    bool coloured_pixel = false;
    for (int32_t y = 0; y < 31; ++y)
        for (int32_t x = 0; x < 53; ++x) {
            const uint32_t v = results[0][size_t(y * 53 + x)];
            const bool inside = x >= 3 && x < 50 && y >= 2 && y < 29;
            if (!inside) {
                ASSERT_EQ(v, 0x808080u);
                continue;
            }
            for (int32_t c = 0; c < 3; ++c) {
                ASSERT_GE(int32_t(channel(v, c)), 128 - 40);
                ASSERT_LE(int32_t(channel(v, c)), 128 + 39);
            }
            coloured_pixel = coloured_pixel || channel(v, 0) != channel(v, 1);
        }
    EXPECT_TRUE(coloured_pixel);

    // White noise keeps grey pictures grey; an amount of 0 makes no edit at all.
    const NoiseSettings white = {100, 1};
    ASSERT_EQ(apply_noise(doc, index, nullptr, &white), nullptr);
    for (uint32_t v : pixel_values(image())) ASSERT_TRUE(channel(v, 0) == channel(v, 1) && channel(v, 1) == channel(v, 2));
    FrameState* kept = doc->frames[index].state;
    const NoiseSettings none = {0, 0};
    ASSERT_EQ(apply_noise(doc, index, nullptr, &none), nullptr);
    EXPECT_EQ(doc->frames[index].state, kept);
}

TEST_F(FiltersTest, GeneratorJumpsAheadAsFarAsSteppingWould)
{
    for (uint64_t steps : {0ull, 1ull, 2ull, 3ull, 1000ull, 65537ull}) {
        uint32_t s = 12345;
        for (uint64_t i = 0; i < steps; ++i) s = s * 214013 + 2531011;
        EXPECT_EQ(noise_jump(12345, steps), s) << steps;
    }
}

// --- histogram --------------------------------------------------------------------------------------

// Counts of a 24-bit picture at 256 and 16 bins and of a 16-bit one at 256 (its top field in the
// last bin, not past it) against counts made here; the saved text's form.
TEST_F(FiltersTest, HistogramCountsMatchCountsMadeDirectly)
{
    Image* picture = make_image(33, 17, 24, photo_colour);
    auto* counts = new HistogramCounts;
    for (int32_t bins : {256, 16, 2}) {
        ASSERT_EQ(histogram_compute(picture, PixelRect{0, 0, 33, 17}, bins, counts), nullptr);
        int64_t expected[3][256] = {};
        for (int32_t y = 0; y < 17; ++y)
            for (int32_t x = 0; x < 33; ++x)
                for (int32_t c = 0; c < 3; ++c) ++expected[c][channel(photo_colour(x, y), c) * bins / 256];
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t i = 0; i < bins; ++i) ASSERT_EQ(counts->count[c][i], expected[c][i]) << bins << " " << c << " " << i;
        for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(counts->maximum[c], *std::max_element(expected[c], expected[c] + bins));
    }
    image_destroy(&picture);

    Image* deep = make_image(4, 1, 16, [](int32_t x, int32_t) { return uint32_t(x == 3 ? 31 | 31 << 5 | 31 << 10 : x); });
    ASSERT_EQ(histogram_compute(deep, PixelRect{0, 0, 4, 1}, 256, counts), nullptr);
    EXPECT_EQ(counts->count[0][255], 1);
    EXPECT_EQ(counts->count[1][255], 1);
    EXPECT_EQ(counts->count[1][0], 3);
    EXPECT_EQ(counts->count[0][2 * 8 * 256 / 248], 1);
    image_destroy(&deep);

    Image* blue = make_image(1, 1, 24, [](int32_t, int32_t) { return 0xFF0000u; });
    ASSERT_EQ(histogram_compute(blue, PixelRect{0, 0, 1, 1}, 3, counts), nullptr);
    EXPECT_EQ(histogram_text(counts, '\r'), "1,0,0\r1,0,0\r0,0,1\r");
    image_destroy(&blue);
    delete counts;
}

TEST_F(FiltersTest, ExpandTables)
{
    ColourTables tables;
    expand_tables(0, 255, 7, &tables);
    for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(tables.red[i], i);
    expand_tables(100, 100, 2, &tables);
    for (int32_t i = 0; i < 256; ++i) {
        ASSERT_EQ(tables.green[i], i <= 100 ? 0 : 255);
        ASSERT_EQ(tables.red[i], i);
    }
    expand_tables(200, 50, 1, &tables);
    EXPECT_EQ(tables.red[50], 0);
    EXPECT_EQ(tables.red[125], 75 * 255 / 150);
    EXPECT_EQ(tables.red[200], 255);
}

// Equalise ends at once on areas of fewer pixels than bins, and spreads a ramp crowded into the
// dark levels over the whole range without turning any level order round.
TEST_F(FiltersTest, EqualiseOnTinyAreasAndOnACrowdedRamp)
{
    const int32_t index = document_with(make_image(256, 2, 24, [](int32_t x, int32_t y) { return uint32_t(x ^ y) * 0x010101u; }));
    for (const PixelRect& area : {PixelRect{0, 0, 1, 1}, PixelRect{0, 0, 2, 1}, PixelRect{0, 1, 255, 2}})
        ASSERT_EQ(histogram_equalise(doc, index, view_selecting(&area), 256, 7), nullptr);
    doc_destroy(&doc);

    document_with(make_image(64, 4, 24, [](int32_t x, int32_t) { return uint32_t(x) * 0x010101u; }));
    auto* counts = new HistogramCounts;
    ASSERT_EQ(histogram_compute(image(), PixelRect{0, 0, 64, 4}, 256, counts), nullptr);
    ColourTables tables;
    equalise_tables(counts, 7, &tables);
    delete counts;
    EXPECT_EQ(tables.red[0], 0);
    EXPECT_EQ(tables.red[63], 255);
    EXPECT_GT(tables.red[32], 96);
    for (int32_t i = 1; i < 256; ++i) ASSERT_GE(tables.red[i], tables.red[i - 1]);
    EXPECT_EQ(std::memcmp(tables.red, tables.blue, 256), 0);
}

// --- commands ---------------------------------------------------------------------------------------

// The commands as qxconvert reads them: a user filter by name (case ignored), an unknown one
// refused before anything runs; Expand with no markers leaves a picture that spans 0..255 as it
// is, and stretches one that does not; each run is one undo step.
TEST_F(FiltersTest, CommandsByName)
{
    const int32_t index = document_with(make_image(256, 2, 24, [](int32_t x, int32_t y) { return uint32_t(y ? x / 2 + 64 : x) * 0x010101u; }));
    UserFilter unity = single(2, 2, 1, 1, 0);
    std::strcpy(unity.name, "Unity");
    ASSERT_EQ(user_filter_add(&unity), nullptr);
    ProcessStep step;
    EXPECT_NE(process_parse("user:name=Nothing", &step), nullptr);
    EXPECT_NE(process_parse("equalise:bins=1", &step), nullptr);
    EXPECT_NE(process_parse("addnoise:amount=129", &step), nullptr);
    const std::vector<uint32_t> before = pixel_values(image());
    ASSERT_EQ(process_parse("user:name=unity", &step), nullptr);
    ASSERT_EQ(process_run(&step, doc, index, nullptr), nullptr);
    EXPECT_EQ(pixel_values(image()), before);

    const PixelRect top_row = {0, 0, 256, 1};
    ASSERT_EQ(process_parse("expand", &step), nullptr);
    ASSERT_EQ(process_run(&step, doc, index, view_selecting(&top_row)), nullptr);
    EXPECT_EQ(pixel_values(image()), before);
    ASSERT_EQ(process_run(&step, doc, index, nullptr), nullptr);
    EXPECT_EQ(pixel_values(image()), before);  // the whole picture spans 0..255 too
    const PixelRect bottom_row = {0, 1, 256, 2};
    ASSERT_EQ(process_run(&step, doc, index, view_selecting(&bottom_row)), nullptr);
    const std::vector<uint32_t> stretched = pixel_values(image());
    EXPECT_EQ(stretched[256], 0u);
    EXPECT_EQ(stretched[511], 0xFFFFFFu);

    ASSERT_EQ(process_parse("median", &step), nullptr);
    ASSERT_EQ(process_run(&step, doc, index, nullptr), nullptr);
    ASSERT_TRUE(undo_step(doc, index, nullptr, false));
    EXPECT_EQ(pixel_values(image()), stretched);
}

}  // namespace
