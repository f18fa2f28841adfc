// Images: band geometry, row access, copies sharing bands, copy on write, frame states.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/image/profile_table.h"
#include "tests/app/image/image_fixture.h"

namespace {

using qx_test::ImageTest;

// Fills every row with bytes derived from the row number and the seed.
void fill_rows(Image* image, int seed)
{
    // The stride is the row length in whole 32-bit words, so padding bytes at the end of a row are
    // filled too.
    int64_t stride = int64_t{image->row_words} * 4;
    for (int32_t row = 0; row < image->height; ++row) {
        uint8_t* bytes = nullptr;
        // A failed ASSERT here only returns from this helper, so callers keep running and later
        // checks may fail as well.
        ASSERT_EQ(image_row_write(image, row, &bytes), nullptr) << row;
        // The value wraps to 8 bits; for example row 2, byte 3, seed 1 gives 14 + 3 + 1 = 18.
        for (int64_t i = 0; i < stride; ++i) bytes[i] = static_cast<uint8_t>(row * 7 + i + seed);
    }
}

bool row_matches(Image* image, int32_t row, int seed)
{
    const uint8_t* bytes = nullptr;
    // A row that cannot be read counts as a mismatch.
    if (image_row_read(image, row, &bytes)) return false;
    for (int64_t i = 0; i < int64_t{image->row_words} * 4; ++i)
        if (bytes[i] != static_cast<uint8_t>(row * 7 + i + seed)) return false;
    return true;
}

TEST_F(ImageTest, Geometry)
{
    struct Case {
        int32_t width, height, bits, chunk;
        int32_t stride, bands, rows_in_first_band;
    } cases[] = {
        {1, 1, 1, 32768, 4, 1, 1},            // one word even for one pixel
        {10000, 5, 32, 32768, 40000, 5, 1},   // a row longer than the band size: one row per band
        {100, 400, 24, 32768, 300, 4, 109},   // 32768 / 300 = 109 rows per band
        {33, 2, 1, 32768, 8, 1, 2},
        {7, 3, 4, 32768, 4, 1, 3},
        {5, 3, 16, 32768, 12, 1, 3},
        {3, 10, 8, 8, 4, 5, 2},               // a tiny band size
    };
    // Rows are padded to whole words: 33 pixels at 1 bit is 33 bits, which takes 2 words or 8
    // bytes, and 5 pixels at 16 bits is 80 bits, which takes 3 words or 12 bytes.
    for (const Case& c : cases) {
        // A band holds as many whole rows as fit in the band size, with at least one row; 400 rows
        // at 109 rows per band need 4 bands, the last holding 73.
        image_set_chunk_size(c.chunk);
        Image* image = nullptr;
        ASSERT_EQ(image_create(c.width, c.height, c.bits, &image), nullptr);
        EXPECT_EQ(image->row_words * 4, c.stride) << c.width << "x" << c.bits;
        ASSERT_EQ(image->band_count, c.bands) << c.width << "x" << c.bits;
        EXPECT_EQ(image->bands[0].end_row - image->bands[0].first_row, c.rows_in_first_band);
        // The two diagonal entries of a new transform start at 0x10000; the profile index starts
        // at -1, and resolution and palette start at zero.
        EXPECT_EQ(image->transform[0], 0x10000);
        EXPECT_EQ(image->transform[3], 0x10000);
        EXPECT_EQ(image->profile.index, -1);
        EXPECT_EQ(image->x_res, 0);
        EXPECT_EQ(image->palette_size, 0);
        // Bands tile the rows in order; each block has room for the header and spare bytes.
        int32_t next = 0;
        for (int32_t i = 0; i < image->band_count; ++i) {
            const ImageBand& band = image->bands[i];
            EXPECT_EQ(band.first_row, next);
            // Each band's size is its rows times the stride plus 60, so a 2-row band at a 4-byte
            // stride is 68.
            EXPECT_EQ(band.size, int64_t{band.end_row - band.first_row} * c.stride + 60);
            EXPECT_EQ(band.block, nullptr);
            next = band.end_row;
        }
        EXPECT_EQ(next, c.height);
        for (int32_t row = 0; row < c.height; ++row) {
            const ImageBand* band = image_band_of_row(image, row);
            EXPECT_TRUE(row >= band->first_row && row < band->end_row) << row;
        }
        // Bands are laid out without memory; a block is only made when a row is first touched.
        EXPECT_EQ(mem_in_use(), 0) << "no pixel memory before the first row is touched";
        image_destroy(&image);
        EXPECT_EQ(image, nullptr);
    }
}

TEST_F(ImageTest, ImpossibleImagesAreRefused)
{
    struct Case {
        int32_t width, height, bits;
    } cases[] = {
        {0, 10, 8}, {10, 0, 8}, {-5, 10, 8}, {10, 10, 3}, {10, 10, 0}, {10, 10, 64},
        {2147483647, 1, 32},  // a row of 8 GB
    };
    for (const Case& c : cases) {
        // The output starts as a non-null value, so the test can see it reset to null on failure.
        Image* image = reinterpret_cast<Image*>(1);
        tk_err err = image_create(c.width, c.height, c.bits, &image);
        ASSERT_NE(err, nullptr) << c.width << "x" << c.height << "x" << c.bits;
        // Every refused shape reports TK_ERR_NO_MEMORY, including zero or negative sizes and bit
        // depths such as 3 or 64.
        EXPECT_EQ(err->number, TK_ERR_NO_MEMORY);
        EXPECT_EQ(image, nullptr);
    }
    Image* none = nullptr;
    image_destroy(&none);  // null is fine
}

TEST_F(ImageTest, RowsReadZeroThenKeepWhatWasWritten)
{
    image_set_chunk_size(1000);
    Image* image = nullptr;
    // 101 pixels at 24 bits is 2424 bits, rounded up to 76 words or 304 bytes; 1000 / 304 gives 3
    // rows per band, so 50 rows need 17 bands.
    ASSERT_EQ(image_create(101, 50, 24, &image), nullptr);  // stride 304, 3 rows per band
    const uint8_t* bytes = nullptr;
    for (int32_t row : {0, 17, 49}) {
        ASSERT_EQ(image_row_read(image, row, &bytes), nullptr);
        for (int i = 0; i < 304; ++i) ASSERT_EQ(bytes[i], 0) << row;
    }
    fill_rows(image, 3);
    for (int32_t row = 0; row < 50; ++row) EXPECT_TRUE(row_matches(image, row, 3)) << row;

    // Rows outside 0..height-1 report TK_ERR_MEMORY_CORRUPT rather than a range error.
    for (int32_t row : {-1, 50}) {
        tk_err err = image_row_read(image, row, &bytes);
        ASSERT_NE(err, nullptr);
        EXPECT_EQ(err->number, TK_ERR_MEMORY_CORRUPT);
    }

    // After clearing, every row, including the ones written, reads back as zero.
    ASSERT_EQ(image_clear(image), nullptr);
    for (int32_t row = 0; row < 50; ++row) {
        ASSERT_EQ(image_row_read(image, row, &bytes), nullptr);
        for (int i = 0; i < 304; ++i) ASSERT_EQ(bytes[i], 0) << row;
    }
    image_destroy(&image);
}

TEST_F(ImageTest, CopySharesBandsUntilWritten)
{
    image_set_chunk_size(4096);
    Image* source = nullptr;
    // 256 pixels at 32 bits is a 1024-byte stride; 4096 / 1024 gives 4 rows per band, and 64 rows
    // give 16 bands.
    ASSERT_EQ(image_create(256, 64, 32, &source), nullptr);  // 4 rows per band, 16 bands
    source->x_res = 300;
    source->y_res = 150;
    source->palette[7] = 0x11223300;
    source->colour_space = IMAGE_CMYK;
    source->transform[4] = 72000;
    fill_rows(source, 1);
    int64_t before = mem_in_use();

    Image* copy = nullptr;
    ASSERT_EQ(image_copy(source, &copy), nullptr);
    EXPECT_EQ(copy->x_res, 300);
    EXPECT_EQ(copy->y_res, 150);
    EXPECT_EQ(copy->palette[7], 0x11223300u);
    EXPECT_EQ(copy->colour_space, IMAGE_CMYK);
    EXPECT_EQ(copy->transform[4], 72000);
    // The copy has its own band table but points at the same blocks, each with a reference count
    // of 2.
    EXPECT_NE(copy->bands, source->bands);
    for (int32_t i = 0; i < copy->band_count; ++i) {
        EXPECT_EQ(copy->bands[i].block, source->bands[i].block);
        EXPECT_EQ(copy->bands[i].block->references, 2);
    }
    EXPECT_EQ(mem_in_use(), before) << "a copy costs no pixel memory";

    // Writing one row of the copy duplicates exactly one band.
    uint8_t* row = nullptr;
    // Row 9 lies in band 2 (rows 8 to 11), so only that band is duplicated, which costs 4 × 1024 +
    // 60 = 4156 bytes.
    ASSERT_EQ(image_row_write(copy, 9, &row), nullptr);
    std::memset(row, 0xEE, 1024);
    EXPECT_EQ(mem_in_use(), before + copy->bands[2].size);
    EXPECT_TRUE(row_matches(source, 9, 1)) << "the source keeps its row";
    for (int32_t i = 0; i < copy->band_count; ++i) {
        if (i == 2) {
            EXPECT_NE(copy->bands[i].block, source->bands[i].block);
            // The source's block drops back to one reference once the copy has its own.
            EXPECT_EQ(source->bands[i].block->references, 1);
            EXPECT_EQ(copy->bands[i].block->references, 1);
        } else {
            EXPECT_EQ(copy->bands[i].block, source->bands[i].block) << i;
        }
    }
    // Rows of the same band that were not written come across unchanged.
    EXPECT_TRUE(row_matches(copy, 8, 1));
    EXPECT_TRUE(row_matches(copy, 10, 1));

    image_destroy(&source);
    // The copy still holds references to the shared blocks, so destroying the source leaves them
    // alive.
    EXPECT_TRUE(row_matches(copy, 0, 1)) << "the copy outlives its source";
    image_destroy(&copy);

    Image* nothing = reinterpret_cast<Image*>(1);
    // Copying null is not an error; the output is set to null.
    EXPECT_EQ(image_copy(nullptr, &nothing), nullptr);
    EXPECT_EQ(nothing, nullptr);
}

TEST_F(ImageTest, CopyKeepsTheSourceBandTable)
{
    image_set_chunk_size(4096);
    Image* source = nullptr;
    ASSERT_EQ(image_create(256, 64, 32, &source), nullptr);
    // The copy must use the source's band layout, not the band size in force when it is made.
    image_set_chunk_size(32768);  // a later change of band size must not break sharing
    Image* copy = nullptr;
    ASSERT_EQ(image_copy(source, &copy), nullptr);
    EXPECT_EQ(copy->band_count, source->band_count);
    image_destroy(&copy);
    image_destroy(&source);
}

TEST_F(ImageTest, PairForms)
{
    image_set_chunk_size(4096);
    Image* image = nullptr;
    ASSERT_EQ(image_create(256, 64, 32, &image), nullptr);
    fill_rows(image, 5);
    Image* copy = nullptr;
    ASSERT_EQ(image_copy(image, &copy), nullptr);

    const uint8_t* a = nullptr;
    const uint8_t* b = nullptr;
    ASSERT_EQ(image_rows_read_read(image, 0, &a, image, 63, &b), nullptr);
    // The pattern gives row 0 the value 5 and row 63 the value 63 × 7 + 5 = 446, which wraps to
    // 190.
    EXPECT_EQ(a[0], static_cast<uint8_t>(0 + 5));
    EXPECT_EQ(b[0], static_cast<uint8_t>(63 * 7 + 5));

    // Reading the original and writing the same band of its copy: the write gets its own block
    // and the pointer read before stays valid.
    uint8_t* w = nullptr;
    // The write to the copy's row 1 gets a new block, so a still points into the block the
    // original keeps.
    ASSERT_EQ(image_rows_read_write(image, 1, &a, copy, 1, &w), nullptr);
    EXPECT_NE(a, w);
    std::memset(w, 0, 1024);
    // Row 1 still reads 7 + 5 = 12 in the original after the copy's row was zeroed.
    EXPECT_EQ(a[0], static_cast<uint8_t>(7 + 5));

    uint8_t* w2 = nullptr;
    // Rows 2 and 3 are both in band 0, so the two pointers are one stride apart.
    ASSERT_EQ(image_rows_write_write(copy, 2, &w, copy, 3, &w2), nullptr);
    EXPECT_EQ(w2 - w, 1024) << "two rows of one band";
    // One row out of range makes the whole pair fail, even when the other row is valid.
    ASSERT_EQ(image_rows_read_read(image, 64, &a, image, 0, &b)->number, TK_ERR_MEMORY_CORRUPT);

    image_destroy(&copy);
    image_destroy(&image);
}

TEST_F(ImageTest, FrameStates)
{
    FrameState* state = nullptr;
    // A 40 × 30 image at 24 bits with an 8-bit mask of the same width and height; a new state has
    // no links.
    ASSERT_EQ(state_create_masked(40, 30, 24, 8, &state), nullptr);
    ASSERT_NE(state->image, nullptr);
    ASSERT_NE(state->mask, nullptr);
    EXPECT_EQ(state->mask->bits_per_pixel, 8);
    EXPECT_EQ(state->mask->width, 40);
    EXPECT_EQ(state->next, nullptr);
    EXPECT_EQ(state->previous, nullptr);
    fill_rows(state->image, 2);
    fill_rows(state->mask, 4);

    FrameState* copy = nullptr;
    ASSERT_EQ(state_copy(state, &copy), nullptr);
    // Copying a state shares the bands of both the image and the mask.
    EXPECT_EQ(copy->image->bands[0].block, state->image->bands[0].block);
    EXPECT_EQ(copy->mask->bands[0].block, state->mask->bands[0].block);
    copy->previous = state;  // links are not followed when destroying

    FrameState* plain = nullptr;
    ASSERT_EQ(state_create(40, 30, 8, &plain), nullptr);
    EXPECT_EQ(plain->mask, nullptr);
    // The mask is copied from the first state into the second, which had none; row 29 keeps the
    // pattern written with seed 4.
    ASSERT_EQ(image_copy_mask(state, plain), nullptr);
    ASSERT_NE(plain->mask, nullptr);
    EXPECT_TRUE(row_matches(plain->mask, 29, 4));
    ASSERT_EQ(image_copy_mask(state, plain), nullptr);  // replacing a mask leaks nothing
    FrameState* unmasked = nullptr;
    ASSERT_EQ(state_create(40, 30, 8, &unmasked), nullptr);
    // A source without a mask leaves the destination's mask in place.
    ASSERT_EQ(image_copy_mask(unmasked, plain), nullptr);
    EXPECT_NE(plain->mask, nullptr) << "a source without a mask changes nothing";

    // A state whose mask cannot be made leaves nothing behind.
    FrameState* failed = reinterpret_cast<FrameState*>(1);
    // A 3-bit mask is refused, and the output is reset to null even though it started non-null.
    EXPECT_NE(state_create_masked(40, 30, 24, 3, &failed), nullptr);
    EXPECT_EQ(failed, nullptr);
    // Destroying a null state does nothing.
    state_destroy(&failed);

    state_destroy(&unmasked);
    state_destroy(&plain);
    state_destroy(&copy);
    state_destroy(&state);
    EXPECT_EQ(state, nullptr);
}

// Counts references the hooks add and drop; each test that uses it sets the start value itself.
int profile_references = 0;
void add_profile(ColourProfileRef* profile)
{
    EXPECT_EQ(profile->index, 3);
    ++profile_references;
}
void drop_profile(ColourProfileRef*) { --profile_references; }

TEST_F(ImageTest, ProfileReferencesFollowCopies)
{
    // The hooks are called for profile references: add when a copy takes one, drop when an image
    // holding one is destroyed.
    image_set_profile_hooks(add_profile, drop_profile);
    Image* image = nullptr;
    ASSERT_EQ(image_create(4, 4, 8, &image), nullptr);
    image->profile.index = 3;
    // Starts at 1 for the reference the image holds itself, so after both images are destroyed the
    // count should be 0.
    profile_references = 1;
    Image* copy = nullptr;
    ASSERT_EQ(image_copy(image, &copy), nullptr);
    EXPECT_EQ(profile_references, 2);
    image_destroy(&copy);
    image_destroy(&image);
    EXPECT_EQ(profile_references, 0);
    // The hooks are cleared so later tests run without them.
    image_set_profile_hooks(nullptr, nullptr);
}

// Embedded profiles live as long as some image uses them: copies and images made from others share
// the bytes, and the entry goes with the last of them.
TEST_F(ImageTest, EmbeddedProfilesAreSharedByCopiesAndFreedWithTheLast)
{
    // Counts are compared with the value at the start, since entries may already be in use when
    // the test begins.
    const int32_t before = profile_entries_in_use();
    const std::string bytes = "an ICC profile, byte for byte";
    Image* image = nullptr;
    ASSERT_EQ(image_create(4, 4, 8, &image), nullptr);
    ASSERT_EQ(profile_embed(&image->profile, bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(profile_entries_in_use(), before + 1);

    Image* copy = nullptr;
    ASSERT_EQ(image_copy(image, &copy), nullptr);
    Image* made = nullptr;
    ASSERT_EQ(image_create(2, 2, 24, &made), nullptr);
    // The new image takes the same profile entry, so no entry is added.
    image_share_profile(made, image);
    image_destroy(&image);
    image_destroy(&copy);
    // The image made from it still holds the same bytes.
    const void* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(profile_embedded_data(&made->profile, &data, &size));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), bytes);
    // The entry survives the original and its copy because the image made from it still holds it.
    EXPECT_EQ(profile_entries_in_use(), before + 1);
    image_destroy(&made);
    EXPECT_EQ(profile_entries_in_use(), before);

    // A second profile replaces the first in an image; an empty one leaves it with none.
    ASSERT_EQ(image_create(1, 1, 8, &image), nullptr);
    ASSERT_EQ(profile_embed(&image->profile, "one", 3), nullptr);
    // Embedding a second profile replaces the first, so the count stays at one more than at the
    // start.
    ASSERT_EQ(profile_embed(&image->profile, "other", 5), nullptr);
    EXPECT_EQ(profile_entries_in_use(), before + 1);
    // Embedding zero bytes leaves the image with no embedded profile and frees its entry.
    ASSERT_EQ(profile_embed(&image->profile, "", 0), nullptr);
    EXPECT_FALSE(profile_embedded_data(&image->profile, &data, &size));
    EXPECT_EQ(profile_entries_in_use(), before);
    image_destroy(&image);
}

}  // namespace
