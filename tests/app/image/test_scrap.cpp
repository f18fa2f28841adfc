// The scrap space allocator and the temporary file numbers of the run directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/os_scrap_file.h"
#include "tests/app/image/image_fixture.h"

namespace {

using qx_test::ImageTest;

// One kilobyte; every scrap piece length is a whole multiple of it.
constexpr int64_t K = 1024;

// Walks the free list of every size class, so tests can count and inspect free space without
// knowing which class each piece landed in.
std::vector<const ScrapPiece*> free_pieces()
{
    std::vector<const ScrapPiece*> pieces;
    for (int32_t size_class = 0; size_class < SCRAP_CLASSES; ++size_class)
        for (const ScrapPiece* piece = scrap_free_list(size_class); piece; piece = piece->list_next)
            pieces.push_back(piece);
    return pieces;
}

// Allocates scrap space and records a test failure on error. It returns the piece, or null if none
// came back.
ScrapPiece* take(int64_t bytes)
{
    ScrapPiece* piece = nullptr;
    EXPECT_EQ(scrap_space_alloc(bytes, &piece), nullptr);
    return piece;
}

TEST_F(ImageTest, ScrapSpaceIsWholeKilobytes)
{
    struct Case {
        int64_t request, length;
    } cases[] = {{1025, 2 * K}, {1024, K}, {1, K}, {32828, 33 * K}, {0, K}};
    for (const Case& c : cases) {
        ScrapPiece* piece = take(c.request);
        EXPECT_EQ(piece->length, c.length) << c.request;
        EXPECT_EQ(piece->offset, 0);
        EXPECT_EQ(scrap_space_free(piece), nullptr);
        EXPECT_EQ(scrap_length(), 0);
    }
}

TEST_F(ImageTest, ScrapFreeingMergesNeighbours)
{
    // Laid out end to end: a at 0 (4K), b at 4K (8K), c at 12K (2K) and d at 14K (1K), 15K in all.
    ScrapPiece* a = take(4 * K);
    ScrapPiece* b = take(8 * K);
    ScrapPiece* c = take(2 * K);
    ScrapPiece* d = take(K);  // keeps the others from being the end of the file
    EXPECT_EQ(scrap_length(), 15 * K);
    EXPECT_EQ(scrap_live_pieces(), 4);
    ASSERT_EQ(scrap_space_free(a), nullptr);
    ASSERT_EQ(scrap_space_free(c), nullptr);
    EXPECT_EQ(free_pieces().size(), 2u);
    // Freeing b joins the free a before it and the free c after it into one 14K piece at 0. Live
    // pieces then count that free piece and d, which makes 2.
    ASSERT_EQ(scrap_space_free(b), nullptr);
    std::vector<const ScrapPiece*> pieces = free_pieces();
    ASSERT_EQ(pieces.size(), 1u) << "three free neighbours become one piece";
    EXPECT_EQ(pieces[0]->offset, 0);
    EXPECT_EQ(pieces[0]->length, 14 * K);
    // Class 13 fits the floor of log2 of 14336, since 14K lies between 8K and 16K. The next test
    // agrees: 5K and 6K are class 12 and 64K is class 16.
    EXPECT_EQ(pieces[0]->size_class, 13);
    EXPECT_EQ(scrap_live_pieces(), 2);
    EXPECT_EQ(scrap_length(), 15 * K);
    // Freeing the last piece shrinks the file past the free piece before it as well.
    ASSERT_EQ(scrap_space_free(d), nullptr);
    EXPECT_EQ(scrap_length(), 0);
    EXPECT_EQ(scrap_live_pieces(), 0);
    EXPECT_TRUE(free_pieces().empty());
}

TEST_F(ImageTest, ScrapBestFitThenFirstFitThenGrowth)
{
    // Free pieces of 6K and 5K (both class 12) and 64K (class 16), kept apart by used pieces.
    ScrapPiece* six = take(6 * K);
    ScrapPiece* gap1 = take(K);
    ScrapPiece* five = take(5 * K);
    ScrapPiece* gap2 = take(K);
    ScrapPiece* big = take(64 * K);
    ScrapPiece* gap3 = take(K);
    int64_t five_offset = five->offset;
    int64_t big_offset = big->offset;
    ASSERT_EQ(scrap_space_free(six), nullptr);
    ASSERT_EQ(scrap_space_free(five), nullptr);
    ASSERT_EQ(scrap_space_free(big), nullptr);
    int64_t length = scrap_length();

    ScrapPiece* best = take(5 * K);  // best fit in its class: the 5K piece, not the 6K one
    EXPECT_EQ(best->offset, five_offset);
    EXPECT_EQ(best->length, 5 * K);

    // 9K belongs in class 13 (8K to 16K), which holds nothing. The search moves to higher classes
    // and splits the 64K piece at 13K into the 9K taken and a 55K remainder at 22K.
    ScrapPiece* larger = take(9 * K);  // class 13 is empty; the first fit above is the 64K piece
    EXPECT_EQ(larger->offset, big_offset);
    EXPECT_EQ(larger->length, 9 * K);
    std::vector<const ScrapPiece*> pieces = free_pieces();
    ASSERT_EQ(pieces.size(), 2u);  // the 6K piece and the 55K remainder
    bool found_rest = false;
    for (const ScrapPiece* piece : pieces)
        if (piece->offset == big_offset + 9 * K) found_rest = piece->length == 55 * K;
    EXPECT_TRUE(found_rest);
    EXPECT_EQ(scrap_length(), length) << "the file never grows while a fitting piece is free";

    // Neither free piece, 6K nor 55K, can hold 128K, so the file grows and the piece starts at the
    // old end, 78K.
    ScrapPiece* grown = take(128 * K);
    EXPECT_EQ(grown->offset, length);
    EXPECT_EQ(scrap_length(), length + 128 * K);

    for (ScrapPiece* piece : {best, larger, grown, gap1, gap2, gap3}) ASSERT_EQ(scrap_space_free(piece), nullptr);
    EXPECT_EQ(scrap_live_pieces(), 0);
    EXPECT_EQ(scrap_length(), 0);
}

TEST_F(ImageTest, ScrapOffsetsBeyondTwoGigabytes)
{
    // Four 1 GiB pieces put the last at offset 3 GiB, past what a signed 32-bit value holds, so
    // offsets and lengths must stay 64-bit.
    const int64_t gigabyte = int64_t{1} << 30;
    ScrapPiece* pieces[4];
    for (ScrapPiece*& piece : pieces) piece = take(gigabyte);
    EXPECT_EQ(pieces[3]->offset, 3 * gigabyte);
    EXPECT_EQ(scrap_length(), 4 * gigabyte);
    ASSERT_EQ(scrap_space_free(pieces[0]), nullptr);
    ASSERT_EQ(scrap_space_free(pieces[1]), nullptr);
    std::vector<const ScrapPiece*> free_list = free_pieces();
    ASSERT_EQ(free_list.size(), 1u);
    EXPECT_EQ(free_list[0]->length, 2 * gigabyte);
    EXPECT_EQ(free_list[0]->size_class, SCRAP_CLASSES - 1) << "the top class holds every longer piece";
    // gigabyte + 5 rounds up to gigabyte + 1K and is cut from the front of the merged 2 GiB piece
    // at offset 0.
    ScrapPiece* again = take(gigabyte + 5);
    EXPECT_EQ(again->offset, 0);
    EXPECT_EQ(again->length, gigabyte + K);
    for (ScrapPiece* piece : {again, pieces[2], pieces[3]}) ASSERT_EQ(scrap_space_free(piece), nullptr);
    EXPECT_EQ(scrap_live_pieces(), 0);
}

TEST_F(ImageTest, ScrapFileRoundTrip)
{
    // The two buffers hold different byte patterns, so a read from the wrong offset cannot match.
    std::vector<uint8_t> first(5000), second(3000), back(5000);
    for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint8_t>(i * 13);
    for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint8_t>(i * 7 + 1);
    ScrapPiece* a = nullptr;
    ScrapPiece* b = nullptr;
    // 5000 bytes take a 5K piece at 0 and 3000 bytes a 3K piece at 5K. The file is number 1 of the
    // run directory, F01.
    ASSERT_EQ(scrap_write(first.data(), 5000, &a), nullptr);
    ASSERT_EQ(scrap_write(second.data(), 3000, &b), nullptr);
    std::string path = scrap_file_path();
    EXPECT_EQ(path, scrap_base + "/Quorix0/F01");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "scrap files are private";
    // Reading b before a shows each piece is read back from its own offset, whatever the write
    // order.
    ASSERT_EQ(scrap_read(b, back.data(), 3000), nullptr);
    EXPECT_EQ(std::memcmp(back.data(), second.data(), 3000), 0);
    ASSERT_EQ(scrap_read(a, back.data(), 5000), nullptr);
    EXPECT_EQ(back, first);
    ASSERT_EQ(scrap_free(b), nullptr);
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 5 * K) << "the file is cut back to its last piece";
    // Freeing b, the last piece, already cut the file to 5K; freeing a, the only piece left,
    // deletes the file.
    ASSERT_EQ(scrap_free(a), nullptr);
    EXPECT_FALSE(qx_test::file_exists(path));
}

TEST_F(ImageTest, TempFilePaths)
{
    // Numbers split into 5-bit groups. Each nonzero group above group 0 adds a Dnn directory, and
    // a nonzero group 0 ends the path with Fnn. For example, 32 has group 1 = 1 and group 0 = 0,
    // so it names D01 itself, while (1 << 25) | 7 has group 5 = 1 and group 0 = 7, giving D01/F07.
    struct Case {
        int32_t number;
        const char* tail;
    } cases[] = {
        {0, ""},
        {1, "/F01"},
        {31, "/F31"},
        {32, "/D01"},
        {33, "/D01/F01"},
        {1025, "/D01/F01"},        // group 2 is 1, group 1 is 0, group 0 is 1
        {1024 + 64 + 3, "/D01/D02/F03"},
        {(1 << 25) | 7, "/D01/F07"},
    };
    int32_t first = 0;
    // The first number taken is 1, since 0 names the run directory itself.
    ASSERT_EQ(temp_file_take(&first), nullptr);
    EXPECT_EQ(first, 1);
    std::string run = scrap_base + "/Quorix0";
    EXPECT_EQ(std::string(temp_run_dir()), run);
    for (const Case& c : cases) {
        char path[1024];
        ASSERT_EQ(temp_file_path(c.number, path, sizeof path), nullptr);
        EXPECT_EQ(std::string(path), run + c.tail) << c.number;
    }
    char small[8];
    // An 8-byte buffer cannot hold the path, so the call fails with TK_ERR_STRING_TOO_LONG.
    EXPECT_EQ(temp_file_path(1, small, sizeof small)->number, TK_ERR_STRING_TOO_LONG);
    temp_file_free(first);
}

TEST_F(ImageTest, TempNumbersMakeAndRemoveSubdirectories)
{
    std::vector<int32_t> numbers;
    // Taking 32 numbers gives 1 to 31 and then 33. Number 32 is the subdirectory D01, which 33
    // needs.
    for (int i = 0; i < 32; ++i) {
        int32_t number = 0;
        ASSERT_EQ(temp_file_take(&number), nullptr);
        numbers.push_back(number);
    }
    EXPECT_EQ(numbers[30], 31);
    EXPECT_EQ(numbers[31], 33) << "32 is the subdirectory D01";
    std::string d01 = scrap_base + "/Quorix0/D01";
    struct stat info;
    ASSERT_EQ(stat(d01.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    // Freed numbers are handed out again lowest first.
    temp_file_free(5);
    int32_t again = 0;
    ASSERT_EQ(temp_file_take(&again), nullptr);
    EXPECT_EQ(again, 5) << "the first free number";

    // Freeing 33, the only file in D01, removes D01.
    temp_file_free(33);
    EXPECT_FALSE(qx_test::file_exists(d01)) << "emptied subdirectories go";
    for (int32_t number : numbers) temp_file_free(number);
    EXPECT_TRUE(qx_test::file_exists(scrap_base + "/Quorix0")) << "the run directory stays until shutdown";
    temp_files_shutdown();
    EXPECT_FALSE(qx_test::file_exists(scrap_base + "/Quorix0"));
}

TEST_F(ImageTest, StartUpRemovesEarlierRuns)
{
    temp_files_shutdown();
    // Start-up removes only entries named Quorix followed by digits, whether directory or plain
    // file. Quorix alone, Quorix1a and Other3 do not match and stay.
    for (const char* name : {"Quorix0", "Quorix12", "Quorix", "Quorix1a", "Other3", "Quorix7"})
        ASSERT_TRUE(os_scrap_make_dirs((scrap_base + "/" + name).c_str()));
    ASSERT_TRUE(qx_test::write_file(scrap_base + "/Quorix0/F01", "left over"));
    ASSERT_TRUE(qx_test::write_file(scrap_base + "/Quorix5", "a file"));
    // Quorix7 belongs to a copy of the program that is still running.
    int lock = -1;
    // Holding this lock keeps Quorix7 through temp_files_init even though its name matches.
    ASSERT_TRUE(os_scrap_lock_dir((scrap_base + "/Quorix7").c_str(), &lock));

    ASSERT_EQ(temp_files_init(), nullptr);
    EXPECT_FALSE(qx_test::file_exists(scrap_base + "/Quorix0"));
    EXPECT_FALSE(qx_test::file_exists(scrap_base + "/Quorix12"));
    EXPECT_FALSE(qx_test::file_exists(scrap_base + "/Quorix5"));
    EXPECT_TRUE(qx_test::file_exists(scrap_base + "/Quorix"));
    EXPECT_TRUE(qx_test::file_exists(scrap_base + "/Quorix1a"));
    EXPECT_TRUE(qx_test::file_exists(scrap_base + "/Other3"));
    EXPECT_TRUE(qx_test::file_exists(scrap_base + "/Quorix7"));

    // A run directory that another copy holds is left to it; this run takes the next name.
    ASSERT_TRUE(os_scrap_make_dirs((scrap_base + "/Quorix0").c_str()));
    // With Quorix0 present again, the first take makes this run's directory Quorix1.
    int32_t number = 0;
    ASSERT_EQ(temp_file_take(&number), nullptr);
    EXPECT_EQ(std::string(temp_run_dir()), scrap_base + "/Quorix1");
    temp_file_free(number);
    os_scrap_unlock_dir(lock);
}

TEST_F(ImageTest, EmptyScrapPathUsesTheCacheDirectory)
{
    temp_files_shutdown();
    // An empty scrap path puts the run directory under XDG_CACHE_HOME, in quorix.
    ASSERT_EQ(temp_set_scrap_path(""), nullptr);
    ASSERT_EQ(temp_files_init(), nullptr);
    int32_t number = 0;
    ASSERT_EQ(temp_file_take(&number), nullptr);
    std::string expected = std::string(getenv("XDG_CACHE_HOME")) + "/quorix/Quorix0";
    EXPECT_EQ(std::string(temp_run_dir()), expected);
    temp_file_free(number);
    // A 300-character scrap path is refused with TK_ERR_STRING_TOO_LONG.
    EXPECT_EQ(temp_set_scrap_path(std::string(300, 'a').c_str())->number, TK_ERR_STRING_TOO_LONG);
}

}  // namespace
