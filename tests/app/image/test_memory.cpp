// The memory manager: the limit, swapping to the scrap file and back, failures that lose nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/app/image/image_fixture.h"

namespace {

using qx_test::ImageTest;

constexpr int32_t chunk = 32768;

// An image of BANDS bands of one 32768-byte row each, every row filled from its number.
Image* make_banded_image(int32_t bands, int seed)
{
    Image* image = nullptr;
    EXPECT_EQ(image_create(chunk / 4, bands, 32, &image), nullptr);
    for (int32_t row = 0; image && row < bands; ++row) {
        uint8_t* bytes = nullptr;
        tk_err err = image_row_write(image, row, &bytes);
        EXPECT_EQ(err, nullptr) << row << ": " << (err ? err->text : "");
        if (err) break;
        for (int32_t i = 0; i < chunk; i += 4) std::memcpy(bytes + i, &row, 4), bytes[i + 3] = static_cast<uint8_t>(seed);
    }
    return image;
}

::testing::AssertionResult row_holds(Image* image, int32_t row, int seed)
{
    const uint8_t* bytes = nullptr;
    tk_err err = image_row_read(image, row, &bytes);
    if (err) return ::testing::AssertionFailure() << "row " << row << ": " << err->text;
    for (int32_t i = 0; i < chunk; i += 4) {
        int32_t value = 0;
        std::memcpy(&value, bytes + i, 3);
        if (value != (row & 0xFFFFFF) || bytes[i + 3] != static_cast<uint8_t>(seed))
            return ::testing::AssertionFailure() << "row " << row << " differs at byte " << i;
    }
    return ::testing::AssertionSuccess();
}

// Writes the rows of IMAGE in order, each filled with FILL (or, when FILL is -1, its own number's
// low byte), until one fails. Returns how many were written; the failure goes to *OUT_ERR.
int32_t write_until_failure(Image* image, int fill, tk_err* out_err)
{
    *out_err = nullptr;
    int32_t written = 0;
    for (; written < image->height; ++written) {
        uint8_t* bytes = nullptr;
        *out_err = image_row_write(image, written, &bytes);
        if (*out_err) break;
        std::memset(bytes, fill >= 0 ? fill : written & 0xFF, int64_t{image->row_words} * 4);
    }
    return written;
}

int count_swapped_out(const Image* image)
{
    int count = 0;
    for (int32_t i = 0; i < image->band_count; ++i)
        if (image->bands[i].block && (image->bands[i].block->flags & MEM_SWAPPED_OUT)) ++count;
    return count;
}

TEST_F(ImageTest, TwentyBandsUnderEightBandLimit)
{
    ASSERT_EQ(mem_set_limit(8 * chunk), nullptr);
    Image* image = make_banded_image(20, 9);
    ASSERT_NE(image, nullptr);
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t row = 0; row < 20; ++row) ASSERT_TRUE(row_holds(image, row, 9)) << "pass " << pass;
    EXPECT_LE(mem_in_use(), 8 * chunk);
    // The bands not in memory are in the scrap file, one piece each.
    int swapped = count_swapped_out(image);
    int64_t band_size = image->bands[0].size;
    EXPECT_EQ(swapped + mem_in_use() / band_size, 20);
    int free_pieces = 0;
    for (int32_t size_class = 0; size_class < SCRAP_CLASSES; ++size_class)
        for (const ScrapPiece* piece = scrap_free_list(size_class); piece; piece = piece->list_next) ++free_pieces;
    int with_pieces = 0;
    for (int32_t i = 0; i < 20; ++i) with_pieces += image->bands[i].block->piece != nullptr;
    EXPECT_EQ(scrap_live_pieces() - free_pieces, with_pieces);
    EXPECT_GE(with_pieces, swapped);
    for (int32_t i = 0; i < 20; ++i) {
        const MemBlock* block = image->bands[i].block;
        if (block->flags & MEM_SWAPPED_OUT) {
            EXPECT_LE(block->piece->offset + block->piece->length, scrap_length());
        }
    }
    int64_t used = 0, free_figure = 0;
    mem_scrap_stats(&used, &free_figure);
    EXPECT_GE(used, swapped * band_size);
    EXPECT_EQ(free_figure, 104857600);
    EXPECT_TRUE(qx_test::file_exists(scrap_file_path()));
    EXPECT_EQ(std::string(scrap_file_path()).rfind(scrap_base + "/Quorix0/F01", 0), 0u) << scrap_file_path();
    image_destroy(&image);
    EXPECT_FALSE(scrap_file_open());
}

TEST_F(ImageTest, LastPieceGoneDeletesTheScrapFile)
{
    ASSERT_EQ(mem_set_limit(8 * chunk), nullptr);
    Image* first = make_banded_image(8, 1);
    Image* second = make_banded_image(8, 2);  // pushes the first one out
    ASSERT_GT(count_swapped_out(first), 0);
    std::string path = scrap_file_path();
    ASSERT_TRUE(qx_test::file_exists(path));
    image_destroy(&second);
    EXPECT_TRUE(scrap_file_open());
    image_destroy(&first);
    EXPECT_FALSE(scrap_file_open());
    EXPECT_FALSE(qx_test::file_exists(path));
    int64_t used = -1, free_figure = 0;
    mem_scrap_stats(&used, &free_figure);
    EXPECT_EQ(used, 0);
}

TEST_F(ImageTest, SwappedBandsShareAndCopyOnWrite)
{
    ASSERT_EQ(mem_set_limit(8 * chunk), nullptr);
    Image* image = make_banded_image(12, 4);
    Image* copy = nullptr;
    ASSERT_EQ(image_copy(image, &copy), nullptr);
    // Writing a band that is swapped out reads it back, then copies it for the writer.
    ASSERT_TRUE(image->bands[0].block->flags & MEM_SWAPPED_OUT);
    uint8_t* bytes = nullptr;
    ASSERT_EQ(image_row_write(copy, 0, &bytes), nullptr);
    std::memset(bytes, 0, chunk);
    EXPECT_NE(copy->bands[0].block, image->bands[0].block);
    EXPECT_TRUE(row_holds(image, 0, 4));
    for (int32_t row = 1; row < 12; ++row) EXPECT_EQ(copy->bands[row].block, image->bands[row].block);
    image_destroy(&image);
    for (int32_t row = 1; row < 12; ++row) EXPECT_TRUE(row_holds(copy, row, 4));
    image_destroy(&copy);
}

// A band read back keeps its copy in the scrap file while it is only read: swapping it out again
// writes nothing. Writing to it drops the copy, so the next swap-out writes the new bytes.
TEST_F(ImageTest, CleanBandsAreNotWrittenTwice)
{
    ASSERT_EQ(mem_set_limit(8 * chunk), nullptr);
    Image* image = make_banded_image(10, 8);
    MemBlock* first = image->bands[0].block;
    ASSERT_TRUE(first->flags & MEM_SWAPPED_OUT);
    ScrapPiece* piece = first->piece;
    ASSERT_TRUE(row_holds(image, 0, 8));
    EXPECT_FALSE(first->flags & MEM_SWAPPED_OUT);
    EXPECT_EQ(first->piece, piece) << "the clean copy is kept";

    // Push it out again by reading the other bands: its piece is reused without a write.
    for (int32_t row = 1; row < 10; ++row) ASSERT_TRUE(row_holds(image, row, 8));
    ASSERT_TRUE(first->flags & MEM_SWAPPED_OUT);
    EXPECT_EQ(first->piece, piece);
    ASSERT_TRUE(row_holds(image, 0, 8));

    uint8_t* bytes = nullptr;
    ASSERT_EQ(image_row_write(image, 0, &bytes), nullptr);
    EXPECT_EQ(first->piece, nullptr) << "a block that may be written has no clean copy";
    std::memset(bytes, 0x77, chunk);
    for (int32_t row = 1; row < 10; ++row) ASSERT_TRUE(row_holds(image, row, 8));
    ASSERT_TRUE(first->flags & MEM_SWAPPED_OUT);
    const uint8_t* back = nullptr;
    ASSERT_EQ(image_row_read(image, 0, &back), nullptr);
    EXPECT_EQ(back[0], 0x77);
    EXPECT_EQ(back[chunk - 1], 0x77);

    // A shared clean block keeps its copy when a copy of the image writes to it.
    Image* copy = nullptr;
    ASSERT_EQ(image_copy(image, &copy), nullptr);
    for (int32_t row = 1; row < 10; ++row) ASSERT_TRUE(row_holds(image, row, 8));
    MemBlock* shared = image->bands[0].block;
    ASSERT_EQ(image_row_read(image, 0, &back), nullptr);
    ASSERT_NE(shared->piece, nullptr);
    ASSERT_EQ(image_row_write(copy, 0, &bytes), nullptr);
    EXPECT_NE(shared->piece, nullptr);
    EXPECT_NE(copy->bands[0].block, shared);
    image_destroy(&copy);
    image_destroy(&image);
}

TEST_F(ImageTest, NothingToSwapOut)
{
    tk_err err = mem_swap_out_one();
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, 768);
    EXPECT_STREQ(err->text, "Not enough RAM (no blocks to swop out).");

    // A block larger than the limit cannot come in; nothing is created.
    ASSERT_EQ(mem_set_limit(8 * chunk), nullptr);
    MemBlock* block = nullptr;
    err = mem_alloc(&block, 8 * chunk + 1);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, 768);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(mem_alloc(&block, -1)->number, TK_ERR_MEMORY_CORRUPT);

    // Pinned blocks are never chosen.
    ASSERT_EQ(mem_alloc(&block, 1000), nullptr);
    mem_pin(block);
    EXPECT_EQ(mem_swap_out_one()->number, 768);
    mem_unpin(block);
    EXPECT_EQ(mem_swap_out_one(), nullptr);
    EXPECT_TRUE(block->flags & MEM_SWAPPED_OUT);
    EXPECT_EQ(mem_release(&block), nullptr);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(mem_release(&block), nullptr);  // null is fine
}

TEST_F(ImageTest, LimitChanges)
{
    Image* image = make_banded_image(10, 3);
    EXPECT_EQ(mem_in_use(), 10 * image->bands[0].size);
    ASSERT_EQ(mem_set_limit(4 * chunk), nullptr);
    EXPECT_LE(mem_in_use(), 4 * chunk);
    EXPECT_EQ(mem_limit(), 4 * chunk);

    // Lowering the limit below what can be swapped out keeps the old one.
    for (int32_t i = 0; i < 10; ++i) ASSERT_EQ(mem_make_resident(&image->bands[i].block, image->bands[i].size), nullptr);
    for (int32_t i = 0; i < 10; ++i)
        if (!(image->bands[i].block->flags & MEM_SWAPPED_OUT)) mem_pin(image->bands[i].block);
    EXPECT_EQ(mem_set_limit(chunk)->number, 768);
    EXPECT_EQ(mem_limit(), 4 * chunk);
    for (int32_t i = 0; i < 10; ++i)
        if (image->bands[i].block->pins) mem_unpin(image->bands[i].block);
    for (int32_t row = 0; row < 10; ++row) EXPECT_TRUE(row_holds(image, row, 3));
    image_destroy(&image);
}

TEST_F(ImageTest, LimitFromChoices)
{
    struct Case {
        int64_t max_memory, machine, expected;
    } cases[] = {
        {134217728, 8LL << 30, 134217728},
        {64LL << 30, 8LL << 30, 8LL << 30},  // above the machine's memory: clamped to it
        {0, 8LL << 30, 8 * chunk},            // never below eight bands
        {100, 8LL << 30, 8 * chunk},
        {5LL << 30, 0, 5LL << 30},            // machine size unknown: taken as it is
    };
    for (const Case& c : cases) {
        mem_set_max_memory(c.max_memory);
        ASSERT_EQ(mem_limit_from_choices_with(c.machine), nullptr);
        EXPECT_EQ(mem_limit(), c.expected) << c.max_memory;
        EXPECT_EQ(mem_max_memory(), c.expected) << "written back for the Choices to show";
    }
    // The machine's own figure: above the default limit on any machine that runs the tests.
    int64_t machine = mem_machine_memory();
    EXPECT_GT(machine, int64_t{256} << 20);
    mem_set_max_memory(machine * 2);
    ASSERT_EQ(mem_limit_from_choices(), nullptr);
    EXPECT_EQ(mem_limit(), machine);
    mem_set_max_memory(134217728);
    ASSERT_EQ(mem_limit_from_choices(), nullptr);
    EXPECT_EQ(mem_limit(), 134217728);
}

// Swapping out fails when the scrap file cannot be made: the error is the system's, and every
// block stays readable.
TEST_F(ImageTest, ScrapFileCannotBeCreated)
{
    std::string blocker = scrap_base + "/not-a-directory";
    ASSERT_TRUE(qx_test::write_file(blocker, "x"));
    temp_files_shutdown();
    ASSERT_EQ(temp_set_scrap_path((blocker + "/scrap").c_str()), nullptr);
    ASSERT_EQ(temp_files_init(), nullptr);
    ASSERT_EQ(mem_set_limit(8 * chunk), nullptr);

    Image* image = nullptr;
    ASSERT_EQ(image_create(chunk / 4, 12, 32, &image), nullptr);
    tk_err err = nullptr;
    int32_t written = write_until_failure(image, -1, &err);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::strstr(err->text, "(CreateDirectory) (20)"), nullptr) << err->text;
    EXPECT_NE(std::strstr(err->text, "Not a directory"), nullptr) << err->text;
    for (int32_t done = 0; done < written; ++done) {
        const uint8_t* bytes = nullptr;
        ASSERT_EQ(image_row_read(image, done, &bytes), nullptr);
        EXPECT_EQ(bytes[100], done);
    }
    image_destroy(&image);
}

// A scrap file that reaches the file-size limit mid-write fails like a full disc.
TEST_F(ImageTest, ScrapWriteFailsWhenTheDiscIsFull)
{
    ASSERT_EQ(mem_set_limit(8 * chunk), nullptr);
    Image* image = make_banded_image(8, 6);
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 3 * 33 * 1024 + 500;  // room for three bands and part of a fourth
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    Image* more = nullptr;
    ASSERT_EQ(image_create(chunk / 4, 8, 32, &more), nullptr);
    tk_err err = nullptr;
    int32_t written = write_until_failure(more, 0x5A, &err);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::strstr(err->text, "(WriteFile) (27)"), nullptr) << err->text;
    // One band was already out; two more fitted below the size limit, the third did not.
    EXPECT_EQ(written, 2);
    // Nothing was lost: with the disc still full, every band of both images reads back (bands
    // trade places with bands in memory instead of growing the file), twice over.
    for (int round = 0; round < 2; ++round) {
        for (int32_t row = 0; row < 8; ++row) EXPECT_TRUE(row_holds(image, row, 6));
        for (int32_t row = 0; row < written; ++row) {
            const uint8_t* bytes = nullptr;
            ASSERT_EQ(image_row_read(more, row, &bytes), nullptr);
            EXPECT_EQ(bytes[0], 0x5A);
        }
    }
    EXPECT_LE(mem_in_use(), 8 * chunk);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    image_destroy(&more);
    image_destroy(&image);
}

// Real file systems that refuse the scrap file: a full one and a read-only one. The directories
// come from tests/e2e/scrap_file_systems.sh, which mounts small file systems for them; without it
// these tests skip.
struct RefusingCase {
    const char* variable;
    const char* expected;  // in the error text
};

void swap_onto_refusing_directory(const std::string& scrap_base, const RefusingCase& c)
{
    const char* dir = std::getenv(c.variable);
    if (!dir || !*dir) GTEST_SKIP() << c.variable << " not set (run through tests/e2e/scrap_file_systems.sh)";
    temp_files_shutdown();
    ASSERT_EQ(temp_set_scrap_path(dir), nullptr);
    ASSERT_EQ(temp_files_init(), nullptr);
    ASSERT_EQ(mem_set_limit(8 * chunk), nullptr);
    Image* image = nullptr;
    ASSERT_EQ(image_create(chunk / 4, 200, 32, &image), nullptr);  // 6.4 MB, more than fits
    tk_err err = nullptr;
    int32_t written = write_until_failure(image, -1, &err);
    ASSERT_NE(err, nullptr) << "the directory took everything";
    EXPECT_NE(std::strstr(err->text, c.expected), nullptr) << err->text;
    for (int32_t row = 0; row < written; ++row) {
        const uint8_t* bytes = nullptr;
        ASSERT_EQ(image_row_read(image, row, &bytes), nullptr) << row;
        ASSERT_EQ(bytes[chunk / 2], row & 0xFF) << row;
    }
    image_destroy(&image);
    temp_files_shutdown();
    temp_set_scrap_path(scrap_base.c_str());
}

TEST_F(ImageTest, ScrapOnAFullFileSystem)
{
    swap_onto_refusing_directory(scrap_base, {"QX_FULL_SCRAP_DIR", "(WriteFile) (28)"});
}

TEST_F(ImageTest, ScrapOnAReadOnlyFileSystem)
{
    swap_onto_refusing_directory(scrap_base, {"QX_READONLY_SCRAP_DIR", "(CreateDirectory) (30)"});
}

// Released band memory is kept for the next band of its size, within the limit, and a band made
// from it still reads as zeros wherever nothing was written.
TEST_F(ImageTest, ReleasedBandsAreReusedAndReadAsZero)
{
    MemBlock* keeper = nullptr;  // something stays in memory, so the pool is kept
    ASSERT_EQ(mem_alloc(&keeper, 100), nullptr);
    Image* first = make_banded_image(6, 0xFF);
    ASSERT_NE(first, nullptr);
    const int64_t band_size = first->bands[0].size;
    void* first_bytes = first->bands[5].block->data;
    int64_t in_use = mem_in_use();
    image_destroy(&first);
    EXPECT_EQ(mem_in_use(), in_use - 6 * band_size);
    EXPECT_EQ(mem_pool_bytes(), 6 * band_size);

    // A new band of the same size takes the most recently released memory, cleared.
    Image* second = nullptr;
    ASSERT_EQ(image_create(chunk / 4, 6, 32, &second), nullptr);
    const uint8_t* bytes = nullptr;
    ASSERT_EQ(image_row_read(second, 0, &bytes), nullptr);
    EXPECT_EQ(second->bands[0].block->data, first_bytes);
    EXPECT_EQ(mem_pool_bytes(), 5 * band_size);
    for (int32_t i = 0; i < chunk; ++i) ASSERT_EQ(bytes[i], 0) << i;
    uint8_t* row = nullptr;
    ASSERT_EQ(image_row_write(second, 1, &row), nullptr);
    row[7] = 0x42;
    ASSERT_EQ(image_row_read(second, 1, &bytes), nullptr);
    for (int32_t i = 0; i < chunk; ++i) ASSERT_EQ(bytes[i], i == 7 ? 0x42 : 0) << i;

    // Copies for writing take pooled memory too (and are filled whole from their source).
    Image* copy = nullptr;
    ASSERT_EQ(image_copy(second, &copy), nullptr);
    ASSERT_EQ(image_row_write(copy, 1, &row), nullptr);
    EXPECT_EQ(mem_pool_bytes(), 3 * band_size);
    EXPECT_EQ(row[7], 0x42);
    EXPECT_EQ(row[8], 0);

    image_destroy(&copy);
    image_destroy(&second);
    EXPECT_EQ(mem_pool_bytes(), 6 * band_size);
    // Once nothing is in memory the pool goes back to the heap.
    EXPECT_EQ(mem_release(&keeper), nullptr);
    EXPECT_EQ(mem_pool_bytes(), 0);
}

// The pool never holds memory the limit does not allow: it is trimmed before any band is written
// out to make room, it keeps nothing that would take the total over the limit, and a lower limit
// trims it.
TEST_F(ImageTest, PoolStaysWithinTheLimit)
{
    ASSERT_EQ(mem_set_limit(8 * chunk), nullptr);
    MemBlock* keeper = nullptr;
    ASSERT_EQ(mem_alloc(&keeper, 100), nullptr);
    Image* first = make_banded_image(6, 1);
    image_destroy(&first);
    ASSERT_GT(mem_pool_bytes(), 0);
    EXPECT_LE(mem_in_use() + mem_pool_bytes(), 8 * chunk);

    // Bands of another size: the pool makes way, nothing goes to the scrap file.
    Image* other = nullptr;
    ASSERT_EQ(image_create(1000, 7 * 8, 32, &other), nullptr);  // 8 rows of 4000 bytes a band
    ASSERT_NE(other->bands[0].size, int64_t{chunk} + 60);
    for (int32_t row = 0; row < other->height; ++row) {
        uint8_t* bytes = nullptr;
        ASSERT_EQ(image_row_write(other, row, &bytes), nullptr) << row;
        EXPECT_LE(mem_in_use() + mem_pool_bytes(), 8 * chunk) << row;
    }
    EXPECT_EQ(count_swapped_out(other), 0);
    EXPECT_FALSE(scrap_file_open());

    // Swapping out keeps the written-out band's memory for the band coming in.
    Image* big = make_banded_image(10, 2);
    ASSERT_NE(big, nullptr);
    EXPECT_GT(count_swapped_out(other) + count_swapped_out(big), 0);
    EXPECT_LE(mem_in_use() + mem_pool_bytes(), 8 * chunk);
    const uint8_t* back = nullptr;
    ASSERT_EQ(image_row_read(other, 0, &back), nullptr);  // something stays in memory
    image_destroy(&big);
    EXPECT_LE(mem_in_use() + mem_pool_bytes(), 8 * chunk);
    ASSERT_GT(mem_pool_bytes(), 4 * chunk);

    ASSERT_EQ(mem_set_limit(4 * chunk), nullptr);
    EXPECT_LE(mem_in_use() + mem_pool_bytes(), 4 * chunk);
    for (int32_t row = 0; row < other->height; ++row) {
        const uint8_t* bytes = nullptr;
        ASSERT_EQ(image_row_read(other, row, &bytes), nullptr) << row;
        EXPECT_LE(mem_in_use() + mem_pool_bytes(), 4 * chunk) << row;
    }
    image_destroy(&other);
    EXPECT_EQ(mem_release(&keeper), nullptr);
}

// A read back that fails leaves the block swapped out with its piece, to be tried again.
TEST_F(ImageTest, ReadBackFailureKeepsThePiece)
{
    ASSERT_EQ(mem_set_limit(8 * chunk), nullptr);
    Image* image = make_banded_image(10, 7);
    ASSERT_TRUE(image->bands[0].block->flags & MEM_SWAPPED_OUT);
    // Shorten the scrap file behind the manager's back.
    std::string path = scrap_file_path();
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    // With room to spare no other band is written out, so the read finds the file empty.
    ASSERT_EQ(mem_set_limit(20 * chunk), nullptr);
    ScrapPiece* piece = image->bands[0].block->piece;
    int64_t in_use = mem_in_use();
    const uint8_t* bytes = nullptr;
    tk_err err = image_row_read(image, 0, &bytes);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, TK_ERR_READ);
    EXPECT_TRUE(image->bands[0].block->flags & MEM_SWAPPED_OUT);
    EXPECT_EQ(image->bands[0].block->piece, piece);
    EXPECT_EQ(mem_in_use(), in_use);
    image_destroy(&image);
}

}  // namespace
