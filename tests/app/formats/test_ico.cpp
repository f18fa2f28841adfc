// Icons and cursors: files made by netpbm and ImageMagick (bitmap and PNG entries) against their
// decode, hand-made entries for the directory's traps, the writer's layout, and damaged files.
#include <gtest/gtest.h>

#include <functional>

#include "app/formats/codec.h"
#include "app/formats/ico.h"
#include "tests/app/formats/format_fixture.h"

using namespace qx_test;

namespace {

// Fixture that gives each test its own temporary directory. Its helpers go through the public
// reader in the same order a caller must: count, then entry, then decode. The writer helper passes
// the image and mask of a FrameState.
class IcoTest : public FormatTest {
protected:
    void SetUp() override
    {
        FormatTest::SetUp();
        // Taken after the base SetUp has run; every file the helpers make goes under this
        // directory.
        dir = temp_dir();
    }
    // Decodes entry N of PATH.
    tk_err decode(const std::string& path, int32_t n, StateOwner* out, InfoText* info = nullptr, int32_t* out_count = nullptr)
    {
        Stream stream(path);
        if (stream.open_error()) return stream.open_error();
        int32_t count = 0;
        // The count is read before any entry, and it is handed back to the caller even when the
        // entry read or the decode below fails.
        TK_TRY(ico_read_count(stream.get(), stream.length(), &count));
        if (out_count) *out_count = count;
        IcoEntry entry{};
        TK_TRY(ico_read_entry(stream.get(), n, &entry));
        // Gives ico_decode an InfoText to fill even when the caller passed none.
        InfoText ignored;
        return ico_decode(stream.get(), stream.length(), entry, 90, 90, out->out(), info ? info : &ignored);
    }
    // Always writes the same made.ico, overwriting it each call, and always decodes entry 0.
    // EXPECT_TRUE is non-fatal, so the decode still runs if writing failed.
    tk_err decode_bytes(const std::string& bytes, StateOwner* out, InfoText* info = nullptr)
    {
        std::string path = dir + "/made.ico";
        EXPECT_TRUE(write_file(path, bytes));
        return decode(path, 0, out, info);
    }
    tk_err write(const std::string& path, FrameState* state, bool cursor)
    {
        Stream stream(path, "w");
        if (stream.open_error()) return stream.open_error();
        // The writer's result is handed to close, so one error value covers both writing and
        // closing.
        return stream.close(ico_write(stream.get(), state->image, state->mask, cursor));
    }
    std::string dir;
};

// Little-endian pair of bytes, low byte first: 0x7C00 gives "\x00\x7C" and 22 gives "\x16\x00".
std::string le16(int v) { return {static_cast<char>(v & 255), static_cast<char>(v >> 8 & 255)}; }
// Built from two le16 halves, low half first, so le32(22) is 16 00 00 00.
std::string le32(uint32_t v) { return le16(static_cast<int>(v & 0xFFFF)) + le16(static_cast<int>(v >> 16)); }

// An icon file of one bitmap entry: the entry's size bytes, bit count and colour count, then the
// information header (WIDTH x HEIGHT, BITS, COLOURS_USED), PALETTE and ROWS as given.
std::string icon(int entry_w, int entry_h, int entry_colours, int width, int height, int bits, uint32_t colours_used,
                 const std::string& palette, const std::string& rows)
{
    // 40-byte information header. The stored height is twice the picture's, because the bitmap
    // holds the colour rows followed by the mask rows. Compression, image size and resolutions are
    // 0, so the info header spans offsets 22 to 61 and the palette starts at 62.
    std::string image = le32(40) + le32(static_cast<uint32_t>(width)) + le32(static_cast<uint32_t>(height * 2)) + le16(1) +
                        le16(bits) + le32(0) + le32(0) + le32(0) + le32(0) + le32(colours_used) + le32(0) + palette + rows;
    // Directory: reserved 0, type 1, one entry. The 16-byte entry ends at offset 21, so its image
    // offset of 22 points just past it. The entry's planes field is 1 and its bit count repeats
    // BITS.
    return le16(0) + le16(1) + le16(1) + static_cast<char>(entry_w) + static_cast<char>(entry_h) +
           static_cast<char>(entry_colours) + '\0' + le16(1) + le16(bits) + le32(static_cast<uint32_t>(image.size())) + le32(22) + image;
}

// Sizes must match first; ASSERT_EQ returns from this helper on a mismatch, before any pixel is
// read.
void expect_same(const Picture& a, const Picture& b)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    int bad = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            Rgba p = a.at(x, y), q = b.at(x, y);
            // Fully transparent pixels may have any colour.
            if (p.a == 0 && q.a == 0) continue;
            // bad is only advanced on a mismatch, so at most the first three differing pixels are
            // reported.
            if (!(p == q) && ++bad <= 3)
                ADD_FAILURE() << "(" << x << ", " << y << "): " << int(p.r) << "," << int(p.g) << "," << int(p.b) << ","
                              << int(p.a) << " against " << int(q.r) << "," << int(q.g) << "," << int(q.b) << "," << int(q.a);
        }
}

TEST_F(IcoTest, FilesByOtherProgramsDecodeAsImageMagickDoes)
{
    if (!imagemagick_available() || run_command("command -v pamtowinicon >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick and netpbm";
    const std::string here = "cd '" + dir + "' && ";
    // alpha32 clears alpha where the fx variable i (the column) is below 8, so its left eight
    // columns are transparent. big.png is half transparent in its top 40 rows and needs 256
    // pixels, the largest size an icon entry holds.
    ASSERT_EQ(run_command(here + "convert -size 32x32 gradient:yellow-navy -swirl 120 -depth 8 rgb32.png && "
                          "convert -size 16x16 gradient:red-green rgb16.png && "
                          "convert rgb32.png -alpha set -channel A -fx 'i<8?0:1' +channel -depth 8 alpha32.png && "
                          "convert -size 256x256 gradient:white-blue -alpha set -channel A -fx 'j<40?0.5:1' +channel big.png"),
              0);
    struct Case {
        const char* name;
        const char* command;  // writes NAME
        int frames;
        int frame;  // the one compared
        int depth;  // 0: not checked
        const char* reference = nullptr;  // the picture it holds; else ImageMagick's decode of the file
    };
    // frames is the entry count expected from the file, and frame is the entry decoded. A depth of
    // 0 skips the depth check, as for the PNG entry made from big.png.
    const Case cases[] = {
        {"im-two.ico", "convert rgb16.png rgb32.png im-two.ico", 2, 1, 32},
        {"im-alpha.ico", "convert alpha32.png im-alpha.ico", 1, 0, 32},
        {"im-png256.ico", "convert big.png im-png256.ico", 1, 0, 0},
        {"netpbm-palette.ico", "pngtopam rgb16.png | pnmquant 16 2>/dev/null | ppmtowinicon > netpbm-palette.ico", 1, 0, 4},
        // ImageMagick clears a few solid pixels next to transparent ones in this file: the source is the reference.
        {"netpbm-alpha.ico", "pngtopam -alphapam alpha32.png | pamtowinicon > netpbm-alpha.ico", 1, 0, 32, "alpha32.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // stderr from the tools is discarded; only the exit status is checked.
        ASSERT_EQ(run_command(here + c.command + " 2>/dev/null"), 0);
        StateOwner ours;
        int32_t count = 0;
        tk_err err = decode(dir + "/" + c.name, c.frame, &ours, nullptr, &count);
        ASSERT_EQ(err, nullptr) << error_text(err);
        EXPECT_EQ(count, c.frames);
        if (c.depth) {
            EXPECT_EQ(ours.state->image->bits_per_pixel, c.depth);
        }
        Picture theirs;
        // ImageMagick's name[n] syntax picks frame n of the file, so the reference is the same
        // entry we decoded unless a source picture is named.
        std::string reference = c.reference ? c.reference : c.name + ("[" + std::to_string(c.frame) + "]");
        ASSERT_TRUE(imagemagick_read_rgba(dir + "/" + reference, &theirs));
        expect_same(picture_of(ours.state), theirs);
    }
}

TEST_F(IcoTest, DirectoryAndBitmapDetails)
{
    // 2 x 2 at 4 bits: rows bottom first, 4 bytes each; the mask makes the top left corner transparent.
    std::string palette16;
    // Entries are stored blue, green, red, spare: index i is blue i*16, green i, red 255-i. So
    // index 4 gives red 251, green 4, blue 64.
    for (int i = 0; i < 16; ++i) palette16 += std::string{static_cast<char>(i * 16), static_cast<char>(i), static_cast<char>(255 - i), 0};
    // The colour rows come first, bottom then top: 0x12 holds indices 1 and 2, 0x34 holds indices
    // 3 and 4. The mask rows follow; the top row's 0x80 sets only the first pixel's bit.
    std::string rows4 = std::string("\x12\x00\x00\x00\x34\x00\x00\x00", 8) + std::string("\x00\x00\x00\x00\x80\x00\x00\x00", 8);
    StateOwner out;
    InfoText info;
    // Entry colour count 16 and colours_used 0, so the palette size comes from the 4-bit depth.
    ASSERT_EQ(decode_bytes(icon(2, 2, 16, 2, 2, 4, 0, palette16, rows4), &out, &info), nullptr);
    Picture picture = picture_of(out.state);
    EXPECT_EQ(picture.at(0, 1), (Rgba{254, 1, 16, 255}));  // index 1: blue 16, green 1, red 254
    EXPECT_EQ(picture.at(1, 0), (Rgba{251, 4, 64, 255}));
    EXPECT_EQ(picture.at(0, 0).a, 0);
    EXPECT_STREQ(info.text, "Windows Icon file\n2 x 2 pixels, 4 bpp\nMask Yes. Palette entries 16.\n");

    // A colour count far beyond the depth reads only what the depth can index and skips the rest.
    std::string palette_big = std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8) + std::string(4 * 298, '\x7F');
    // Entry 0 is bytes 00 00 FF (red) and entry 1 is FF 00 00 (blue). The colour row 0x40 is bits
    // 0 then 1, so pixel 0 is red and pixel 1 is blue; the mask row is all clear.
    std::string rows1 = std::string("\x40\x00\x00\x00", 4) + std::string("\x00\x00\x00\x00", 4);
    StateOwner big;
    // colours_used is 300, but only two entries are read. The other 298 must be skipped, or the
    // rows would be read from palette bytes.
    ASSERT_EQ(decode_bytes(icon(2, 1, 0, 2, 1, 1, 300, palette_big, rows1), &big), nullptr);
    picture = picture_of(big.state);
    EXPECT_EQ(picture.at(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(picture.at(1, 0), (Rgba{0, 0, 255, 255}));

    // 16-bit pixels are 5-5-5 with blue lowest.
    std::string rows16 = le16(0x7C00) + le16(0x001F) + std::string(4, '\0');
    // 0x7C00 sets the top five bits (red, giving 255) and 0x001F the low five (blue). The four
    // zero bytes after the two pixels are the mask row, padded to four bytes.
    StateOwner sixteen;
    ASSERT_EQ(decode_bytes(icon(2, 1, 0, 2, 1, 16, 0, "", rows16), &sixteen), nullptr);
    picture = picture_of(sixteen.state);
    EXPECT_EQ(picture.at(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(picture.at(1, 0), (Rgba{0, 0, 255, 255}));
}

TEST_F(IcoTest, FramesOfEveryEntryAndSizeZeroMeans256)
{
    if (!imagemagick_available()) GTEST_SKIP() << "needs ImageMagick";
    // a.png is 256 pixels square and becomes entry 0; b.png (blue, 16) is entry 1 and c.png
    // (green, 32) is entry 2.
    ASSERT_EQ(run_command("cd '" + dir + "' && convert -size 256x256 xc:red a.png && convert -size 16x16 xc:blue b.png && "
                          "convert -size 32x32 xc:green c.png && convert a.png b.png c.png three.ico"),
              0);
    Stream stream(dir + "/three.ico");
    int32_t count = 0;
    ASSERT_EQ(ico_read_count(stream.get(), stream.length(), &count), nullptr);
    ASSERT_EQ(count, 3);
    int sizes[3][2];
    for (int n = 0; n < 3; ++n) {
        IcoEntry entry{};
        ASSERT_EQ(ico_read_entry(stream.get(), n, &entry), nullptr);
        sizes[n][0] = entry.width;
        sizes[n][1] = entry.height;
    }
    // The directory's one-byte width cannot hold 256, yet the entry must report 256.
    EXPECT_EQ(sizes[0][0], 256);
    EXPECT_EQ(sizes[0][1], 256);
    EXPECT_EQ(sizes[2][0], 32);
    StateOwner second;
    ASSERT_EQ(decode(dir + "/three.ico", 1, &second), nullptr);
    EXPECT_EQ(picture_of(second.state).at(5, 5), (Rgba{0, 0, 255, 255}));
}

TEST_F(IcoTest, DamagedFilesAreErrors)
{
    // A valid 2 x 1, 1-bit icon with two palette entries and one padded colour row plus one padded
    // mask row. Each case below breaks one field of it.
    std::string good = icon(2, 1, 0, 2, 1, 1, 2, std::string(8, '\0'), std::string(8, '\0'));
    // Overwrites bytes in a copy starting at a file offset: 18 is the entry's image offset, then
    // 22 header size, 26 width, 30 height, 36 bit count, 38 compression and 54 colours_used.
    auto patched = [&](size_t at, const std::string& bytes) { std::string copy = good; copy.replace(at, bytes.size(), bytes); return copy; };
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"no entries", le16(0) + le16(1) + le16(0)},
        {"more entries than the file", le16(0) + le16(1) + le16(40) + std::string(16, '\0')},
        {"offset beyond the end", patched(18, le32(100000))},
        {"header size 0", patched(22, le32(0))},
        {"height 0", patched(30, le32(0))},
        {"absurd width", patched(26, le32(0x7FFFFFFF))},
        {"bit count 3", patched(36, le16(3))},
        {"compressed", patched(38, le32(1))},
        {"rows cut short", good.substr(0, good.size() - 3)},
        {"palette beyond the file", patched(54, le32(1000000))},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        StateOwner out;
        // Every failure must also leave no state behind.
        EXPECT_NE(decode_bytes(file, &out), nullptr);
        EXPECT_EQ(out.state, nullptr);
    }
}

// Creates an image with a mask of MASK_BITS per pixel; a mask is present only when state->mask is
// non-null, which the loop checks. Palette entries are all non-zero except index 3, which is 0.
FrameState* make_state(int width, int height, int depth, int mask_bits, const std::function<uint32_t(int, int)>& value)
{
    FrameState* state = nullptr;
    EXPECT_EQ(state_create_masked(width, height, depth, mask_bits, &state), nullptr);
    Image* image = state->image;
    if (depth <= 8) {
        image->palette_size = 1 << depth;
        for (int i = 0; i < image->palette_size; ++i)
            image->palette[i] = i == 3 ? 0 : static_cast<uint32_t>(i * 37 % 256 + 1) << 8 | static_cast<uint32_t>(255 - i) << 16 | 0x40000000u;
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = nullptr;
        EXPECT_EQ(image_row_write(image, y, &row), nullptr);
        for (int x = 0; x < width; ++x) fmt_pixel_put(row, depth, x, value(x, y));
        if (state->mask) {
            EXPECT_EQ(image_row_write(state->mask, y, &row), nullptr);
            // Mask pixels where x + y < 4 are 0 and the rest are fully set (1 or 255). For the 32
            // x 32 case below, that is pixels 0 to 3 of the top row.
            for (int x = 0; x < width; ++x) fmt_pixel_put(row, mask_bits, x, x + y < 4 ? 0 : mask_bits == 1 ? 1 : 255);
        }
    }
    return state;
}

TEST_F(IcoTest, WriterRoundTripsAndLayout)
{
    const bool magick = imagemagick_available();
    // Seven depths by three mask settings. A width of 19 leaves every depth but 32 with rows
    // needing padding to four bytes.
    for (int depth : {1, 2, 4, 8, 16, 24, 32}) {
        for (int mask_bits : {0, 1, 8}) {
            SCOPED_TRACE(std::to_string(depth) + " bpp, mask " + std::to_string(mask_bits));
            StateOwner source;
            source.state = make_state(19, 7, depth, mask_bits, [depth](int x, int y) {
                // Palette values stay below the palette size, 16-bit values keep to 15 bits, and
                // deeper values to 24 bits.
                return depth <= 8 ? uint32_t(x * 3 + y) % (1u << depth) : uint32_t(x * 12345 + y * 999) & (depth == 16 ? 0x7FFF : 0xFFFFFF);
            });
            ASSERT_EQ(write(dir + "/out.ico", source.state, false), nullptr);
            StateOwner back;
            ASSERT_EQ(decode(dir + "/out.ico", 0, &back), nullptr);
            // Even a source without a mask decodes with one.
            ASSERT_NE(back.state->mask, nullptr);
            Picture expected = picture_of(source.state);
            expect_same(picture_of(back.state), expected);
            Picture theirs;
            if (magick) {
                ASSERT_TRUE(imagemagick_read_rgba(dir + "/out.ico", &theirs));
                expect_same(theirs, expected);
            }
        }
    }
    // Transparent pixels of a palette image take the first black entry (3 here); the mask bits are 1 there.
    StateOwner masked;
    // Every pixel is index 5, so only the masked corner of the top row differs.
    masked.state = make_state(32, 32, 4, 1, [](int, int) { return 5u; });
    ASSERT_EQ(write(dir + "/m.cur", masked.state, true), nullptr);
    std::string file = read_file(dir + "/m.cur");
    // Type 2 marks a cursor file.
    EXPECT_EQ(file.substr(0, 6), le16(0) + le16(2) + le16(1));
    // In a cursor entry, bytes 10 to 13 hold the hotspot in place of planes and bit count.
    EXPECT_EQ(file.substr(10, 4), le16(0) + le16(0)) << "the cursor's hotspot is the top left corner";
    // The colour data starts at 22 + 40 + 64 = 126. A 4-bit row of 32 pixels is 16 bytes, and the
    // top row is stored last, at 126 + 31*16 = 622.
    const size_t colour = 22 + 40 + 16 * 4, top_row = colour + 31 * 16;
    EXPECT_EQ(static_cast<uint8_t>(file[top_row]), 0x33);      // pixels 0, 1 of the top row: transparent
    // Byte 2 of the row holds pixels 4 and 5, where x + y is at least 4.
    EXPECT_EQ(static_cast<uint8_t>(file[top_row + 2]), 0x55);  // pixels 4, 5: solid
    // The mask follows all 32 colour rows. Its 1-bit rows are 4 bytes each, top row again last.
    const size_t mask_top = colour + 32 * 16 + 31 * 4;
    // The high four bits are pixels 0 to 3 of the top row, the masked ones.
    EXPECT_EQ(static_cast<uint8_t>(file[mask_top]), 0xF0);
    // Expected size: 126 bytes before the colour data, plus 32 rows of 16 colour bytes and 4 mask
    // bytes, giving 766.
    EXPECT_EQ(file.size(), 22u + 40 + 64 + 32 * (16 + 4));
    // An image without mask writes an all-zero mask; 256 pixels is refused before anything is written.
    StateOwner plain;
    // 8 pixels of 1-bit mask fit one byte, padded to four; two rows give the final 8 bytes.
    plain.state = make_state(8, 2, 24, 0, [](int, int) { return 0x123456u; });
    ASSERT_EQ(write(dir + "/p.ico", plain.state, false), nullptr);
    file = read_file(dir + "/p.ico");
    EXPECT_EQ(file.substr(file.size() - 8), std::string(8, '\0'));
    StateOwner wide;
    // 300 columns is beyond the 256 a directory byte can express (0 standing for 256).
    wide.state = make_state(300, 20, 8, 0, [](int, int) { return 0u; });
    EXPECT_EQ(error_number(write(dir + "/wide.ico", wide.state, false)), ICO_ERR_TOO_WIDE);
}

}  // namespace
