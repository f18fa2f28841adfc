// BMP and DIB: files made by ImageMagick and by hand against ImageMagick's decode, round trips
// through the writer, embedded profiles, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>

#include "app/formats/bmp.h"
#include "app/formats/codec.h"
#include "app/formats/profile.h"
#include "app/image/profile_table.h"
#include "app/image/palette.h"
#include "tests/app/formats/format_fixture.h"
#include "tests/app/formats/pattern_fixture.h"

using namespace qx_test;

namespace {

using Bytes = std::string;

// Appends the low 16 bits of VALUE, low byte first, which is how every multi-byte header field
// here is stored. Higher bits are dropped, so a negative width cast to uint32_t keeps only its
// two's-complement low half in an OS/2 header.
void put16(Bytes& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
// Writing the low half first gives four bytes, lowest first: 0x12345678 becomes 78 56 34 12.
void put32(Bytes& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A bitmap file made by hand: the headers from the fields given, then the palette and the data.
struct Handmade {
    // The header size picks the layout in build. 12 is the OS/2 header with 16-bit sizes and 40
    // the Windows 3 header. 108 or more adds masks, alpha mask and colour space, then pads with
    // zeros up to the size.
    uint32_t header_size = 40;
    // A negative height is written as it is, which marks rows stored top-down, so the data must
    // then be built with packed_rows' top_down set.
    int32_t width = 5, height = 3;
    int bits = 24;
    // For compression 3 with a 40-byte header, build appends the three masks right after the
    // header.
    uint32_t compression = 0;
    // Only written into the header. The number of entries that follow is set by the palette's
    // size, so the two are set together by hand.
    uint32_t colours_used = 0;
    uint32_t masks[3] = {0, 0, 0};
    uint32_t alpha_mask = 0;
    uint32_t colour_space = 0;
    // Each entry is stored blue, green, red. A fourth zero byte follows unless the header is the
    // OS/2 one.
    std::vector<uint32_t> palette;  // 0xRRGGBB
    // Stored unchanged after the palette. Its size also fills the image-size field of a Windows
    // header.
    Bytes data;

    // Builds the info header, any masks and the palette first, so that the 14-byte file header can
    // state the total size and the pixel offset. For example, a 40-byte header with 256 entries
    // puts the pixels at 14 + 40 + 1024 = 1078.
    Bytes build() const
    {
        bool os2 = header_size == 12;
        Bytes info;
        put32(info, header_size);
        if (os2) {
            put16(info, static_cast<uint32_t>(width));
            put16(info, static_cast<uint32_t>(height));
            put16(info, 1);
            put16(info, static_cast<uint32_t>(bits));
        } else {
            put32(info, static_cast<uint32_t>(width));
            put32(info, static_cast<uint32_t>(height));
            put16(info, 1);
            put16(info, static_cast<uint32_t>(bits));
            put32(info, compression);
            put32(info, static_cast<uint32_t>(data.size()));
            // 3780 pixels per metre times 0.0254 is about 96. The two resolution fields sit at
            // info offsets 24 and 28.
            put32(info, 3780);  // 96 dpi
            put32(info, 3780);
            put32(info, colours_used);
            put32(info, 0);
            // These 20 bytes follow the 40 common ones, so the alpha mask lands at info offset 52.
            // The resize below pads the rest of a 108- or 124-byte header with zeros.
            if (header_size >= 108) {
                for (uint32_t mask : masks) put32(info, mask);
                put32(info, alpha_mask);
                put32(info, colour_space);
            }
            info.resize(header_size, '\0');
            // A 40-byte header has no room for masks, so with bit fields they follow it. The pixel
            // offset computed below then moves past them.
            if (header_size == 40 && compression == 3)
                for (uint32_t mask : masks) put32(info, mask);
        }
        for (uint32_t colour : palette) {
            info += static_cast<char>(colour & 0xFF);
            info += static_cast<char>((colour >> 8) & 0xFF);
            info += static_cast<char>((colour >> 16) & 0xFF);
            if (!os2) info += '\0';
        }
        // The 14-byte file header holds the signature, the file size, a zero word and the offset
        // of the pixels.
        Bytes file = "BM";
        put32(file, static_cast<uint32_t>(14 + info.size() + data.size()));
        put32(file, 0);
        put32(file, static_cast<uint32_t>(14 + info.size()));
        return file + info + data;
    }
};

// Rows of packed bits with the leftmost pixel in the high bits, each padded to 4 bytes.
Bytes packed_rows(int width, int height, int bits, const std::function<uint32_t(int, int)>& value, bool top_down = false)
{
    Bytes out;
    // Each row is rounded up to whole 32-bit words. For example, 5 pixels of 24 bits are 120 bits,
    // and (120 + 31) / 32 = 4 words, or 16 bytes.
    size_t stride = static_cast<size_t>((width * bits + 31) / 32 * 4);
    for (int i = 0; i < height; ++i) {
        // By default the bottom row is stored first, as a bitmap with a positive height expects.
        int y = top_down ? i : height - 1 - i;
        Bytes row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            uint32_t v = value(x, y);
            // Pixels of 8 bits or more become bits / 8 bytes of the value, lowest first.
            if (bits >= 8) {
                for (int b = 0; b < bits / 8; ++b) row[static_cast<size_t>(x * bits / 8 + b)] = static_cast<char>(v >> (8 * b));
            } else {
                // Smaller pixels are ORed into their byte with the leftmost pixel highest. At 4
                // bits, pixel 1 starts at bit 4 and shifts by 8 - 4 - 4 = 0, so it lands in the
                // low nibble. A value wider than BITS would spill into its neighbour.
                int bit = x * bits;
                row[static_cast<size_t>(bit / 8)] = static_cast<char>(row[static_cast<size_t>(bit / 8)] | v << (8 - bits - bit % 8));
            }
        }
        out += row;
    }
    return out;
}

// Gives COUNT fixed 0xRRGGBB colours, each component stepping with the index at its own rate.
std::vector<uint32_t> test_palette(int count)
{
    std::vector<uint32_t> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back(static_cast<uint32_t>((i * 37 % 256) << 16 | (i * 91 % 256) << 8 | (255 - i * 13 % 256)));
    return palette;
}

// Each test works in a fresh temporary directory. It starts and ends with the global bmp_settings
// at the same values, so a test that changes them does not leak into the next one.
class BmpTest : public FormatTest {
protected:
    void SetUp() override
    {
        FormatTest::SetUp();
        dir = temp_dir();
        bmp_settings = {0, 90, 45};
    }
    void TearDown() override
    {
        bmp_settings = {0, 90, 45};
        // The profile hooks are global as well. Clearing them leaves the next test with no hooks
        // installed.
        fmt_set_profile_hooks(nullptr, nullptr);
        FormatTest::TearDown();
    }

    // Decodes PATH (a file, or a DIB without the file header) with the default resolutions of
    // SETTINGS.
    tk_err decode(const std::string& path, FrameState** out_state, InfoText* info, bool file_header = true,
                  const BmpSettings& settings = BMP_DEFAULTS)
    {
        // A failed open returns the open's error before anything is read.
        Stream stream(path);
        if (stream.open_error()) return stream.open_error();
        // bmp_read is given the file's length along with the stream. FILE_HEADER says whether the
        // 14-byte file header comes first.
        return bmp_read(stream.get(), file_header, stream.length(), settings, out_state, info);
    }

    // A failed write is recorded as a failure, but the path is still returned, so the test goes on
    // and fails when it decodes.
    std::string write(const std::string& name, const Bytes& bytes)
    {
        std::string path = dir + "/" + name;
        EXPECT_TRUE(write_file(path, bytes));
        return path;
    }

    std::string dir;
};

// How closely a decode must agree with ImageMagick's: components compared after dropping SHIFT
// low bits, then within TOLERANCE.
struct Agreement {
    // With shift 3, components 0xF8 and 0xFF both become 31 and agree. Tolerance 1 allows the
    // one-step rounding gap of scaled 10-bit fields.
    int shift;
    int tolerance;
};

// Every header version, depth and compression, decoded by us and by ImageMagick.
TEST_F(BmpTest, DecodesLikeImageMagick)
{
    // Every reference in this test comes from ImageMagick, so without it the test is skipped
    // rather than failed.
    if (!imagemagick_available()) GTEST_SKIP() << "ImageMagick is not installed";
    // Sources that ImageMagick turns into bitmaps without quantising: true colour, 200, 12 and 2
    // palette entries.
    const int width = 37, height = 23;
    Picture rgb;
    // The uint8_t casts wrap each component into a byte. For example, 255 - x * y at (36, 22) is
    // -537, which wraps to 231.
    rgb.width = width, rgb.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.pixels.push_back({static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 11 + x), static_cast<uint8_t>(255 - x * y), 255});
    ASSERT_TRUE(png_write_rgb(dir + "/rgb.png", rgb));
    // Each palette source is written as an indexed PNG so that ImageMagick keeps its exact
    // palette. The 2-colour palette is black and white.
    for (int colours : {200, 12, 2}) {
        std::vector<uint8_t> indexes;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) indexes.push_back(static_cast<uint8_t>((x * 7 + y * 13 + x * y) % colours));
        std::vector<uint32_t> palette = colours == 2 ? std::vector<uint32_t>{0, 0xFFFFFF} : test_palette(colours);
        ASSERT_TRUE(png_write_indexed(dir + "/pal" + std::to_string(colours) + ".png", width, height, palette, indexes));
    }
    // Each row names the output, its source PNG and the ImageMagick options that choose version
    // and depth. It also gives the depth we must decode to and how our info text must begin.
    struct Made {
        const char* name;
        const char* source;
        const char* options;
        int bits;
        const char* version_line;
    };
    const Made made[] = {
        {"v3-24", "rgb", "-type TrueColor BMP3:", 24, "Windows 3 bit map"},
        {"os2-24", "rgb", "-type TrueColor BMP2:", 24, "OS2 bit map file"},
        {"v5-24", "rgb", "-type TrueColor BMP:", 24, "Windows 5 bit map"},
        {"v5-565", "rgb", "-define bmp:subtype=RGB565 BMP:", 16, "Windows 5 bit map"},
        {"v5-x32", "rgb", "-type TrueColorAlpha -define bmp:subtype=XRGB8888 BMP:", 32, "Windows 5 bit map"},
        {"v3-pal8", "pal200", "-compress None BMP3:", 8, "Windows 3 bit map"},
        {"v3-rle8", "pal200", "-compress RLE BMP3:", 8, "Windows 3 bit map"},
        {"v3-pal4", "pal12", "BMP3:", 4, "Windows 3 bit map"},
        {"os2-pal4", "pal12", "BMP2:", 4, "OS2 bit map file"},
        {"v3-mono", "pal2", "BMP3:", 1, "Windows 3 bit map"},
    };
    // An ASSERT inside this lambda returns only from the lambda, so a failing file ends its own
    // check and the loop goes on to the next one.
    auto check = [&](const std::string& path, int bits, const char* version_line, Agreement agreement) {
        SCOPED_TRACE(path);
        Picture reference;
        ASSERT_TRUE(imagemagick_read(path, &reference));
        StateOwner owner;
        InfoText info;
        tk_err err = decode(path, owner.out(), &info);
        ASSERT_EQ(err, nullptr) << error_text(err);
        EXPECT_EQ(owner.state->image->bits_per_pixel, bits);
        // rfind at position 0 matches only when the info text begins with VERSION_LINE.
        EXPECT_EQ(std::string(info.text).rfind(version_line, 0), 0u) << info.text;
        Picture ours = picture_of(owner.state);
        ASSERT_EQ(ours.width, reference.width);
        ASSERT_EQ(ours.height, reference.height);
        // The difference is taken after shifting and checked in both directions. For example, 100
        // against 98 fails with shift 0 and tolerance 0, but with shift 3 both become 12 and
        // agree.
        auto agree = [&](int a, int b) {
            int difference = (a >> agreement.shift) - (b >> agreement.shift);
            return difference <= agreement.tolerance && -difference <= agreement.tolerance;
        };
        int mismatches = 0;
        for (size_t i = 0; i < ours.pixels.size(); ++i) {
            const Rgba& a = ours.pixels[i];
            const Rgba& b = reference.pixels[i];
            // Every mismatch is counted, but only the first three are reported, so a wholly wrong
            // decode does not flood the log.
            if (!(agree(a.r, b.r) && agree(a.g, b.g) && agree(a.b, b.b)) && mismatches++ < 3)
                ADD_FAILURE() << "pixel " << i << " ours " << int(a.r) << "," << int(a.g) << "," << int(a.b)
                              << " reference " << int(b.r) << "," << int(b.g) << "," << int(b.b);
        }
        EXPECT_EQ(mismatches, 0);
    };
    for (const Made& m : made) {
        std::string path = dir + "/" + m.name + ".bmp";
        // The options end in a format prefix such as BMP3:, which joins the output path with no
        // space between them. A non-zero exit fails this file.
        ASSERT_EQ(run_command("/usr/bin/convert " + dir + "/" + m.source + ".png " + m.options + path), 0) << m.name;
        // 16-bit images hold 5 bits a component: a 6-bit green field keeps its top 5 bits.
        check(path, m.bits, m.version_line, {m.bits == 16 ? 3 : 0, 0});
    }

    // The results grow past 255, so each caller multiplies and masks them to fit its own fields.
    auto gradient = [](int x, int y) { return static_cast<uint32_t>(x * 40 + y * 7); };
    std::vector<std::tuple<std::string, Handmade, Agreement>> handmade;
    {
        // 12-byte header with 16-bit sizes and 3-byte palette entries. Each 7-byte row is padded
        // to 8 bytes.
        Handmade os2;  // OS/2 header with an 8-bit palette of 3-byte entries
        os2.header_size = 12, os2.bits = 8, os2.width = 7, os2.height = 4;
        os2.palette = test_palette(256);
        os2.data = packed_rows(7, 4, 8, [](int x, int y) { return static_cast<uint32_t>(x * 30 + y); });
        handmade.emplace_back("os2-pal8", os2, Agreement{0, 0});
    }
    {
        Handmade v4;  // Windows 4 header, 24 bits, rows stored top-down
        // The negative height matches rows written top-down by packed_rows with top_down set.
        v4.header_size = 108, v4.colour_space = 0x73524742, v4.width = 6, v4.height = -4;
        v4.data = packed_rows(6, 4, 24, [](int x, int y) { return static_cast<uint32_t>(x * 0x2A0F11 + y * 0x113377); }, true);
        handmade.emplace_back("v4-topdown", v4, Agreement{0, 0});
    }
    {
        Handmade top;  // 8 bits, top-down, a short palette
        // Only 50 entries are stored, and every index is taken modulo 50, so none points past the
        // palette.
        top.width = 9, top.height = -5, top.bits = 8, top.colours_used = 50;
        top.palette = test_palette(50);
        top.data = packed_rows(9, 5, 8, [](int x, int y) { return static_cast<uint32_t>((x + y * 9) % 50); }, true);
        handmade.emplace_back("v3-pal8-topdown", top, Agreement{0, 0});
    }
    {
        Handmade wide;  // 32-bit fields of 10 bits: only the top 8 of each are kept
        wide.bits = 32, wide.compression = 3, wide.width = 4, wide.height = 3;
        wide.masks[0] = 0x3FF00000, wide.masks[1] = 0x000FFC00, wide.masks[2] = 0x000003FF;
        // The mask clears the two top bits that no field covers.
        wide.data = packed_rows(4, 3, 32, [](int x, int y) { return static_cast<uint32_t>(x * 0x0C0300C1 + y * 0x00A0281F) & 0x3FFFFFFF; });
        // ImageMagick scales 10 bits to 8 where we keep the top 8.
        handmade.emplace_back("v3-32-1010", wide, Agreement{0, 1});
    }
    for (bool six_bit_green : {false, true}) {
        Handmade fields;  // 16-bit fields after a Windows 3 header: 5-5-5 and 5-6-5
        fields.bits = 16, fields.compression = 3, fields.width = 7, fields.height = 3;
        // For 5-6-5, red moves up a bit so that green can have six. The data below is masked to 15
        // or 16 bits to stay inside the fields.
        fields.masks[0] = six_bit_green ? 0xF800 : 0x7C00;
        fields.masks[1] = six_bit_green ? 0x07E0 : 0x03E0;
        fields.masks[2] = 0x001F;
        fields.data = packed_rows(7, 3, 16, [&](int x, int y) { return gradient(x, y) * 331 & (six_bit_green ? 0xFFFF : 0x7FFF); });
        // Shift 3 compares the top five bits of each component, which both layouts keep.
        handmade.emplace_back(six_bit_green ? "v3-565" : "v3-555", fields, Agreement{3, 0});
    }
    {
        Handmade narrow;  // 16-bit fields of 4 bits
        narrow.bits = 16, narrow.compression = 3, narrow.width = 5, narrow.height = 2;
        narrow.masks[0] = 0x0F00, narrow.masks[1] = 0x00F0, narrow.masks[2] = 0x000F;
        // Masking to 12 bits fills exactly the three 4-bit fields.
        narrow.data = packed_rows(5, 2, 16, [&](int x, int y) { return gradient(x, y) * 97 & 0x0FFF; });
        // ImageMagick leaves 4-bit fields at 4-bit scale where we take them to full scale: the
        // top 4 bits agree.
        handmade.emplace_back("v3-16-444", narrow, Agreement{4, 0});
    }
    {
        Handmade rle4;  // encoded runs, absolute runs of 3 and 5 pixels, a delta and row ends
        rle4.bits = 4, rle4.compression = 2, rle4.width = 13, rle4.height = 4;
        rle4.palette = test_palette(16);
        // The length is given because the bytes include zeros, where a plain C string would end.
        rle4.data = Bytes("\x05\xC1" "\x00\x03\x12\x30" "\x00\x05\x45\x67\x80\x00" "\x00\x00"  // row 0 (bottom)
                          "\x00\x02\x03\x01"                                                 // 3 right, 1 up
                          "\x04\xAB" "\x06\x21" "\x00\x00"                                   // row 2
                          "\x02\xCC" "\x00\x01", 28);                                        // row 2, then the end
        rle4.data.append(16, '\0');  // ImageMagick reads ahead past the end mark
        handmade.emplace_back("v3-rle4", rle4, Agreement{0, 0});
    }
    // Each handmade file is written and checked like the ImageMagick ones. Its expected version
    // line follows from the header size.
    for (const auto& [name, bitmap, agreement] : handmade) {
        std::string path = write(name + ".bmp", bitmap.build());
        const char* version = bitmap.header_size == 12 ? "OS2 bit map file" : bitmap.header_size == 108 ? "Windows 4 bit map" : "Windows 3 bit map";
        check(path, bitmap.bits, version, agreement);
    }
}

TEST_F(BmpTest, EveryDepthRoundTripsAndImageMagickAgrees)
{
    // Without ImageMagick the round trip is still checked; only the comparisons with it are
    // skipped.
    bool magick = imagemagick_available();
    for (bool os2 : {false, true}) {
        for (int bits : {1, 2, 4, 8, 16, 24, 32}) {
            SCOPED_TRACE("depth " + std::to_string(bits) + (os2 ? " OS/2" : ""));
            // This global chooses what bmp_write produces: the header check below expects 12 bytes
            // when it is set and 40 otherwise.
            bmp_settings.os2 = os2;
            // 29 pixels make row padding matter at every depth. At 1 bit a row is 29 bits, which
            // pads to 4 bytes.
            StateOwner original{patterned(29, 7, bits)};
            std::string path = dir + "/round" + std::to_string(bits) + (os2 ? "os2" : "") + ".bmp";
            {
                Stream out(path, "w");
                ASSERT_EQ(bmp_write(out.get(), original.state->image, nullptr, true), nullptr);
                // Closing inside the block checks the close's error and finishes the file before
                // read_file reads it.
                ASSERT_EQ(out.close(), nullptr);
            }
            std::string bytes = read_file(path);
            // A 2-bit image is expected back as a 4-bit file, so its palette has 16 entries.
            int written_bits = bits == 2 ? 4 : bits;
            uint32_t header = os2 ? 12 : 40;
            // For example, 4 bits in a Windows file gives 16 entries x 4 bytes = 64 bytes. OS/2
            // entries take 3 bytes each, so 48.
            uint32_t palette_bytes = written_bits <= 8 ? (1u << written_bits) * (os2 ? 3 : 4) : 0;
            ASSERT_GE(bytes.size(), 30u);
            // Only the low byte of the header size is compared; both 12 and 40 fit in it.
            EXPECT_EQ(bytes[14], static_cast<char>(header));
            // Only the low 16 bits of the pixel offset are read, which is enough for these headers
            // and palettes (at most 14 + 40 + 1024).
            uint32_t offset = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
            EXPECT_EQ(offset, 14 + header + palette_bytes);
            // Every row is padded to 32 bits. At 8 bits, (232 + 31) / 32 * 4 = 32 bytes, times 7
            // rows.
            EXPECT_EQ(bytes.size(), offset + static_cast<size_t>((29 * written_bits + 31) / 32 * 4) * 7);

            StateOwner back;
            InfoText info;
            ASSERT_EQ(decode(path, back.out(), &info), nullptr);
            Image* image = back.state->image;
            EXPECT_EQ(image->bits_per_pixel, written_bits);
            // The 12-byte header, laid out as in Handmade, has no resolution fields, so only
            // Windows files must keep 72 x 150.
            if (!os2) {
                EXPECT_EQ(image->x_res, 72);
                EXPECT_EQ(image->y_res, 150);
            }
            Picture expected = picture_of(original.state);
            EXPECT_TRUE(picture_of(back.state).pixels == expected.pixels);
            // Comparing the indexes as well as the colours shows that no 2-bit index was remapped
            // on the way to 4 bits.
            if (bits == 2) {
                EXPECT_EQ(indexes_of(image), indexes_of(original.state->image));
            }
            // 16-bit OS/2 bitmaps are no format ImageMagick knows.
            if (!magick || (os2 && bits == 16)) continue;
            Picture reference;
            ASSERT_TRUE(imagemagick_read(path, &reference));
            // 16-bit pixels hold 5 bits per component, so only the top five bits are compared.
            int shift = bits == 16 ? 3 : 0;
            int mismatches = 0;
            for (size_t i = 0; i < expected.pixels.size(); ++i) {
                const Rgba& a = expected.pixels[i];
                const Rgba& b = reference.pixels[i];
                if (a.r >> shift != b.r >> shift || a.g >> shift != b.g >> shift || a.b >> shift != b.b >> shift) ++mismatches;
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST_F(BmpTest, DibHasNoFileHeader)
{
    StateOwner original{patterned(10, 4, 8)};
    std::string path = dir + "/clip.dib";
    {
        // No close() here: the destructor closes the file at the end of the block, before it is
        // read back.
        Stream out(path, "w");
        ASSERT_EQ(bmp_write(out.get(), original.state->image, nullptr, false), nullptr);
    }
    std::string bytes = read_file(path);
    // Byte 0 is the low byte of the info header's size, where a file would begin with its
    // signature.
    EXPECT_EQ(bytes[0], 40);  // the info header comes first
    StateOwner back;
    InfoText info;
    ASSERT_EQ(decode(path, back.out(), &info, false), nullptr);
    EXPECT_TRUE(picture_of(back.state).pixels == picture_of(original.state).pixels);
    // Read as a file it lacks the signature.
    StateOwner wrong;
    // Read as a file, the DIB must fail with the not-a-bitmap text and number 0, the same case
    // DamagedFilesGiveErrors calls not_bmp.
    tk_err err = decode(path, wrong.out(), &info, true);
    EXPECT_EQ(error_text(err), "This is not a BMP file");
    EXPECT_EQ(error_number(err), 0);
}

// A minimal ICC profile with a text description.
Bytes fake_profile(const std::string& description)
{
    // The tag holds its type, four zero bytes, a big-endian length that counts the terminator,
    // then the text and a zero byte.
    Bytes tag = "desc";
    put32(tag, 0);
    Bytes count;
    put32(count, static_cast<uint32_t>(description.size() + 1));
    // put32 writes the low byte first, so reversing its four bytes gives the big-endian count.
    tag += std::string(count.rbegin(), count.rend()) + description + '\0';
    Bytes profile(128, '\0');
    auto big = [](uint32_t value) { return Bytes{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8), static_cast<char>(value)}; };
    // After a zero 128-byte header comes a one-entry tag table: the count, then the name, offset
    // and size. The offset is 144, which is 128 + 4 for the count + 12 for the entry.
    profile += big(1) + "desc" + big(144) + big(static_cast<uint32_t>(tag.size()));
    profile += tag;
    return profile;
}

// The hooks capture nothing, so the bytes they pass between reader, writer and test live in these
// file-scope strings.
Bytes attached;
Bytes to_embed;

TEST_F(BmpTest, ProfilesAreEmbeddedInWindows5Headers)
{
    // The first hook keeps whatever the reader attaches. The second gives the writer to_embed for
    // every image and always returns true.
    to_embed = fake_profile("Test profile");
    attached.clear();
    fmt_set_profile_hooks(
        [](Image*, const void* data, size_t size) -> tk_err {
            attached.assign(static_cast<const char*>(data), size);
            return nullptr;
        },
        [](const Image*, const void** out_data, size_t* out_size) {
            *out_data = to_embed.data();
            *out_size = to_embed.size();
            return true;
        });
    StateOwner original{patterned(6, 5, 24)};
    std::string path = dir + "/profiled.bmp";
    {
        Stream out(path, "w");
        ASSERT_EQ(bmp_write(out.get(), original.state->image, nullptr, true), nullptr);
    }
    std::string bytes = read_file(path);
    // A row of 6 pixels at 24 bits is (144 + 31) / 32 * 4 = 20 bytes. There is no palette at this
    // depth.
    uint32_t row = (6 * 24 + 31) / 32 * 4;
    // With a profile, the header is 124 bytes and the profile sits between it and the pixels, so
    // the pixel offset moves past the profile.
    EXPECT_EQ(bytes[14], 124);
    EXPECT_EQ(static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8, 14 + 124 + to_embed.size());
    EXPECT_EQ(bytes.size(), 14 + 124 + to_embed.size() + row * 5);
    EXPECT_EQ(bytes.substr(14 + 124, to_embed.size()), to_embed);
    StateOwner back;
    InfoText info;
    ASSERT_EQ(decode(path, back.out(), &info), nullptr);
    EXPECT_EQ(attached, to_embed);
    EXPECT_NE(std::string(info.text).find("Colour profile: Test profile\n"), std::string::npos) << info.text;
    EXPECT_NE(std::string(info.text).find("Rendering intent: Picture\n"), std::string::npos);
    EXPECT_TRUE(picture_of(back.state).pixels == picture_of(original.state).pixels);
}

// Without colour management installed the profile is kept with the image as it came and written
// back byte for byte, whatever copies were made on the way.
TEST_F(BmpTest, ProfilesReadFromAFileAreWrittenBackAsTheyCame)
{
    const Bytes profile = fake_profile("Kept profile");
    StateOwner original{patterned(6, 5, 8)};
    ASSERT_EQ(fmt_profile_attach(original.state->image, profile.data(), profile.size()), nullptr);
    const std::string first = dir + "/first.bmp";
    {
        Stream out(first, "w");
        ASSERT_EQ(bmp_write(out.get(), original.state->image, nullptr, true), nullptr);
    }
    StateOwner read;
    InfoText info;
    ASSERT_EQ(decode(first, read.out(), &info), nullptr);
    EXPECT_NE(std::string(info.text).find("Colour profile: Kept profile\n"), std::string::npos) << info.text;
    // What an edit does: the state is copied, the old one let go.
    StateOwner edited;
    // Copying the state and then destroying the original shows that the copy alone carries the
    // profile to the writer.
    ASSERT_EQ(state_copy(read.state, edited.out()), nullptr);
    state_destroy(&read.state);
    const std::string second = dir + "/second.bmp";
    {
        Stream out(second, "w");
        ASSERT_EQ(bmp_write(out.get(), edited.state->image, nullptr, true), nullptr);
    }
    const Bytes bytes = read_file(second);
    // Byte-equal files show that the profile and everything else came through the copy unchanged.
    EXPECT_EQ(bytes, read_file(first));
    ASSERT_GT(bytes.size(), 14u + 124u);
    // In an 8-bit file the profile follows the 124-byte header and the 1024-byte palette.
    EXPECT_EQ(bytes.substr(14 + 124 + 256 * 4, profile.size()), profile);
}

// The alpha of each pixel of a picture ImageMagick reads; empty when it cannot.
std::vector<uint8_t> imagemagick_alpha(const std::string& path)
{
    std::string rgba;
    // The path is single-quoted for the shell. ImageMagick writes 8-bit RGBA, four bytes per
    // pixel, to standard output, and its errors are discarded.
    if (run_command("/usr/bin/convert '" + path + "' -depth 8 rgba:- 2>/dev/null", &rgba) != 0) return {};
    std::vector<uint8_t> alpha;
    // Every fourth byte, starting at index 3, is an alpha value.
    for (size_t i = 3; i < rgba.size(); i += 4) alpha.push_back(static_cast<uint8_t>(rgba[i]));
    return alpha;
}

// The values of an 8-bit mask, row by row.
std::vector<uint8_t> mask_values(Image* mask)
{
    std::vector<uint8_t> values;
    // Keeps the first width bytes of each row, one per pixel of an 8-bit mask.
    for (int32_t y = 0; y < mask->height; ++y) {
        const uint8_t* row = nullptr;
        EXPECT_EQ(image_row_read(mask, y, &row), nullptr);
        values.insert(values.end(), row, row + mask->width);
    }
    return values;
}

// The cast wraps the value modulo 256. At (4, 2), 240 + 34 = 274 becomes 18, so the values spread
// over the whole byte.
uint8_t alpha_at(int x, int y) { return static_cast<uint8_t>(x * 60 + y * 17); }

TEST_F(BmpTest, AlphaChannelsBecomeAnEightBitMaskAndGoBackOutAsAlpha)
{
    // Version 4 and 5 headers with an alpha field, as painting programs write them; a field that
    // is all zero (a writer naming it without using it) means no transparency.
    for (uint32_t header_size : {108u, 124u}) {
        for (bool used : {true, false}) {
            SCOPED_TRACE(std::to_string(header_size) + (used ? "" : " unused"));
            Handmade made;
            // 32-bit bit fields with 8-bit colour lanes and alpha in the top byte, in both Version
            // 4 and Version 5 headers.
            made.header_size = header_size, made.bits = 32, made.compression = 3, made.width = 5, made.height = 3;
            made.masks[0] = 0x00FF0000, made.masks[1] = 0x0000FF00, made.masks[2] = 0x000000FF;
            made.alpha_mask = 0xFF000000;
            made.data = packed_rows(5, 3, 32, [used](int x, int y) {
                // Red is x * 40, blue is y * 90 and green is 0. At (2, 1) that gives red 80 and
                // blue 90, the pixel checked below.
                return (used ? uint32_t{alpha_at(x, y)} << 24 : 0u) | static_cast<uint32_t>(x * 40) << 16 | static_cast<uint32_t>(y * 90);
            });
            StateOwner state;
            InfoText info;
            ASSERT_EQ(decode(write("alpha.bmp", made.build()), state.out(), &info), nullptr);
            // With the alpha field unused, the pixel reads as opaque 255 and no mask is made.
            EXPECT_EQ(picture_of(state.state).at(2, 1), (Rgba{80, 0, 90, used ? alpha_at(2, 1) : uint8_t{255}}));
            if (!used) {
                EXPECT_EQ(state.state->mask, nullptr);
                continue;
            }
            ASSERT_NE(state.state->mask, nullptr);
            ASSERT_EQ(state.state->mask->bits_per_pixel, 8);
            std::vector<uint8_t> expected;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) expected.push_back(alpha_at(x, y));
            EXPECT_EQ(mask_values(state.state->mask), expected);
        }
    }

    // A palette picture with an alpha mask is written as 32-bit pixels with alpha.
    StateOwner original{patterned(5, 3, 8)};
    // The mask is a separate 8-bit image of the same size, kept on the frame state.
    ASSERT_EQ(image_create(5, 3, 8, &original.state->mask), nullptr);
    for (int32_t y = 0; y < 3; ++y) {
        uint8_t* row = nullptr;
        ASSERT_EQ(image_row_write(original.state->mask, y, &row), nullptr);
        for (int32_t x = 0; x < 5; ++x) row[x] = alpha_at(x, y);
    }
    const std::string path = dir + "/written.bmp";
    {
        Stream out(path, "w");
        ASSERT_EQ(bmp_write(out.get(), original.state->image, original.state->mask, true), nullptr);
    }
    const Bytes bytes = read_file(path);
    ASSERT_GE(bytes.size(), 14u + 124u);
    // Reads 32 bits, lowest byte first, at a byte offset in the file.
    auto word = [&bytes](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                     static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint8_t>(bytes[at + 3]) << 24);
    };
    // Offsets follow Handmade's layout: the header is 124 bytes, the depth sits at info offset 14,
    // compression at 16 and the alpha mask at 52.
    EXPECT_EQ(word(14), 124u);
    EXPECT_EQ(word(14 + 14) & 0xFFFF, 32u);
    EXPECT_EQ(word(14 + 16), 3u);  // bit fields
    EXPECT_EQ(word(14 + 52), 0xFF000000u);
    StateOwner back;
    InfoText info;
    ASSERT_EQ(decode(path, back.out(), &info), nullptr);
    EXPECT_EQ(back.state->image->bits_per_pixel, 32);
    EXPECT_TRUE(picture_of(back.state).pixels == picture_of(original.state).pixels);
    // The rest of the test needs ImageMagick, to read our alpha and to write a bitmap of its own.
    if (!imagemagick_available()) return;
    EXPECT_EQ(imagemagick_alpha(path), mask_values(original.state->mask));
    // And what ImageMagick writes with alpha reads with the same alpha.
    const std::string theirs = dir + "/theirs.bmp";
    // ImageMagick reads our bitmap and writes one of its own making.
    ASSERT_EQ(run_command("/usr/bin/convert '" + path + "' '" + theirs + "'"), 0);
    StateOwner from_them;
    ASSERT_EQ(decode(theirs, from_them.out(), &info), nullptr);
    ASSERT_NE(from_them.state->mask, nullptr);
    // Our mask must equal the alpha that ImageMagick itself reads from its own file.
    EXPECT_EQ(mask_values(from_them.state->mask), imagemagick_alpha(theirs));
}

TEST_F(BmpTest, RunsPastTheRowAreDroppedAndUnstatedResolutionIsTheDefaultGiven)
{
    Handmade rle8;
    // Compression 1 is 8-bit run length; the rle4 case below uses 2, the 4-bit kind.
    rle8.bits = 8, rle8.compression = 1, rle8.width = 4, rle8.height = 2;
    rle8.palette = test_palette(256);
    // Row 0: a run of 6 (two dropped); row 1: an absolute run of 5 (one dropped, then padding).
    rle8.data = Bytes("\x06\x07" "\x00\x00" "\x00\x05\x01\x02\x03\x04\x05\x00" "\x00\x01", 14);
    Handmade rle4;
    rle4.bits = 4, rle4.compression = 2, rle4.width = 3, rle4.height = 1, rle4.palette = test_palette(16);
    rle4.data = Bytes("\x05\xC3" "\x00\x01", 4);  // colour 12 alternating with 3, cut at three pixels
    struct Case {
        Handmade bitmap;
        std::vector<int> indexes;  // top row first
    } cases[] = {{rle8, {1, 2, 3, 4, 7, 7, 7, 7}}, {rle4, {12, 3, 12}}};
    for (Case& c : cases) {
        // Zero pixels per metre: the default resolution the reader is given.
        Bytes file = c.bitmap.build();
        // Zeros both resolution fields, at info offsets 24 and 28 after the 14-byte file header.
        std::memset(&file[14 + 24], 0, 8);
        std::string path = write("runs.bmp", file);
        StateOwner state;
        InfoText info;
        // 300 x 150 differs from the 90 x 45 in bmp_settings, so the resolutions checked below
        // must come from the settings passed in.
        ASSERT_EQ(decode(path, state.out(), &info, true, BmpSettings{0, 300, 150}), nullptr);
        EXPECT_EQ(indexes_of(state.state->image), c.indexes);
        EXPECT_EQ(state.state->image->x_res, 300);
        EXPECT_EQ(state.state->image->y_res, 150);
    }
}

// Damaged files: every one gives its error (never a crash, a hang or an absurd allocation) and no
// frame state. Sizes and offsets the file cannot hold are error 283, which the reader gives only
// from the headers, before it allocates anything; a file cut where the headers promise more is a
// read error.
TEST_F(BmpTest, DamagedFilesGiveErrors)
{
    // Good 8-bit, RLE8 and 24-bit files. Each case damages a copy of one of them.
    Handmade pal8;
    pal8.bits = 8, pal8.width = 6, pal8.height = 4, pal8.palette = test_palette(256);
    pal8.data = packed_rows(6, 4, 8, [](int x, int y) { return static_cast<uint32_t>(x + y); });
    Handmade rle8 = pal8;
    rle8.compression = 1;
    // The length is given because the bytes include zeros.
    rle8.data = Bytes("\x03\x05\x00\x00\x02\x06\x00\x01", 8);
    Handmade rgb;
    rgb.data = packed_rows(5, 3, 24, [](int x, int y) { return static_cast<uint32_t>(x * 0x10203 + y); });
    const Bytes good = pal8.build();
    const Bytes good_rle = rle8.build();
    const Bytes good_rgb = rgb.build();
    // BYTES is taken by value, so each case patches its own copy. SIZE bytes of VALUE are written
    // lowest first at OFFSET: 10 is the pixel offset, 14 the header size, 18 the width, 22 the
    // height, 28 the depth, 30 the compression and 46 the colours used.
    auto patched = [](Bytes bytes, size_t offset, uint32_t value, int size = 4) {
        for (int i = 0; i < size; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    constexpr int32_t not_bmp = 0;  // "This is not a BMP file", a text of its own
    // Each case names its damage and gives the bytes and the error number they must produce.
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t number;
    } cases[] = {
        {"empty", "", not_bmp},
        {"signature only", good.substr(0, 2), TK_ERR_READ},
        {"short file header", good.substr(0, 10), TK_ERR_READ},
        {"short info header", good.substr(0, 30), TK_ERR_READ},
        {"cut in the palette", good.substr(0, 300), FMT_ERR_CORRUPT},
        {"cut in the pixels", good.substr(0, good.size() - 5), FMT_ERR_CORRUPT},
        {"header size 0", patched(good, 14, 0), FMT_ERR_CORRUPT},
        {"header size 11", patched(good, 14, 11), FMT_ERR_CORRUPT},
        {"header size huge", patched(good, 14, 0x7FFFFFFF), FMT_ERR_CORRUPT},
        {"width 0", patched(good, 18, 0), FMT_ERR_CORRUPT},
        {"width negative", patched(good, 18, 0xFFFFFFF0), FMT_ERR_CORRUPT},
        {"width huge", patched(good, 18, 0x7FFFFFFF), FMT_ERR_CORRUPT},
        {"height huge", patched(good, 22, 0x7FFFFFFF), FMT_ERR_CORRUPT},
        {"height most negative", patched(good, 22, 0x80000000), FMT_ERR_CORRUPT},
        {"height huge top-down", patched(good, 22, 0x80000001), FMT_ERR_CORRUPT},
        {"both huge", patched(patched(good, 18, 100000), 22, 100000), FMT_ERR_CORRUPT},
        // Row size times height is past what 64 bits hold.
        {"both largest at 24 bits", patched(patched(good_rgb, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF), FMT_ERR_CORRUPT},
        {"both largest top-down at 32 bits",
         patched(patched(patched(good_rgb, 18, 0x7FFFFFFF), 22, 0x80000001), 28, 32, 2), FMT_ERR_CORRUPT},
        {"depth 0", patched(good, 28, 0, 2), FMT_ERR_CORRUPT},
        {"depth 3", patched(good, 28, 3, 2), FMT_ERR_CORRUPT},
        {"depth 64", patched(good, 28, 64, 2), FMT_ERR_CORRUPT},
        {"RLE4 at 8 bits", patched(good, 30, 2), FMT_ERR_CORRUPT},
        {"bit fields at 8 bits", patched(good, 30, 3), FMT_ERR_CORRUPT},
        {"colours used huge", patched(good, 46, 0xFFFFFFFF), FMT_ERR_CORRUPT},
        {"data offset past the end", patched(good, 10, 0xFFFFFFF0), FMT_ERR_CORRUPT},
        {"RLE without an end", good_rle.substr(0, good_rle.size() - 2), TK_ERR_READ},
        {"RLE cut in a run", good_rle.substr(0, good_rle.size() - 7), FMT_ERR_CORRUPT},
        {"RLE absolute run cut", Handmade{rle8}.build().substr(0, 14 + 40 + 1024) + Bytes("\x00\x40\x01", 3),
         TK_ERR_READ},
        {"RLE huge image", patched(patched(good_rle, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF), FMT_ERR_CORRUPT},
        {"RLE large image", patched(patched(good_rle, 18, 60000), 22, 60000), FMT_ERR_CORRUPT},
    };
    // Every case overwrites the same damaged.bmp, so each decode reads only its own case's bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = write("damaged.bmp", c.bytes);
        StateOwner state;
        InfoText info;
        tk_err err = decode(path, state.out(), &info);
        // A decode that wrongly succeeds stops the test here, before err->number is read from a
        // null error.
        ASSERT_NE(err, nullptr);
        EXPECT_EQ(err->number, c.number) << err->text;
        // A failed decode must leave no frame state behind.
        EXPECT_EQ(state.state, nullptr);
    }
    StateOwner jpeg;
    InfoText info;
    // Compression 4 is refused with a text of its own, and only that text is checked.
    tk_err err = decode(write("jpeg.bmp", patched(good, 30, 4)), jpeg.out(), &info);
    EXPECT_EQ(error_text(err), "Bitmaps compressed as BI_JPEG cannot be loaded.");
}

}  // namespace
