// PCX: files made by netpbm and ImageMagick against ImageMagick's decode, the palette rules, the
// writer's layout and run-length code, round trips, and damaged headers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/formats/codec.h"
#include "app/formats/pcx.h"
#include "tests/app/formats/format_fixture.h"

using namespace qx_test;

namespace {

// Fixture giving each test its own folder from temp_dir, with helpers to decode through pcx_read
// with PCX_DEFAULTS and to write through pcx_write.
class PcxTest : public FormatTest {
protected:
    void SetUp() override
    {
        FormatTest::SetUp();
        dir = temp_dir();
    }
    tk_err decode(const std::string& path, StateOwner* out, InfoText* info = nullptr)
    {
        return decode_file(path, info, [&](tk_stream* stream, int64_t length, InfoText* text) {
            return pcx_read(stream, length, PCX_DEFAULTS, out->out(), text);
        });
    }
    tk_err decode_bytes(const std::string& bytes, StateOwner* out, InfoText* info = nullptr)
    {
        // Every call writes to the same made.pcx, so each file replaces the last.
        std::string path = dir + "/made.pcx";
        EXPECT_TRUE(write_file(path, bytes));
        return decode(path, out, info);
    }
    // pcx_write takes only the image, with no mask; an open error is returned before any encoding.
    tk_err write(const std::string& path, Image* image)
    {
        Stream stream(path, "w");
        if (stream.open_error()) return stream.open_error();
        return stream.close(pcx_write(stream.get(), image));
    }
    std::string dir;
};

// Stores VALUE little-endian: 300 becomes 0x2C then 0x01.
void put16(std::string& bytes, size_t at, int value)
{
    bytes[at] = static_cast<char>(value & 255);
    bytes[at + 1] = static_cast<char>(value >> 8 & 255);
}

// A header: VERSION, BITS per plane, PLANES, WIDTH x HEIGHT, BYTES per line, the 16-entry palette
// from PALETTE (red, green, blue bytes; may be shorter).
std::string header(int version, int bits, int planes, int width, int height, int bytes, const std::string& palette = "")
{
    // The PCX header is 128 bytes: 0x0A at 0, the version, encoding 1 (run length), bits per
    // plane; xmin and ymin at 4 and 6 stay 0, so xmax = width-1 at 8 and ymax at 10; the palette
    // at 16, planes at 65, bytes per line at 66.
    std::string out(128, '\0');
    out[0] = 0x0A;
    out[1] = static_cast<char>(version);
    out[2] = 1;
    out[3] = static_cast<char>(bits);
    put16(out, 8, width - 1);
    put16(out, 10, height - 1);
    // Only palette.size() bytes are overwritten, so a short palette leaves the remaining entries
    // zero.
    out.replace(16, palette.size(), palette);
    out[65] = static_cast<char>(planes);
    put16(out, 66, bytes);
    return out;
}

// Pixels must match exactly; only the first three mismatches are reported, showing red, green and
// blue.
void expect_same(const Picture& a, const Picture& b)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    int bad = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!(a.at(x, y) == b.at(x, y)) && ++bad <= 3)
                ADD_FAILURE() << "(" << x << ", " << y << "): " << int(a.at(x, y).r) << "," << int(a.at(x, y).g) << ","
                              << int(a.at(x, y).b) << " against " << int(b.at(x, y).r) << "," << int(b.at(x, y).g) << ","
                              << int(b.at(x, y).b);
}

// netpbm's decoder is the reference: ImageMagick takes one-bit files with a palette as white on black.
bool reference_read(const std::string& path, Picture* out)
{
    // The PCX is converted to path.ppm beside it and that file is read by ImageMagick; && means a
    // failed conversion returns false without reading.
    return run_command("pcxtoppm '" + path + "' > '" + path + ".ppm' 2>/dev/null") == 0 && imagemagick_read(path + ".ppm", out);
}

TEST_F(PcxTest, FilesByOtherProgramsDecodeAsNetpbmDoes)
{
    if (!imagemagick_available() || run_command("command -v ppmtopcx >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick and netpbm";
    // 37 x 9: odd widths make the lines' padding show.
    const std::string source = "cd '" + dir + "' && ";
    // Sources: a swirled gradient for full colour, 16, 200 and 4 colours without dithering, and a
    // bilevel pattern from -fx; 37 columns is odd, so lines need padding.
    ASSERT_EQ(run_command(source + "convert -size 37x9 gradient:red-blue -swirl 90 rgb.ppm && "
                          "convert rgb.ppm -dither None -colors 16 -type Palette pal16.ppm && "
                          "convert rgb.ppm -dither None -colors 200 pal200.ppm && "
                          "convert -size 37x9 xc: -fx '((i*3+j*5)%7)<3' -type Bilevel mono.pbm && "
                          "convert rgb.ppm -dither None -colors 4 pal4.ppm"), 0);
    struct Case {
        const char* name;
        const char* command;
        int depth;
    };
    // Expected depths: 16 colours give 4 bpp whether planar or packed, 4 colours give 2, 200
    // colours give 8, full colour 24, bilevel 1.
    const Case cases[] = {
        {"planes16.pcx", "ppmtopcx pal16.ppm", 4},
        {"packed16.pcx", "ppmtopcx -packed pal16.ppm", 4},
        {"packed4.pcx", "ppmtopcx -packed pal4.ppm", 2},
        {"planes4.pcx", "ppmtopcx -planes 2 pal4.ppm", 2},
        {"pal200.pcx", "ppmtopcx pal200.ppm", 8},
        {"rgb24.pcx", "ppmtopcx -24bit rgb.ppm", 24},
        {"mono.pcx", "ppmtopcx mono.pbm", 1},
        {"im8.pcx", "convert pal200.ppm -type Palette PCX:-", 8},
        {"im24.pcx", "convert rgb.ppm -type TrueColor PCX:-", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run_command(source + c.command + " > " + c.name + " 2>/dev/null"), 0);
        StateOwner ours;
        tk_err err = decode(dir + "/" + c.name, &ours);
        ASSERT_EQ(err, nullptr) << error_text(err);
        EXPECT_EQ(ours.state->image->bits_per_pixel, c.depth);
        Picture theirs;
        ASSERT_TRUE(reference_read(dir + "/" + c.name, &theirs));
        expect_same(picture_of(ours.state), theirs);
    }
}

TEST_F(PcxTest, PaletteRulesByVersionAndDepth)
{
    // Header palette entries 0 and 1: red, then green.
    std::string red_green = std::string("\xFF\x00\x00\x00\xFF\x00", 6);
    std::string two_pixels = "\x01";  // 4 bpp packed: pixel 0 then pixel 1
    // The 0x0C marker and 768 palette bytes (6 given plus 762 zeros), so entries 0 and 1 are
    // 0x102030 and 0x405060.
    std::string trailer = "\x0C" + std::string("\x10\x20\x30\x40\x50\x60", 6) + std::string(762, '\0');
    struct Case {
        const char* name;
        std::string file;
        uint32_t first, second;  // colours of the first two pixels (0xRRGGBB)
        const char* last_line;
    };
    // Version 5 uses the header palette; version 3 and an all-zero header palette fall back to the
    // default one, where pixel 1 is blue; 1 bpp without a palette reads as black and white; 8 bpp
    // takes the 256 entries after the final marker.
    const Case cases[] = {
        {"version 5 header palette", header(5, 4, 1, 2, 1, 1, red_green) + two_pixels, 0xFF0000, 0x00FF00, "Palette"},
        {"version 3 ignores it", header(3, 4, 1, 2, 1, 1, red_green) + two_pixels, 0x000000, 0x0000FF, "Default palette"},
        {"all-zero header palette", header(5, 4, 1, 2, 1, 1) + two_pixels, 0x000000, 0x0000FF, "Default palette"},
        {"1 bpp without palette", header(5, 1, 1, 2, 1, 1) + "\x40", 0x000000, 0xFFFFFF, "Default palette"},
        {"256 colours from the end", header(5, 8, 1, 2, 1, 2) + std::string("\x00\x01", 2) + trailer, 0x102030, 0x405060, "Palette"},
        // The trailer belongs to 8-bit files: a 4-bit file ending in the same bytes keeps its header.
        {"4 bpp file ending in a marker", header(5, 4, 1, 2, 1, 1, red_green) + two_pixels + trailer, 0xFF0000, 0x00FF00, "Palette"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateOwner out;
        InfoText info;
        tk_err err = decode_bytes(c.file, &out, &info);
        ASSERT_EQ(err, nullptr) << error_text(err);
        Picture picture = picture_of(out.state);
        // Packs the pixel as 0xRRGGBB to match the cases.
        auto colour = [&](int x) { const Rgba& p = picture.at(x, 0); return uint32_t{p.r} << 16 | p.g << 8 | p.b; };
        EXPECT_EQ(colour(0), c.first);
        EXPECT_EQ(colour(1), c.second);
        std::string text = info.text;
        // Only the info text's last line is compared: it says where the palette came from.
        EXPECT_EQ(text.substr(text.rfind('\n') + 1), c.last_line);
    }
}

TEST_F(PcxTest, RunsAcrossRowsPlanesAndTwentyFourBits)
{
    // 3 x 2, three 8-bit planes of 4 bytes per line: one run of 8 covers red and green of row 0.
    std::string data("\xC8\x11" "\x33\x33\x33\x00" "\x44\x45\x46\x00" "\x47\x48\x49\x00" "\xC4\x50", 16);
    StateOwner out;
    InfoText info;
    ASSERT_EQ(decode_bytes(header(5, 8, 3, 3, 2, 4) + data, &out, &info), nullptr);
    EXPECT_EQ(out.state->image->bits_per_pixel, 24);
    Picture picture = picture_of(out.state);
    // Pixel (0, 0) takes red and green from the run and blue from the first literal; (2, 1) takes
    // the third byte of each of row 1's planes.
    EXPECT_EQ(picture.at(0, 0), (Rgba{0x11, 0x11, 0x33, 255}));
    EXPECT_EQ(picture.at(2, 1), (Rgba{0x46, 0x49, 0x50, 255}));
    EXPECT_STREQ(info.text, "PC Paintbrush file - 5\n3 x 2 pixels, 24 bpp\n8 raw bpp 3 planes\n");
    // The header's resolution fields are zero here, yet the reader gives 90 by 45.
    EXPECT_EQ(out.state->image->x_res, 90);
    EXPECT_EQ(out.state->image->y_res, 45);
}

TEST_F(PcxTest, DamagedFilesAreErrors)
{
    // Among the cases: 100 pixels at 8 bits need 100 bytes a line but 10 are declared; xmin 10
    // lies beyond xmax 3; 65535 squared is too large for the data present; two 8-bit planes and 16
    // bits per plane are refused layouts.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not PCX", "GIF89a" + std::string(200, '\0')},
        {"short header", header(5, 8, 1, 4, 4, 4).substr(0, 100)},
        {"bytes per line shorter than a row", header(5, 8, 1, 100, 1, 10) + std::string(100, '\x01')},
        {"xmax below xmin", [] { std::string h = header(5, 8, 1, 4, 4, 4); put16(h, 4, 10); return h + std::string(16, '\x01'); }()},
        {"data ends early", header(5, 8, 1, 4, 4, 4) + "\x01\x02\x03"},
        {"absurd size", header(5, 8, 1, 65535, 65535, 65535) + std::string(10, '\xFF')},
        {"two 8-bit planes", header(5, 8, 2, 2, 1, 2) + std::string(4, '\x01')},
        {"16 bits", header(5, 16, 1, 2, 1, 4) + std::string(4, '\x01')},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        StateOwner out;
        EXPECT_NE(decode_bytes(file, &out), nullptr);
        // A failed decode must leave no state behind.
        EXPECT_EQ(out.state, nullptr);
    }
}

FrameState* make_state(int width, int height, int depth, int palette_size, const std::function<uint32_t(int, int)>& value)
{
    FrameState* state = nullptr;
    EXPECT_EQ(state_create(width, height, depth, &state), nullptr);
    Image* image = state->image;
    image->palette_size = palette_size;
    for (int i = 0; i < palette_size; ++i)
        image->palette[i] = static_cast<uint32_t>(i * 37 % 256) << 8 | static_cast<uint32_t>(255 - i) << 16 | static_cast<uint32_t>(i * 11 % 256) << 24;
    // A resolution of 300 by 150 lets WriterLayoutAndRunLengthCode check that the writer stores
    // it.
    image->x_res = 300;
    image->y_res = 150;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = nullptr;
        EXPECT_EQ(image_row_write(image, y, &row), nullptr);
        for (int x = 0; x < width; ++x) fmt_pixel_put(row, depth, x, value(x, y));
    }
    return state;
}

TEST_F(PcxTest, WriterRoundTripsEveryDepth)
{
    const bool magick = imagemagick_available() && run_command("command -v pcxtoppm >/dev/null") == 0;
    for (int depth : {1, 2, 4, 8}) {
        SCOPED_TRACE(depth);
        StateOwner source;
        // Width 29 leaves padding at every depth; the modulo keeps values within the palette, e.g.
        // at depth 1, x=3, y=1 gives 15+3+0 = 18, which is 0.
        source.state = make_state(29, 5, depth, 1 << depth, [depth](int x, int y) { return uint32_t(x * 5 + y * 3 + (x > 20 ? 0 : x / 7)) % (1u << depth); });
        ASSERT_EQ(write(dir + "/out.pcx", source.state->image), nullptr);
        StateOwner back;
        ASSERT_EQ(decode(dir + "/out.pcx", &back), nullptr);
        EXPECT_EQ(back.state->image->bits_per_pixel, depth);
        expect_same(picture_of(back.state), picture_of(source.state));
        Picture theirs;
        // The netpbm comparison runs only when ImageMagick and pcxtoppm are both present.
        if (magick) {
            ASSERT_TRUE(reference_read(dir + "/out.pcx", &theirs));
            expect_same(theirs, picture_of(source.state));
        }
    }
}

TEST_F(PcxTest, WriterLayoutAndRunLengthCode)
{
    // 40 equal bytes, then 0xC5 alone, then 0x41 alone, at 8 bpp with 16 palette entries.
    StateOwner source;
    source.state = make_state(42, 1, 8, 16, [](int x, int) { return x < 40 ? 7u : x == 40 ? 0xC5u : 0x41u; });
    ASSERT_EQ(write(dir + "/runs.pcx", source.state->image), nullptr);
    std::string file = read_file(dir + "/runs.pcx");
    // 128 header bytes, 9 bytes of run-length data, then the 0x0C marker and 768 palette bytes.
    ASSERT_EQ(file.size(), 128u + 9 + 769);
    // Version 5 at 8 bpp, against version 2 for the 4 bpp file below.
    EXPECT_EQ(file[1], 5);
    // The low byte of the horizontal resolution, 300 & 255 = 44.
    EXPECT_EQ(static_cast<uint8_t>(file[12]), 300 & 255);
    // Runs are capped at 15: 0xCF 0x07 twice plus 0xCA 0x07 make 40; 0xC5 has its top two bits
    // set, so it is written as a run of one, 0xC1 0xC5; 0x41 is a plain literal. 42 bytes a line
    // is even, so nothing pads the line.
    EXPECT_EQ(file.substr(128, 10), std::string("\xCF\x07\xCF\x07\xCA\x07\xC1\xC5\x41", 9) + "\x0C");
    // Only 16 of the 256 entries are used: 48 bytes, leaving the last 720 zero.
    EXPECT_EQ(file.substr(file.size() - 720), std::string(720, '\0'));
    // 4 bpp width 10: four planes of 2 bytes a line, version 2.
    StateOwner four;
    // At 4 bpp each of the four 1-bit planes takes 10 bits, rounded up to 2 bytes.
    four.state = make_state(10, 1, 4, 16, [](int x, int) { return x == 0 ? 15u : 0u; });
    ASSERT_EQ(write(dir + "/four.pcx", four.state->image), nullptr);
    file = read_file(dir + "/four.pcx");
    EXPECT_EQ(file[1], 2);
    EXPECT_EQ(file[65], 4);
    EXPECT_EQ(file[66], 2);
    // Value 15 at x=0 sets the top bit in every plane, giving 0x80 0x00 four times; these bytes
    // are below 0xC0, so they are literals.
    EXPECT_EQ(file.substr(128), std::string("\x80\x00\x80\x00\x80\x00\x80\x00", 8));
    // Deeper images are refused.
    StateOwner deep;
    deep.state = make_state(4, 4, 24, 0, [](int, int) { return 0u; });
    // 24 bpp is refused with FMT_ERR_BAD_BITS rather than written.
    EXPECT_EQ(error_number(write(dir + "/deep.pcx", deep.state->image)), FMT_ERR_BAD_BITS);
    // 65536 bytes a line do not fit the header's 16 bits; 65536 one-bit pixels do.
    for (int depth : {8, 1}) {
        StateOwner wide;
        ASSERT_EQ(state_create(65536, 1, depth, wide.out()), nullptr);
        // A 2-entry palette is set so both depths have colours to write.
        wide.state->image->palette_size = 2;
        tk_err err = write(dir + "/wide.pcx", wide.state->image);
        if (depth == 8) {
            // At 8 bpp a line needs 65536 bytes, one more than the 16-bit field holds; at 1 bpp it
            // needs 8192.
            EXPECT_NE(err, nullptr);
        } else {
            ASSERT_EQ(err, nullptr);
            StateOwner back;
            ASSERT_EQ(decode(dir + "/wide.pcx", &back), nullptr);
            EXPECT_EQ(back.state->image->width, 65536);
        }
    }
}

}  // namespace
