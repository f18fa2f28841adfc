// The buffered stream on files, on its own buffer and on the memory source and sink.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <random>
#include <string>

#include "tests/support/qx_test.h"
#include "tests/toolkit/with_messages.h"
#include "toolkit/base/heap.h"
#include "toolkit/base/messages.h"
#include "toolkit/files/memfile.h"
#include "toolkit/files/stream.h"

namespace {

// 0 stands for no error.
int number_of(tk_err err) { return err ? err->number : 0; }

class Stream : public WithMessages {
protected:
    // The memory source and sink are cleared after each test so none is left set for the next one,
    // even after a test that failed part-way.
    void TearDown() override
    {
        tk_memsrc_clear();
        tk_memsink_free();
        WithMessages::TearDown();
    }
};

// Random reads, writes, seeks and single bytes against a plain string that does the same: the
// stream must agree with it at every step and in the file it leaves, whatever the buffer size.
void run_against_model(tk_stream* stream, std::string* model, std::mt19937& random, bool growing_buffer)
{
    // The position the model expects the stream to be at.
    int64_t position = 0;
    for (int step = 0; step < 1500; ++step) {
        // Seven choices; 5 falls to the default and checks tell.
        switch (random() % 7) {
        case 0: {  // block write, sometimes larger than the buffer
            // One length in four may reach 699, more than every buffer in the memory-only test and
            // most in the file test; the rest stay under 40.
            size_t length = random() % (random() % 4 == 0 ? 700 : 40);
            std::string data;
            for (size_t i = 0; i < length; ++i) data += static_cast<char>('a' + random() % 26);
            ASSERT_EQ(tk_stream_write_all(stream, data.data(), length), nullptr);
            // After a seek past the end the model fills the gap with zero bytes, so the stream
            // must do the same.
            if (static_cast<size_t>(position) > model->size()) model->resize(static_cast<size_t>(position), '\0');
            // Overwrites as much of the old contents as lies ahead and appends the rest.
            model->replace(static_cast<size_t>(position), std::min(length, model->size() - static_cast<size_t>(position)),
                           data);
            position += static_cast<int64_t>(length);
            break;
        }
        case 1: {  // block read
            size_t length = random() % (random() % 4 == 0 ? 700 : 40);
            std::string data(length, '?');
            size_t count = 0;
            ASSERT_EQ(tk_stream_read(stream, data.data(), length, &count), nullptr);
            // Nothing at or past the end; otherwise the smaller of the length asked for and what
            // remains.
            size_t expected = static_cast<size_t>(position) >= model->size()
                                  ? 0
                                  : std::min(length, model->size() - static_cast<size_t>(position));
            ASSERT_EQ(count, expected) << "step " << step;
            if (count) {
                ASSERT_EQ(data.substr(0, count), model->substr(static_cast<size_t>(position), count)) << step;
            }
            position += static_cast<int64_t>(count);
            break;
        }
        case 2: {  // seek anywhere, a little past the end too
            // Up to 19 bytes past the end.
            position = static_cast<int64_t>(random() % (model->size() + 20));
            ASSERT_EQ(tk_stream_seek(stream, position), nullptr);
            break;
        }
        case 6: {  // a short step, so positions just around the buffer's edges come up often
            int64_t offset = static_cast<int64_t>(random() % 7) - 3;
            // Clamped so the step never goes before position 0.
            if (position + offset < 0) offset = -position;
            ASSERT_EQ(tk_stream_seek_by(stream, offset), nullptr);
            position += offset;
            break;
        }
        case 3: {
            int byte = 0;
            ASSERT_EQ(tk_stream_getc(stream, &byte), nullptr);
            // -1 at or past the end, and then the position stays where it is.
            int expected = static_cast<size_t>(position) < model->size()
                               ? static_cast<unsigned char>((*model)[static_cast<size_t>(position)])
                               : -1;
            ASSERT_EQ(byte, expected) << "step " << step;
            if (byte >= 0) ++position;
            break;
        }
        case 4: {
            char c = static_cast<char>('A' + random() % 26);
            ASSERT_EQ(tk_stream_putc(stream, c), nullptr);
            // A byte written past the end also pads the gap with zeros.
            if (static_cast<size_t>(position) >= model->size()) model->resize(static_cast<size_t>(position) + 1, '\0');
            (*model)[static_cast<size_t>(position)] = c;
            ++position;
            break;
        }
        default: {
            int64_t told = -1;
            ASSERT_EQ(tk_stream_tell(stream, &told), nullptr);
            ASSERT_EQ(told, position);
            break;
        }
        }
    }
    if (growing_buffer) {
        // With a memory-only stream the buffer holds the whole contents, and valid counts its
        // bytes.
        ASSERT_EQ(std::string(stream->buffer, static_cast<size_t>(stream->valid)), *model);
    }
}

TEST_F(Stream, FileStreamAgreesWithAModelForEveryBufferSize)
{
    // Sizes such as 1, 2, 7 and 129 put buffer edges at odd places; each size seeds its own
    // generator so a failure repeats.
    for (int64_t buffer_size : {1, 2, 7, 64, 129, 256, 4096}) {
        std::mt19937 random(static_cast<unsigned>(buffer_size));
        std::string path = dir + "/model-" + std::to_string(buffer_size);
        std::string model;
        tk_stream stream;
        ASSERT_EQ(tk_stream_open(path.c_str(), "w", buffer_size, &stream), nullptr);
        run_against_model(&stream, &model, random, false);
        ASSERT_EQ(tk_stream_close(&stream, nullptr), nullptr);
        ASSERT_EQ(qx_test::read_file(path), model) << "buffer " << buffer_size;

        // Reopened for update, the contents are kept and the same agreement holds.
        ASSERT_EQ(tk_stream_open(path.c_str(), "u", buffer_size, &stream), nullptr);
        run_against_model(&stream, &model, random, false);
        ASSERT_EQ(tk_stream_close(&stream, nullptr), nullptr);
        ASSERT_EQ(qx_test::read_file(path), model) << "buffer " << buffer_size;
    }
}

TEST_F(Stream, MemoryOnlyStreamCollectsEverythingInItsGrowingBuffer)
{
    for (int64_t buffer_size : {1, 16, 300}) {
        std::mt19937 random(static_cast<unsigned>(buffer_size) + 7);
        std::string model;
        tk_stream stream;
        // A null path gives a memory-only stream; the mode letter is kept in the flags above
        // TK_STREAM_MODE_SHIFT.
        ASSERT_EQ(tk_stream_open(nullptr, "w", buffer_size, &stream), nullptr);
        EXPECT_TRUE(stream.flags & TK_STREAM_MEMORY_ONLY);
        EXPECT_EQ(stream.flags >> TK_STREAM_MODE_SHIFT & 0xFF, unsigned('w'));
        run_against_model(&stream, &model, random, true);
        ASSERT_EQ(tk_stream_close(&stream, nullptr), nullptr);
        // After the close the buffer pointer is null.
        EXPECT_EQ(stream.buffer, nullptr);
    }
}

TEST_F(Stream, WordsAndHalvesAreLittleEndian)
{
    std::string path = dir + "/words";
    tk_stream stream;
    ASSERT_EQ(tk_stream_open(path.c_str(), "w", 4096, &stream), nullptr);
    ASSERT_EQ(tk_stream_write_word(&stream, 0x11223344), nullptr);
    ASSERT_EQ(tk_stream_write_half(&stream, 0xAABB), nullptr);
    ASSERT_EQ(tk_stream_putc(&stream, 0x7F), nullptr);
    ASSERT_EQ(tk_stream_close(&stream, nullptr), nullptr);
    // Each value is written low byte first: 0x11223344 as 44 33 22 11 and 0xAABB as BB AA.
    EXPECT_EQ(qx_test::read_file(path), std::string("\x44\x33\x22\x11\xbb\xaa\x7f", 7));

    ASSERT_EQ(tk_stream_open(path.c_str(), "r", 4096, &stream), nullptr);
    // half starts with every bit set so the checks show that the reads write the whole
    // destination.
    uint32_t word = 0, half = 0xFFFFFFFF;
    ASSERT_EQ(tk_stream_read_word(&stream, &word), nullptr);
    EXPECT_EQ(word, 0x11223344u);
    ASSERT_EQ(tk_stream_read_half(&stream, &half), nullptr);
    EXPECT_EQ(half, 0xAABBu);
    int byte = 0;
    // Peek shows the last byte, 0x7F, which leaves one byte for the half read below.
    ASSERT_EQ(tk_stream_peek(&stream, &byte), nullptr);
    EXPECT_EQ(byte, 0x7F);
    // A half with only one byte left: error 3 and a destination of 0.
    half = 0xFFFFFFFF;
    tk_err err = tk_stream_read_half(&stream, &half);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, 3);
    EXPECT_STREQ(err->text, "Error reading data.");
    EXPECT_EQ(half, 0u);
    ASSERT_EQ(tk_stream_getc(&stream, &byte), nullptr);
    EXPECT_EQ(byte, -1);
    // The stream stands at its end, byte 7; seeking to -1 or back by 100 would go before the
    // start, and both fail.
    EXPECT_NE(tk_stream_seek(&stream, -1), nullptr);
    EXPECT_NE(tk_stream_seek_by(&stream, -100), nullptr);
    ASSERT_EQ(tk_stream_close(&stream, nullptr), nullptr);
}

TEST_F(Stream, OpenFailuresAndCloseErrors)
{
    tk_stream stream;
    tk_err err = tk_stream_open((dir + "/missing").c_str(), "r", 4096, &stream);
    ASSERT_NE(err, nullptr);
    // A missing file gives errno 2, ENOENT, in the text, and stream.buffer is left null.
    EXPECT_NE(std::string(err->text).find("(CreateFile) (2)"), std::string::npos);
    EXPECT_EQ(stream.buffer, nullptr);

    // Close hands back the caller's error in preference to its own.
    ASSERT_EQ(tk_stream_open((dir + "/x").c_str(), "w", 64, &stream), nullptr);
    tk_err given = tk_make_error(TK_ERR_SAVE_CANCELLED);
    // The caller's error comes back from the close as given.
    EXPECT_EQ(number_of(tk_stream_close(&stream, given)), TK_ERR_SAVE_CANCELLED);

    // ... with its text as it was, although flushing fails as well (the disk is full) and system
    // errors share one block.
    if (access("/dev/full", W_OK) != 0) return;
    ASSERT_EQ(tk_stream_open("/dev/full", "w", 64, &stream), nullptr);
    ASSERT_EQ(tk_stream_write_all(&stream, "data", 4), nullptr);
    given = tk_os_error(EACCES, "Given", "%s", "the caller's");
    // The text is copied before the close, so a rewrite of a shared error block during the close
    // would show as a mismatch.
    const std::string text = given->text;
    tk_err back = tk_stream_close(&stream, given);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->number, EACCES);
    EXPECT_EQ(std::string(back->text), text);
}

std::vector<std::string> folder_names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (struct dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);  // hidden names too: the replacements are hidden
        closedir(dir);
    }
    // Sorted so comparisons do not depend on the directory's order.
    std::sort(names.begin(), names.end());
    return names;
}

// A file written afresh takes the old one's place only when all went well.
TEST_F(Stream, AFailedSaveLeavesTheOldFile)
{
    std::string path = dir + "/picture.spr";
    ASSERT_TRUE(qx_test::write_file(path, "old contents"));
    // The mode is set so the replacement can be checked to keep it.
    chmod(path.c_str(), 0640);

    tk_stream stream;
    ASSERT_EQ(tk_stream_open(path.c_str(), "w", 64, &stream), nullptr);
    std::string big(1000, 'n');
    ASSERT_EQ(tk_stream_write_all(&stream, big.data(), big.size()), nullptr);
    EXPECT_EQ(qx_test::read_file(path), "old contents");  // untouched while writing
    tk_err cancelled = tk_make_error(TK_ERR_SAVE_CANCELLED);
    EXPECT_EQ(number_of(tk_stream_close(&stream, cancelled)), TK_ERR_SAVE_CANCELLED);
    EXPECT_EQ(qx_test::read_file(path), "old contents");
    // The cancelled save leaves nothing behind, hidden replacement included.
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"picture.spr"});  // no leftovers

    ASSERT_EQ(tk_stream_open(path.c_str(), "w", 64, &stream), nullptr);
    ASSERT_EQ(tk_stream_write_all(&stream, "new", 3), nullptr);
    ASSERT_EQ(tk_stream_close(&stream, nullptr), nullptr);
    EXPECT_EQ(qx_test::read_file(path), "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The new file keeps the old one's 0640 mode.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folder_names(dir), std::vector<std::string>{"picture.spr"});

    // Through a link the link's file gets the new contents and the link stays a link.
    std::string link = dir + "/link.spr";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    ASSERT_EQ(tk_stream_open(link.c_str(), "w", 64, &stream), nullptr);
    ASSERT_EQ(tk_stream_write_all(&stream, "via link", 8), nullptr);
    ASSERT_EQ(tk_stream_close(&stream, nullptr), nullptr);
    // Writing through a link replaces the file it points to, and the link itself is still a link
    // afterwards.
    EXPECT_EQ(qx_test::read_file(path), "via link");
    struct stat link_st;
    ASSERT_EQ(lstat(link.c_str(), &link_st), 0);
    EXPECT_TRUE(S_ISLNK(link_st.st_mode));

    // A new file appears only at the close.
    std::string fresh = dir + "/fresh.spr";
    ASSERT_EQ(tk_stream_open(fresh.c_str(), "w", 64, &stream), nullptr);
    // Before the close the new file does not exist under its name.
    EXPECT_FALSE(qx_test::file_exists(fresh));
    ASSERT_EQ(tk_stream_close(&stream, nullptr), nullptr);
    EXPECT_TRUE(qx_test::file_exists(fresh));
    // In a folder that does not exist the open fails, naming the file.
    tk_err err = tk_stream_open((dir + "/none/x.spr").c_str(), "w", 64, &stream);
    ASSERT_NE(err, nullptr);
    // The message names the path after errno 2.
    EXPECT_NE(std::string(err->text).find("(CreateFile) (2) (" + dir + "/none/x.spr)"), std::string::npos);
}

TEST_F(Stream, LargeReadsBypassTheBuffer)
{
    std::string path = dir + "/large";
    std::string data(10000, '\0');
    // Each byte is i * 7 truncated to a char, so a byte read from the wrong place shows.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(qx_test::write_file(path, data));
    tk_stream stream;
    ASSERT_EQ(tk_stream_open(path.c_str(), "r", 1024, &stream), nullptr);
    std::string out(9000, '\0');
    ASSERT_EQ(tk_stream_read_all(&stream, out.data(), out.size()), nullptr);
    // With a 1024-byte buffer, 9000 bytes are 8 whole buffers, 8192 bytes, read straight into the
    // caller's memory, and the last 808 come from a buffer loaded from offset 8192.
    EXPECT_EQ(out, data.substr(0, 9000));
    // 8 whole buffers went straight to the caller; the buffer holds what follows them.
    EXPECT_EQ(stream.start, 8192);
    size_t count = 0;
    ASSERT_EQ(tk_stream_read(&stream, out.data(), 5000, &count), nullptr);
    // Only 10000 - 9000 = 1000 bytes remain; tk_stream_read reports the short count without error,
    // while read_all of one more byte then fails.
    EXPECT_EQ(count, 1000u);
    EXPECT_NE(tk_stream_read_all(&stream, out.data(), 1), nullptr);
    ASSERT_EQ(tk_stream_close(&stream, nullptr), nullptr);
}

TEST_F(Stream, MemorySourceAndSink)
{
    const char bytes[] = "BM memory bytes";
    tk_memsrc_set(bytes, sizeof bytes - 1);
    tk_stream stream;
    // Reading streams read the source even when a path is given.
    ASSERT_EQ(tk_stream_open("/no/such/file", "r", 4, &stream), nullptr);
    EXPECT_TRUE(stream.flags & TK_STREAM_MEMORY);
    char out[32] = {};
    size_t count = 0;
    ASSERT_EQ(tk_stream_read(&stream, out, sizeof out, &count), nullptr);
    EXPECT_EQ(count, sizeof bytes - 1);
    EXPECT_STREQ(out, bytes);
    // The source cannot be written through its stream.
    EXPECT_EQ(tk_stream_write_all(&stream, "x", 1), nullptr);  // into the buffer for now
    EXPECT_EQ(tk_stream_close(&stream, nullptr)->number, 4);
    EXPECT_STREQ(bytes, "BM memory bytes");
    tk_memsrc_clear();

    char* block = nullptr;
    size_t size = 0;
    // The sink is given the places where the block and its size are stored at close.
    tk_memsink_set(&block, &size);
    ASSERT_EQ(tk_stream_open("/no/such/file", "w", 4, &stream), nullptr);
    EXPECT_TRUE(stream.flags & TK_STREAM_MEMORY);
    ASSERT_EQ(tk_stream_write_all(&stream, "header..", 8), nullptr);
    std::string body(5000, 'b');
    ASSERT_EQ(tk_stream_write_all(&stream, body.data(), body.size()), nullptr);
    // Writers may go back to patch a header.
    ASSERT_EQ(tk_stream_seek(&stream, 6), nullptr);
    // 0x4142 goes in low byte first, 'B' then 'A', over bytes 6 and 7.
    ASSERT_EQ(tk_stream_write_half(&stream, 0x4142), nullptr);
    ASSERT_EQ(tk_stream_close(&stream, nullptr), nullptr);
    ASSERT_NE(block, nullptr);
    // Seeking back did not shrink the result: 8 + 5000 bytes.
    EXPECT_EQ(size, 5008u);
    EXPECT_EQ(std::string(block, 8), "headerBA");
    EXPECT_EQ(std::string(block + 8, 5000), body);
    // The block is allocated in whole multiples of 4096 bytes.
    EXPECT_EQ(tk_heap_size(&block) % 4096, 0);
    tk_memsink_free();
    // Freeing the sink nulls the block and zeroes the size through the pointers it was given.
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(tk_memsink_active());
}

}  // namespace
