// GIF: round trips through the writer and the reader (and ImageMagick), code streams made by hand
// that break the rules, and the writer's choices.
#include <gtest/gtest.h>

#include <cstring>

#include "app/formats/codec.h"
#include "app/formats/gif.h"
#include "app/image/palette.h"
#include "tests/app/formats/dispatch_fixture.h"

using namespace qx_test;

namespace {

using Bytes = std::string;

// Codes packed least significant bit first into data sub-blocks of at most 255 bytes.
struct CodePacker {
    // The whole bytes packed so far, before they are split into sub-blocks.
    Bytes bytes;
    // The accumulator holds bits not yet written out, and pending counts them; pending is always
    // below 8 after put returns.
    uint32_t accumulator = 0;
    int pending = 0;
    void put(int code, int bits)
    {
        // The code is placed above the pending bits. Pending below 8 plus a code of up to 13 bits
        // fits in 32.
        accumulator |= static_cast<uint32_t>(code) << pending;
        pending += bits;
        // Low bytes are moved out while at least eight bits wait, so codes come out least
        // significant bit first.
        while (pending >= 8) {
            bytes += static_cast<char>(accumulator & 0xFF);
            accumulator >>= 8;
            pending -= 8;
        }
    }
    Bytes blocks(bool terminate = true)
    {
        // A partial last byte is flushed with its high bits zero.
        if (pending > 0) bytes += static_cast<char>(accumulator & 0xFF);
        pending = 0;
        Bytes out;
        // The bytes are split into length-prefixed sub-blocks; for example, 600 bytes become
        // blocks of 255, 255 and 90.
        for (size_t at = 0; at < bytes.size(); at += 255) {
            size_t length = std::min<size_t>(255, bytes.size() - at);
            out += static_cast<char>(length);
            out += bytes.substr(at, length);
        }
        // A zero-length block ends the data. Without it the data stays open, as in the "file ends
        // inside the data" case.
        if (terminate) out += '\0';
        return out;
    }
};

// Appends VALUE as a little-endian 16-bit field.
void put16(Bytes& out, int value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// A GIF file of one image: a global table of ENTRIES greys, the descriptor, EXTENSIONS before it,
// the minimum code size and DATA (sub-blocks).
Bytes gif_file(int width, int height, int entries, int minimum, const Bytes& data, bool interlaced = false,
               const Bytes& extensions = "")
{
    Bytes file = "GIF89a";
    put16(file, width);
    put16(file, height);
    int size_bits = 0;
    while ((2 << size_bits) < entries) ++size_bits;
    // The top bit marks a global table, with its size in the low bits.
    file += static_cast<char>(0x80 | size_bits);
    // The background index and the aspect byte are both zero.
    file += '\0';
    file += '\0';
    // Greys are spread evenly over the table; 4 entries give 0, 85, 170 and 255.
    for (int i = 0; i < (2 << size_bits); ++i) file += Bytes(3, static_cast<char>(i * 255 / ((2 << size_bits) - 1)));
    file += extensions;
    // The image descriptor places the image at 0, 0 and covers the full screen size.
    file += ',';
    put16(file, 0);
    put16(file, 0);
    put16(file, width);
    put16(file, height);
    // 0x40 marks the image as interlaced.
    file += static_cast<char>(interlaced ? 0x40 : 0);
    file += static_cast<char>(minimum);
    return file + data + ";";
}

class GifTest : public FormatTest {
protected:
    void SetUp() override
    {
        FormatTest::SetUp();
        dir = temp_dir();
        // The GIF settings start at their defaults, and TearDown restores them, so tests that set
        // interlace do not affect later ones.
        gif_settings = GIF_DEFAULTS;
    }
    void TearDown() override
    {
        gif_settings = GIF_DEFAULTS;
        FormatTest::TearDown();
    }

    // Decodes the first image of the file at PATH.
    tk_err decode(const std::string& path, StateOwner* out, InfoText* info = nullptr)
    {
        Stream stream(path);
        if (stream.open_error()) return stream.open_error();
        GifHeader header;
        // The header is read, then the first image. A file without one gives FMT_ERR_NO_IMAGES
        // before any decode.
        TK_TRY(gif_read_header(stream.get(), &header));
        GifFrameState frame;
        bool found = false;
        TK_TRY(gif_next_image(stream.get(), header, &frame, &found));
        if (!found) return tk_make_error(FMT_ERR_NO_IMAGES);
        InfoText ignored;
        // 90 and 45 are passed to the decoder, and the round-trip test finds them as the image's x
        // and y resolutions.
        return gif_decode(stream.get(), frame, stream.length(), 90, 45, out->out(), info ? info : &ignored);
    }
    tk_err decode_bytes(const Bytes& bytes, StateOwner* out)
    {
        // Every call writes to the same path, overwriting the previous bytes.
        std::string path = dir + "/made.gif";
        EXPECT_TRUE(write_file(path, bytes));
        return decode(path, out);
    }
    tk_err write(const std::string& path, Image* image, Image* mask)
    {
        Stream stream(path, "w");
        if (stream.open_error()) return stream.open_error();
        // The writer's result is handed to close, which reports it along with any close error.
        return stream.close(gif_write(stream.get(), image, mask));
    }

    std::string dir;
};

// A palette image of DEPTH with a pattern that leaves index 2^depth - 1 unused, so that a mask
// can take it, and a mask with a hole in it.
struct Pattern {
    StateOwner owner;
    Pattern(int depth, bool masked, int width = 37, int height = 23)
    {
        EXPECT_EQ(state_create_masked(width, height, depth, masked ? 1 : 0, owner.out()), nullptr);
        Image* image = owner.state->image;
        // The palette is the full 2^depth entries, with distinct colours from the index.
        image->palette_size = 1 << depth;
        for (int i = 0; i < image->palette_size; ++i) image->palette[i] = palette_word(i * 37 % 256, i * 91 % 256, 255 - i * 13 % 256);
        // At depth 1 the pattern is taken modulo 2, so both indexes appear. Deeper patterns are
        // taken modulo 2^depth - 1; at depth 2, for example, values run 0 to 2 and index 3 stays
        // free.
        int used = depth == 1 ? 1 : (1 << depth) - 1;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = nullptr;
            EXPECT_EQ(image_row_write(image, y, &row), nullptr);
            for (int x = 0; x < width; ++x) fmt_pixel_put(row, depth, x, static_cast<uint32_t>((x * 7 + y * 13 + x * y) % (used + (depth == 1))));
            if (!masked) continue;
            uint8_t* bits = nullptr;
            EXPECT_EQ(image_row_write(owner.state->mask, y, &bits), nullptr);
            // A mask bit is clear wherever (x + y) % 5 is zero.
            for (int x = 0; x < width; ++x) fmt_pixel_put(bits, 1, x, (x + y) % 5 != 0);
        }
    }
};

TEST_F(GifTest, RoundTripsEveryDepthWithAndWithoutMaskAndInterlace)
{
    bool magick = imagemagick_available();
    for (int depth : {1, 2, 4, 8}) {
        for (int interlace : {0, 1}) {
            for (bool masked : {false, true}) {
                SCOPED_TRACE(testing::Message() << depth << " bpp, interlace " << interlace << ", mask " << masked);
                gif_settings.interlace = interlace;
                // A 1-bit pattern uses both its indexes and has none to spare, so it is never
                // masked.
                Pattern pattern(depth, masked && depth > 1);
                FrameState* source = pattern.owner.state;
                std::string path = dir + "/round.gif";
                ASSERT_EQ(write(path, source->image, source->mask), nullptr);
                Bytes file = read_file(path);
                // A masked picture needs the GIF89a signature; an unmasked one is written as
                // GIF87a.
                EXPECT_EQ(file.substr(0, 6), source->mask ? "GIF89a" : "GIF87a");
                StateOwner back;
                InfoText info;
                ASSERT_EQ(decode(path, &back, &info), nullptr);
                Image* image = back.state->image;
                EXPECT_EQ(image->bits_per_pixel, depth);
                EXPECT_EQ(std::string(info.text).find(interlace ? "Interlace Yes" : "Interlace No") != std::string::npos, true);
                EXPECT_EQ(image->x_res, 90);
                EXPECT_EQ(image->y_res, 45);
                // A mask must come back exactly when one was written.
                ASSERT_EQ(back.state->mask != nullptr, source->mask != nullptr);
                Picture expected = picture_of(source);
                Picture got = picture_of(back.state);
                for (size_t i = 0; i < expected.pixels.size(); ++i) {
                    // Alpha is compared everywhere, but colour only where the pixel is opaque.
                    EXPECT_EQ(got.pixels[i].a, expected.pixels[i].a) << "pixel " << i;
                    if (expected.pixels[i].a) {
                        EXPECT_EQ(got.pixels[i], expected.pixels[i]) << "pixel " << i;
                    }
                }
                // The ImageMagick comparison runs only when ImageMagick is installed.
                if (!magick) continue;
                Picture reference;
                ASSERT_TRUE(imagemagick_read_rgba(path, &reference));
                for (size_t i = 0; i < expected.pixels.size(); ++i) {
                    EXPECT_EQ(reference.pixels[i].a, expected.pixels[i].a) << "pixel " << i;
                    if (expected.pixels[i].a) {
                        EXPECT_EQ(reference.pixels[i], expected.pixels[i]) << "pixel " << i;
                    }
                }
            }
        }
    }
}

TEST_F(GifTest, WriterChoices)
{
    // A 1-bit image is written with a minimum code size of 2.
    Pattern mono(1, false, 9, 3);
    std::string path = dir + "/mono.gif";
    ASSERT_EQ(write(path, mono.owner.state->image, nullptr), nullptr);
    Bytes file = read_file(path);
    // The descriptor follows the 13-byte header and a 2-entry table of 3 bytes each.
    size_t descriptor = 13 + 2 * 3;
    EXPECT_EQ(file[descriptor], ',');
    // The minimum code size byte follows ',' (1 byte), four 16-bit fields (8 bytes) and the flags
    // (1 byte), which puts it at +10.
    EXPECT_EQ(file[descriptor + 10], 2);

    // A masked 8-bit image that uses every index cannot spare one for the clear pixels.
    StateOwner full;
    // 256 × 2 pixels at 8 bits, so every index is used in each row.
    ASSERT_EQ(state_create_masked(256, 2, 8, 1, full.out()), nullptr);
    full.state->image->palette_size = 256;
    for (int y = 0; y < 2; ++y) {
        uint8_t* row = nullptr;
        ASSERT_EQ(image_row_write(full.state->image, y, &row), nullptr);
        for (int x = 0; x < 256; ++x) row[x] = static_cast<uint8_t>(x);
        uint8_t* bits = nullptr;
        ASSERT_EQ(image_row_write(full.state->mask, y, &bits), nullptr);
        // Each mask row is 32 bytes, which is 256 bits. Row 0 (0x0F in each byte) has clear
        // pixels; row 1 has none.
        std::memset(bits, y ? 0xFF : 0x0F, 32);
    }
    ASSERT_EQ(write(path, full.state->image, full.state->mask), nullptr);
    file = read_file(path);
    // With no free index there is no transparency, so the file is GIF87a and has no graphic
    // control extension.
    EXPECT_EQ(file.substr(0, 6), "GIF87a");
    EXPECT_EQ(file.find("\x21\xF9"), std::string::npos);

    // Interlace is not used for 4 rows or fewer.
    gif_settings.interlace = 1;
    for (int height : {4, 5}) {
        Pattern small(4, false, 6, height);
        ASSERT_EQ(write(path, small.owner.state->image, nullptr), nullptr);
        file = read_file(path);
        // 13 + 16 × 3 is where the descriptor starts after a 16-entry table, and +9 is its flags
        // byte.
        EXPECT_EQ(static_cast<uint8_t>(file[13 + 16 * 3 + 9]), height > 4 ? 0x40 : 0) << height << " rows";
    }

    // Sides beyond the file's 16-bit fields are refused rather than stored cut.
    StateOwner wide;
    ASSERT_EQ(state_create(65536, 1, 1, wide.out()), nullptr);
    tk_err err = write(path, wide.state->image, nullptr);
    // The refusal carries error number 0 and text that names the 65535 limit.
    EXPECT_EQ(error_number(err), 0);
    EXPECT_NE(error_text(err).find("65535"), std::string::npos) << error_text(err);

    StateOwner deep;
    ASSERT_EQ(state_create(4, 4, 24, deep.out()), nullptr);
    // 24-bit images are refused with FMT_ERR_BAD_BITS.
    EXPECT_EQ(error_number(write(path, deep.state->image, nullptr)), FMT_ERR_BAD_BITS);
}

// Streams of codes made by hand: each either decodes to the pixels given or is corruption.
TEST_F(GifTest, CodeStreamsMadeByHand)
{
    struct Case {
        const char* name;
        int width, height, entries, minimum;
        std::vector<std::pair<int, int>> codes;  // (code, bits)
        bool terminate;
        std::vector<int> pixels;  // expected indexes, or empty for error 283
    };
    // First case traced: after the clear, codes are 3 bits. 2 defines 6 and 6 defines 7, after
    // which the next free code 8 equals 2^3, so 8 and the end code are read at 4 bits. Seven
    // pixels come out for a width of 8, and the last is left 0. In the roots case, 3 and 2 masked
    // to the 2-entry table become 1 and 0.
    const Case cases[] = {
        // clear 4, end 5: 1, 2, then 6 (= 1 2) and 8 (the code being defined: 1 2 1)
        {"entries and the code about to be defined", 8, 1, 4, 2, {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {8, 4}, {5, 4}}, true, {1, 2, 1, 2, 1, 2, 1, 0}},
        {"a code beyond the next free one", 4, 1, 4, 2, {{4, 3}, {1, 3}, {7, 3}, {5, 3}}, true, {}},
        {"a table code straight after a clear", 4, 1, 4, 2, {{4, 3}, {6, 3}, {5, 3}}, true, {}},
        {"no clear code at the start", 3, 1, 4, 2, {{3, 3}, {1, 3}, {0, 3}, {5, 3}}, true, {3, 1, 0}},
        {"roots beyond the palette lose their high bits", 4, 1, 2, 2, {{4, 3}, {3, 3}, {2, 3}, {1, 3}, {0, 4}, {5, 4}}, true, {1, 0, 1, 0}},
        {"data ended by an empty sub-block keeps what came", 4, 2, 4, 2, {{4, 3}, {1, 3}, {2, 3}}, true, {1, 2, 0, 0, 0, 0, 0, 0}},
        {"the file ends inside the data", 8, 1, 4, 2, {{4, 3}, {1, 3}, {2, 3}}, false, {}},
        {"a minimum code size of 12", 4, 1, 4, 12, {{4096, 13}, {1, 13}}, true, {}},
        {"a minimum code size of 0", 4, 1, 4, 0, {{1, 1}}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodePacker packer;
        for (auto [code, bits] : c.codes) packer.put(code, bits);
        Bytes data = packer.blocks(c.terminate);
        Bytes file = gif_file(c.width, c.height, c.entries, c.minimum, data);
        // The trailer ';' is dropped too, so the file ends inside the unterminated data.
        if (!c.terminate) file.resize(file.size() - 1);  // no trailer either
        StateOwner out;
        tk_err err = decode_bytes(file, &out);
        // An empty pixel list means the stream must be reported as corrupt.
        if (c.pixels.empty()) {
            EXPECT_EQ(error_number(err), FMT_ERR_CORRUPT) << error_text(err);
            continue;
        }
        ASSERT_EQ(err, nullptr) << error_text(err);
        // Data that stops early leaves the remaining pixels 0, as the cases show.
        EXPECT_EQ(indexes_of(out.state->image), c.pixels);
    }
}

TEST_F(GifTest, FullTableWithoutClearKeepsTwelveBitCodes)
{
    // Roots only: each code after the first defines an entry, so the codes grow to 12 bits and
    // the table fills; the stream goes on without a clear.
    const int width = 6000;
    CodePacker packer;
    packer.put(4, 3);
    // Code width starts at 3. Clear is 4 and end is 5, so 6 is the first code a stream defines.
    int size = 3, next_free = 6;
    std::vector<int> expected;
    for (int i = 0; i < width; ++i) {
        int root = (i * 7 + i / 5) % 4;
        packer.put(root, size);
        expected.push_back(root);
        // The first code after the clear defines nothing, and each later one defines an entry
        // until 4096. The width grows when the next free code reaches 8, 16 and so on, and stays
        // at 12 once the table is full.
        if (i > 0 && next_free < 4096) {
            ++next_free;
            if (next_free == (1 << size) && size < 12) ++size;
        }
    }
    // The end code goes at whatever width the loop ended on, which is 12 here.
    packer.put(5, size);
    StateOwner out;
    // 6000 codes define far more than the 4090 free entries, so most of the stream runs with a
    // full table.
    ASSERT_EQ(decode_bytes(gif_file(width, 1, 4, 2, packer.blocks()), &out), nullptr);
    EXPECT_EQ(indexes_of(out.state->image), expected);
}

TEST_F(GifTest, InterlacedRowsOfAThreeRowImage)
{
    CodePacker packer;
    // The clear code, then 0, 1 and 2, then end: one pixel for each of the three rows.
    for (auto [code, bits] : std::vector<std::pair<int, int>>{{4, 3}, {0, 3}, {1, 3}, {2, 3}, {5, 3}}) packer.put(code, bits);
    StateOwner out;
    ASSERT_EQ(decode_bytes(gif_file(1, 3, 4, 2, packer.blocks(), true), &out), nullptr);
    // Rows 0, then 2 (the third pass), then 1 (the fourth).
    EXPECT_EQ(indexes_of(out.state->image), (std::vector<int>{0, 2, 1}));
}

TEST_F(GifTest, ExtensionsAreSkippedAsSubBlocks)
{
    CodePacker packer;
    for (auto [code, bits] : std::vector<std::pair<int, int>>{{4, 3}, {3, 3}, {1, 3}, {5, 3}}) packer.put(code, bits);
    // An unknown extension whose data holds the bytes of an image descriptor and a trailer, and a
    // graphic control extension making index 3 transparent.
    Bytes unknown = Bytes("\x21\x99\x05", 3) + ",\x01\x02;\x21" + Bytes("\x02\x3B\x2C", 3) + Bytes(1, '\0');
    // The block size is 4, the flags are 1 (transparency on), the delay is 0 and the transparent
    // index is 3, followed by the terminator.
    Bytes control = Bytes("\x21\xF9\x04\x01\x00\x00\x03\x00", 8);
    StateOwner out;
    ASSERT_EQ(decode_bytes(gif_file(2, 1, 4, 2, packer.blocks(), false, unknown + control), &out), nullptr);
    // Pixel 0 has index 3, the transparent one, so its mask bit is 0.
    EXPECT_EQ(indexes_of(out.state->image), (std::vector<int>{3, 1}));
    ASSERT_NE(out.state->mask, nullptr);
    EXPECT_EQ(indexes_of(out.state->mask), (std::vector<int>{0, 1}));
}

TEST_F(GifTest, DamagedFilesFailCleanly)
{
    gif_settings.interlace = 1;
    // The good file is interlaced, 8-bit and masked, so its cuts fall in the header, the extension
    // and the interlaced data.
    Pattern pattern(8, true, 64, 40);
    std::string path = dir + "/good.gif";
    ASSERT_EQ(write(path, pattern.owner.state->image, pattern.owner.state->mask), nullptr);
    Bytes good = read_file(path);
    // Every cut that loses picture data fails; none may crash.
    for (size_t length = 0; length + 5 < good.size(); length += 1 + length / 8) {
        StateOwner out;
        tk_err err = decode_bytes(good.substr(0, length), &out);
        EXPECT_NE(err, nullptr) << "cut at " << length;
        // A failed decode must leave no state behind.
        EXPECT_EQ(out.state, nullptr);
    }
    StateOwner wrong;
    // Only the signature differs, and that alone gives FMT_ERR_NOT_TYPE.
    EXPECT_EQ(error_number(decode_bytes("GIF88a" + good.substr(6), &wrong)), FMT_ERR_NOT_TYPE);
    // Patched bytes anywhere give a picture or an error, never anything worse.
    for (size_t at = 6; at < good.size(); at += 7) {
        Bytes patched = good;
        patched[at] = static_cast<char>(patched[at] ^ 0x5A);
        StateOwner out;
        decode_bytes(patched, &out);
    }
    // A large picture whose data could never fill it is damage, not an allocation.
    Bytes huge = gif_file(65535, 65535, 4, 2, Bytes("\x01\x04\x00", 3));
    StateOwner out;
    EXPECT_EQ(error_number(decode_bytes(huge, &out)), FMT_ERR_CORRUPT);
}

class GifDispatchTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        // GIF is the only format registered.
        formats_clear();
        gif_settings = GIF_DEFAULTS;
        ASSERT_EQ(gif_init(), nullptr);
        ASSERT_EQ(formats_build_tables(), nullptr);
    }
};

TEST_F(GifDispatchTest, ImagesAreFramesDecodedWhenShown)
{
    // Three images, each with a table of its own and a control extension, the last transparent.
    auto image = [](int width, int height, int value, bool transparent) {
        CodePacker packer;
        packer.put(4, 3);
        // The first three codes are 3 bits. Once the third has defined 7, the next free code 8
        // needs 4 bits.
        for (int i = 0; i < width * height; ++i) packer.put(value, 3 + (i > 2));
        // The end code follows the same width rule, so it is 4 bits once there were at least three
        // pixels.
        packer.put(5, 3 + (width * height >= 3));
        // The graphic control extension sets its flag from TRANSPARENT and names index 2 as the
        // transparent one.
        Bytes out = Bytes("\x21\xF9\x04", 3) + static_cast<char>(transparent) + Bytes("\x00\x00\x02\x00", 4) + ",";
        put16(out, 0), put16(out, 0), put16(out, width), put16(out, height);
        out += static_cast<char>(0x81);  // a local table of 4 colours
        // Entry i is (i × 80, value × 60, 0), so each image's palette differs.
        for (int i = 0; i < 4; ++i) out += Bytes{static_cast<char>(i * 80), static_cast<char>(value * 60), 0};
        // The minimum code size is 2, then the data sub-blocks.
        return out + "\x02" + packer.blocks();
    };
    Bytes file = "GIF89a";
    // An 8 × 8 screen with a flags byte of 0, so there is no global table and each image must
    // bring its own.
    put16(file, 8), put16(file, 8);
    file += Bytes("\0\0\0", 3);
    file += image(2, 2, 1, false) + image(3, 1, 3, false) + image(1, 4, 2, true) + ";";
    std::string path = dir + "/three.gif";
    ASSERT_TRUE(write_file(path, file));
    Document* doc = load(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->frame_count, 3);
    // Frames are named by their index counted from 0.
    EXPECT_STREQ(doc->frames[2].name, "GIF2");
    // Only the first frame is decoded at load; the others wait for frame_load.
    EXPECT_NE(doc->frames[0].state, nullptr);
    EXPECT_EQ(doc->frames[1].state, nullptr);
    EXPECT_EQ(doc->frames[2].state, nullptr);
    // The mask depth is known from the control extension before the frame is decoded.
    EXPECT_EQ(doc->frames[2].mask_bits_per_pixel, 1);
    EXPECT_EQ(doc->frames[2].x_res, 90);
    EXPECT_EQ(doc->frames[2].y_res, 45);
    ASSERT_EQ(frame_load(doc, nullptr, 2), nullptr);
    FrameState* third = doc->frames[2].state;
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->image->height, 4);
    EXPECT_EQ(indexes_of(third->image), (std::vector<int>{2, 2, 2, 2}));
    // Every pixel has index 2, the transparent one, so the whole mask is 0.
    EXPECT_EQ(indexes_of(third->mask), (std::vector<int>{0, 0, 0, 0}));
    // Entry 1 of the third image's table is (80, 2 × 60, 0), taken from its local table.
    EXPECT_EQ(third->image->palette[1], palette_word(80, 120, 0));
    ASSERT_EQ(frame_load(doc, nullptr, 1), nullptr);
    EXPECT_EQ(indexes_of(doc->frames[1].state->image), (std::vector<int>{3, 3, 3}));
    // The second image is not transparent, so it gets no mask.
    EXPECT_EQ(doc->frames[1].state->mask, nullptr);
}

}  // namespace
