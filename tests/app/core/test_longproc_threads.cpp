// Two-thread row passes: the same result as one thread, under a memory limit that forces swapping
// while rows are in use, and failures of either thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <thread>

#include "app/core/longproc.h"
#include "tests/app/image/image_fixture.h"

namespace {

using qx_test::ImageTest;

constexpr int32_t width = 8192;  // 32 bpp: one 32768-byte row per band

struct Blur {
    Image* source;
    Image* destination;
    int32_t fail_row = -1;
};

// Each output pixel mixes three source rows, read one at a time and released as it goes, the way
// the vertical resampling pass reads its taps; then the output row is fetched and written.
tk_err blur_row(LpPass* pass, void* context, int32_t row)
{
    Blur* blur = static_cast<Blur*>(context);
    if (row == blur->fail_row) return tk_make_error(TK_ERR_WRITE);
    static thread_local uint32_t sums[width];
    std::memset(sums, 0, sizeof sums);
    for (int32_t tap = -1; tap <= 1; ++tap) {
        int32_t source_row = std::clamp(row + tap, 0, blur->source->height - 1);
        const uint8_t* bytes = nullptr;
        TK_TRY(lp_row_read(pass, blur->source, source_row, &bytes));
        const uint32_t* pixels = reinterpret_cast<const uint32_t*>(bytes);
        for (int32_t x = 0; x < width; ++x) sums[x] += (pixels[x] * 2654435761u) >> 8;
        lp_rows_release(pass);
    }
    uint8_t* out = nullptr;
    TK_TRY(lp_row_write(pass, blur->destination, row, &out));
    uint32_t* pixels = reinterpret_cast<uint32_t*>(out);
    for (int32_t x = 0; x < width; ++x) pixels[x] = sums[x] ^ static_cast<uint32_t>(row);
    return nullptr;
}

// Copies source row ROW into the destination through the pair form.
tk_err copy_row(LpPass* pass, void* context, int32_t row)
{
    Blur* blur = static_cast<Blur*>(context);
    const uint8_t* in = nullptr;
    uint8_t* out = nullptr;
    TK_TRY(lp_rows_read_write(pass, blur->source, row, &in, blur->destination, row, &out));
    std::this_thread::yield();  // let the other thread swap bands while these rows are held
    std::memcpy(out, in, width * 4);
    return nullptr;
}

void fill_source(Image* image)
{
    for (int32_t row = 0; row < image->height; ++row) {
        uint8_t* bytes = nullptr;
        ASSERT_EQ(image_row_write(image, row, &bytes), nullptr);
        uint32_t* pixels = reinterpret_cast<uint32_t*>(bytes);
        for (int32_t x = 0; x < width; ++x) pixels[x] = static_cast<uint32_t>(row * 131071 + x * 17);
    }
}

bool same_rows(Image* a, Image* b)
{
    for (int32_t row = 0; row < a->height; ++row) {
        std::vector<uint8_t> first(width * 4);
        const uint8_t* bytes = nullptr;
        if (image_row_read(a, row, &bytes)) return false;
        std::memcpy(first.data(), bytes, first.size());
        if (image_row_read(b, row, &bytes)) return false;
        if (std::memcmp(first.data(), bytes, first.size()) != 0) return false;
    }
    return true;
}

TEST_F(ImageTest, TwoThreadsGiveTheOneThreadResultUnderATightLimit)
{
    ASSERT_EQ(mem_set_limit(8 * 32768), nullptr);
    Image* source = nullptr;
    Image* one = nullptr;
    Image* two = nullptr;
    ASSERT_EQ(image_create(width, 24, 32, &source), nullptr);
    ASSERT_EQ(image_create(width, 24, 32, &one), nullptr);
    ASSERT_EQ(image_create(width, 24, 32, &two), nullptr);
    fill_source(source);

    Blur single{source, one};
    ASSERT_EQ(lp_rows_one_thread(24, blur_row, &single), nullptr);
    Blur pair{source, two};
    for (int round = 0; round < 3; ++round) ASSERT_EQ(lp_rows_two_threads(24, blur_row, &pair), nullptr);
    EXPECT_TRUE(same_rows(one, two));
    EXPECT_GT(scrap_live_pieces(), 0) << "the pass really swapped";

    // The pair form: a copy of the source, band by band.
    image_destroy(&two);
    ASSERT_EQ(image_create(width, 24, 32, &two), nullptr);
    Blur copy{source, two};
    ASSERT_EQ(lp_rows_two_threads(24, copy_row, &copy), nullptr);
    EXPECT_TRUE(same_rows(source, two));

    for (Image** image : {&source, &one, &two}) image_destroy(image);
}

TEST_F(ImageTest, TwoThreadPassEdges)
{
    Image* source = nullptr;
    Image* destination = nullptr;
    ASSERT_EQ(image_create(width, 9, 32, &source), nullptr);
    ASSERT_EQ(image_create(width, 9, 32, &destination), nullptr);
    fill_source(source);

    // One row: the worker takes it, the caller has none; zero rows: nothing at all.
    Blur blur{source, destination};
    EXPECT_EQ(lp_rows_two_threads(1, blur_row, &blur), nullptr);
    EXPECT_EQ(lp_rows_two_threads(0, blur_row, &blur), nullptr);

    // A failure on the worker's side stops only its rows; the caller's rows are all done.
    ASSERT_EQ(image_clear(destination), nullptr);
    blur.fail_row = 4;
    tk_err err = lp_rows_two_threads(9, blur_row, &blur);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, TK_ERR_WRITE);
    for (int32_t row = 0; row < 9; ++row) {
        const uint8_t* bytes = nullptr;
        ASSERT_EQ(image_row_read(destination, row, &bytes), nullptr);
        bool written = reinterpret_cast<const uint32_t*>(bytes)[5] != 0;
        bool expected = row % 2 == 1 || row < 4;
        EXPECT_EQ(written, expected) << row;
    }

    // Running out of memory inside the pass comes back as the memory manager's error.
    image_destroy(&destination);
    ASSERT_EQ(image_create(width, 9, 32, &destination), nullptr);
    ASSERT_EQ(mem_set_limit(8 * 32768), nullptr);
    Image* huge = nullptr;
    ASSERT_EQ(image_create(70000, 2, 32, &huge), nullptr);  // one row is more than the limit
    Blur too_big{source, huge};
    err = lp_rows_two_threads(2, blur_row, &too_big);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, MEM_ERR_NO_BLOCKS);
    image_destroy(&huge);

    image_destroy(&destination);
    image_destroy(&source);
}

}  // namespace
