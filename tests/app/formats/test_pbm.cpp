// The portable bitmap family: files made by netpbm and by hand against ImageMagick's decode, the
// writer's choice of kind and its round trips, damaged headers; loading and saving it, and icons,
// through the registered formats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/formats/codec.h"
#include "app/formats/ico.h"
#include "app/formats/pbm.h"
#include "app/formats/save.h"
#include "app/image/palette.h"
#include "tests/app/formats/dispatch_fixture.h"

using namespace qx_test;

namespace {

// W and H fix the size every helper below draws at; a width of 13 means a raw bit-map row takes
// two bytes with three padding bits, which BitMapLayoutAndPlainLines checks.
constexpr int W = 13, H = 7;

// Fixture giving each test a folder from temp_dir, set in SetUp, where every file it makes, writes
// or decodes lives.
class PbmTest : public FormatTest {
protected:
    void SetUp() override
    {
        FormatTest::SetUp();
        dir = temp_dir();
    }
    // Runs pbm_read with PBM_DEFAULTS over the file through decode_file; the decoded state lands
    // in OUT through out(), and INFO, when given, receives the reader's description text.
    tk_err decode(const std::string& path, StateOwner* out, InfoText* info = nullptr)
    {
        return decode_file(path, info, [&](tk_stream* stream, int64_t length, InfoText* text) {
            return pbm_read(stream, length, PBM_DEFAULTS, out->out(), text);
        });
    }
    // Every call writes to the same made.pnm, so each file replaces the last; a failed write is
    // recorded as a test failure but decoding still goes ahead.
    tk_err decode_bytes(const std::string& bytes, StateOwner* out, InfoText* info = nullptr)
    {
        std::string path = dir + "/made.pnm";
        EXPECT_TRUE(write_file(path, bytes));
        return decode(path, out, info);
    }
    // An open error is returned before any encoding; otherwise pbm_write's result goes through
    // stream.close and what close returns is the result. The tests write plain with both flags
    // false, raw with RAW alone, and PAM with both.
    tk_err write(const std::string& path, FrameState* state, bool raw, bool pam)
    {
        Stream stream(path, "w");
        if (stream.open_error()) return stream.open_error();
        return stream.close(pbm_write(stream.get(), state->image, state->mask, raw, pam));
    }
    // The netpbm command COMMAND (with $R standing for the reference PNG) writes NAME in the folder.
    bool netpbm(const std::string& command, const std::string& name)
    {
        // The line runs inside the folder with R set to ref.png, so a command written with $R
        // reads the reference PNG; stderr is dropped, and a pipeline's status is that of its last
        // command, which is all that is checked.
        std::string line = "cd '" + dir + "' && R=ref.png && " + command + " > " + name + " 2>/dev/null";
        return run_command(line) == 0;
    }
    std::string dir;
};

// Every pixel of A within TOLERANCE of B, alpha included.
void expect_same(const Picture& a, const Picture& b, int tolerance = 0)
{
    // A size mismatch ends the check before any pixel is compared.
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // Only the first three differing pixels are reported, so a wholly wrong picture still gives a
    // short log.
    int bad = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            Rgba p = a.at(x, y), q = b.at(x, y);
            // Channels are compared one by one: with tolerance 1, 16 against 17 passes and 16
            // against 18 fails.
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance ||
                std::abs(p.a - q.a) > tolerance) {
                if (++bad <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << int(p.r) << "," << int(p.g) << "," << int(p.b) << ","
                                  << int(p.a) << " against " << int(q.r) << "," << int(q.g) << "," << int(q.b) << "," << int(q.a);
            }
        }
}

// An opaque picture whose channels change differently along x and y, so swapped rows or columns
// show; values wrap through uint8_t, e.g. at x=12, y=6 red is 234, green 222+144=366 wrapping to
// 110, blue 255-216=39.
Picture reference_picture()
{
    Picture picture{W, H, {}};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            picture.pixels.push_back({static_cast<uint8_t>(x * 19 + y), static_cast<uint8_t>(y * 37 + x * x),
                                      static_cast<uint8_t>(255 - x * y * 3), 255});
    return picture;
}

TEST_F(PbmTest, FilesByNetpbmDecodeAsImageMagickDoes)
{
    // Only pngtopam is probed for netpbm, so the test skips when it is not found.
    if (!imagemagick_available() || run_command("command -v pngtopam >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick and netpbm";
    ASSERT_TRUE(png_write_rgb(dir + "/ref.png", reference_picture()));
    struct Case {
        const char* name;
        const char* command;
        int depth;
        int tolerance;  // ImageMagick scales odd maximum values through 16 bits
    };
    // Each case gives the file name, the pipeline making it from the reference PNG, and the depth
    // our reader must produce: 24 for colour, 8 for grey, 1 for bit maps, whatever the maxval; the
    // odd maxvals 15, 7 and 1000 get tolerance 1.
    const Case cases[] = {
        {"p6.ppm", "pngtopam $R", 24, 0},
        {"p3.ppm", "pngtopam $R | pnmtoplainpnm", 24, 0},
        {"p5.pgm", "pngtopam $R | ppmtopgm", 8, 0},
        {"p2.pgm", "pngtopam $R | ppmtopgm | pnmtoplainpnm", 8, 0},
        {"p4.pbm", "pngtopam $R | ppmtopgm | pgmtopbm -threshold", 1, 0},
        {"p1.pbm", "pngtopam $R | ppmtopgm | pgmtopbm -threshold | pnmtoplainpnm", 1, 0},
        {"p5-15.pgm", "pngtopam $R | ppmtopgm | pamdepth 15", 8, 1},
        {"p3-7.ppm", "pngtopam $R | pamdepth 7 | pnmtoplainpnm", 24, 1},
        {"p6-16.ppm", "pngtopam $R | pamdepth 65535", 24, 0},
        {"p5-1000.pgm", "pngtopam $R | ppmtopgm | pamdepth 1000", 8, 1},
        {"p2-16.pgm", "pngtopam $R | ppmtopgm | pamdepth 65535 | pnmtoplainpnm", 8, 0},
        {"rgb.pam", "pngtopam $R | pamtopam", 24, 0},
        {"grey.pam", "pngtopam $R | ppmtopgm | pamtopam", 8, 0},
        {"bits.pam", "pngtopam $R | ppmtopgm | pgmtopbm -threshold | pamtopam", 1, 0},
        {"rgb16.pam", "pngtopam $R | pamdepth 65535 | pamtopam", 24, 0},
    };
    // Each file is decoded by our reader and by ImageMagick and compared pixel by pixel;
    // SCOPED_TRACE tags any failure with the file name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(netpbm(c.command, c.name));
        StateOwner ours;
        tk_err err = decode(dir + "/" + c.name, &ours);
        ASSERT_EQ(err, nullptr) << error_text(err);
        EXPECT_EQ(ours.state->image->bits_per_pixel, c.depth);
        Picture theirs;
        ASSERT_TRUE(imagemagick_read(dir + "/" + c.name, &theirs));
        expect_same(picture_of(ours.state), theirs, c.tolerance);
    }
}

TEST_F(PbmTest, PamAlphaBecomesTheMask)
{
    if (!imagemagick_available()) GTEST_SKIP() << "needs ImageMagick";
    struct Case {
        const char* tuple;
        int channels, depth;
    };
    for (Case c : {Case{"RGB_ALPHA", 4, 24}, Case{"GRAYSCALE_ALPHA", 2, 8}}) {
        SCOPED_TRACE(c.tuple);
        // DEPTH is the channel count, alpha included; the comment line among the header lines
        // shows the reader skips comments there.
        std::string file = "P7\nWIDTH 5\nHEIGHT 3\nDEPTH " + std::to_string(c.channels) + "\nMAXVAL 255\n# a comment\nTUPLTYPE " +
                           c.tuple + "\nENDHDR\n";
        // Fifteen pixels of 5 x 3; colour bytes are i*11+s*40 and the last channel, the alpha, is
        // i*17, running 0, 17, up to 238 and never reaching 255, so a mask must appear.
        for (int i = 0; i < 15; ++i)
            for (int s = 0; s < c.channels; ++s) file += static_cast<char>(s == c.channels - 1 ? i * 17 : i * 11 + s * 40);
        ASSERT_TRUE(write_file(dir + "/alpha.pam", file));
        StateOwner ours;
        ASSERT_EQ(decode(dir + "/alpha.pam", &ours), nullptr);
        // The alpha channel is not counted in the depth: four channels give 24 bpp and two give 8,
        // the alpha going to the mask.
        EXPECT_EQ(ours.state->image->bits_per_pixel, c.depth);
        ASSERT_NE(ours.state->mask, nullptr);
        Picture theirs;
        // The RGBA read lets expect_same compare alpha against the mask as well.
        ASSERT_TRUE(imagemagick_read_rgba(dir + "/alpha.pam", &theirs));
        expect_same(picture_of(ours.state), theirs);
    }
    // Fully opaque alpha gives no mask.
    std::string opaque = "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n\x40\xFF";
    // One grey pixel of 64 with alpha 255.
    StateOwner out;
    ASSERT_EQ(decode_bytes(opaque, &out), nullptr);
    EXPECT_EQ(out.state->mask, nullptr);
}

TEST_F(PbmTest, HeaderAndSampleDetails)
{
    struct Case {
        const char* name;
        std::string file;
        std::vector<uint8_t> grey;  // expected grey level of each pixel, row by row
    };
    // Strings holding zero bytes are built with an explicit length, since without it they would
    // stop at the first zero.
    const Case cases[] = {
        {"maxval 15 scales", std::string("P5 3 1 15\n\x00\x01\x0F", 13), {0, 17, 255}},
        {"values above maxval clamp", "P2 3 1 15 20 15 65535", {255, 255, 255}},
        {"comment between width and height", "P2 2 # width\n# more\n 1 255 7 200", {7, 200}},
        {"comment ending a number", "P2 2 1 255#c\n3 4", {3, 4}},
        {"plain bits without spaces", "P1 3 2 010\n1\t1 0", {255, 0, 255, 0, 0, 255}},
        {"plain file ending early keeps the rest clear", "P2 3 2 255 9 8 7 6", {9, 8, 7, 6, 0, 0}},
        {"16-bit raw grey", std::string("P5 2 1 65535\n\xFF\xFF\x80\x00", 17), {255, 128}},
        {"raw bits width 10", std::string("P4 10 1\n\xA5\x40", 10), {0, 255, 0, 255, 255, 0, 255, 0, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateOwner out;
        tk_err err = decode_bytes(c.file, &out);
        ASSERT_EQ(err, nullptr) << error_text(err);
        Picture picture = picture_of(out.state);
        ASSERT_EQ(picture.pixels.size(), c.grey.size());
        // Only red is checked, as a grey pixel has equal channels. Worked values: maxval 15 maps 1
        // to 17; 0x8000 in 16 bits maps to 128; in P4, 1 bits are black, so 0xA5 (10100101) gives
        // 0,255,0,255,255,0,255,0 and 0x40 gives 255,0 for pixels 8 and 9. A plain file ending
        // early leaves the missing samples at 0 rather than failing.
        for (size_t i = 0; i < c.grey.size(); ++i) EXPECT_EQ(picture.pixels[i].r, c.grey[i]) << i;
    }
    InfoText info;
    StateOwner out;
    ASSERT_EQ(decode_bytes("P3 1 1 100 1 2 3", &out, &info), nullptr);
    // The info text gives the kind, the size and depth, the maxval and whether the samples are
    // raw.
    EXPECT_STREQ(info.text, "Portable pixel map - 3\n1 x 1 pixels 24 bpp\nMaxval 100. Rawbits No");
    // The file holds no resolution, yet the reader gives 90 by 45.
    EXPECT_EQ(out.state->image->x_res, 90);
    EXPECT_EQ(out.state->image->y_res, 45);
}

TEST_F(PbmTest, DamagedFilesAreErrors)
{
    // The cases cover the magic, maxval outside 1..65535, sizes that are zero, negative, beyond 32
    // bits or not digits, data shorter than the header promises, huge sizes with little data,
    // letters among samples, a cut header, and PAM headers lacking ENDHDR or WIDTH, with 5
    // channels, or with an unknown keyword.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"no magic", "hello"},
        {"magic P8", "P8 1 1 255\n\x00"},
        {"magic P6x", "P6x 1 1 255\n\x00\x00\x00"},
        {"maxval 0", "P2 1 1 0 0"},
        {"maxval above 65535", "P5 1 1 65536\n\x00\x00"},
        {"width 0", "P5 0 1 255\n"},
        {"negative height", "P5 1 -1 255\n\x00"},
        {"width beyond 32 bits", "P5 4294967297 1 255\n\x00"},
        {"letters for a size", "P5 a 1 255\n\x00"},
        {"raw data short", "P6 2 2 255\n\x01\x02\x03"},
        {"absurd raw size", "P6 100000 100000 255\n\x01\x02\x03"},
        {"absurd plain size", "P3 100000 100000 255 1 2 3"},
        {"letters among plain samples", "P2 2 1 255 1 x"},
        {"header ends early", "P6 3"},
        {"PAM without ENDHDR", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\n"},
        {"PAM of 5 channels", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\n\x00\x00\x00\x00\x00"},
        {"PAM without width", "P7\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n\x00"},
        {"PAM with an unknown line", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nCOLOUR red\nENDHDR\n\x00"},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        StateOwner out;
        EXPECT_NE(decode_bytes(file, &out), nullptr);
        // A failed decode must leave no state behind, not a partial image.
        EXPECT_EQ(out.state, nullptr);
    }
}

// A frame state of the given depth and palette with pixel values from VALUE(x, y).
FrameState* make_state(int depth, std::vector<uint32_t> palette, const std::function<uint32_t(int, int)>& value)
{
    FrameState* state = nullptr;
    EXPECT_EQ(state_create(W, H, depth, &state), nullptr);
    Image* image = state->image;
    // The palette size is taken from the vector and its entries are copied in order.
    image->palette_size = static_cast<int32_t>(palette.size());
    for (size_t i = 0; i < palette.size(); ++i) image->palette[i] = palette[i];
    for (int y = 0; y < H; ++y) {
        uint8_t* row = nullptr;
        EXPECT_EQ(image_row_write(image, y, &row), nullptr);
        // fmt_pixel_put packs each value into the row at the given depth.
        for (int x = 0; x < W; ++x) fmt_pixel_put(row, depth, x, value(x, y));
    }
    return state;
}

TEST_F(PbmTest, WriterChoosesKindAndRoundTrips)
{
    const bool magick = imagemagick_available();
    std::vector<uint32_t> greys, colours;
    // Palette entries hold red, green and blue in the upper three bytes (0xFFFFFF00 is white), so
    // greys step by 17 per level, while colours have red i*3, green 255-i*9 and blue i*16, which
    // differ for every entry.
    for (uint32_t i = 0; i < 16; ++i) greys.push_back(i * 0x11111100u);
    for (uint32_t i = 0; i < 16; ++i) colours.push_back((i * 16) << 8 | (255 - i * 9) << 16 | (i * 3) << 24);
    struct Case {
        const char* name;
        int depth;
        std::vector<uint32_t> palette;
        std::function<uint32_t(int, int)> value;
        char kind;  // the magic digit written plain
    };
    auto pattern = [](int x, int y) { return static_cast<uint32_t>(x * 7 + y * 3); };
    // The kind follows the content: a palette of black and white gives a bit map whichever comes
    // first, an all-grey palette gives a grey map, and colour palettes and direct colour give a
    // pixel map.
    const Case cases[] = {
        {"1 bpp black, white", 1, {0x00000000, 0xFFFFFF00}, [](int x, int y) { return uint32_t((x + y) % 3 == 0); }, '1'},
        {"1 bpp white, black", 1, {0xFFFFFF00, 0x00000000}, [](int x, int y) { return uint32_t((x * y) % 2); }, '1'},
        {"4 bpp greys", 4, greys, [&](int x, int y) { return pattern(x, y) % 16; }, '2'},
        {"4 bpp colours", 4, colours, [&](int x, int y) { return pattern(x, y) % 16; }, '3'},
        {"2 bpp greys", 2, {0, 0x55555500, 0xAAAAAA00, 0xFFFFFF00}, [&](int x, int y) { return pattern(x, y) % 4; }, '2'},
        {"16 bpp", 16, {}, [&](int x, int y) { return pattern(x, y) * 997 % 32768; }, '3'},
        {"24 bpp", 24, {}, [&](int x, int y) { return pattern(x, y) * 99991 % 0x1000000; }, '3'},
        {"32 bpp", 32, {}, [&](int x, int y) { return pattern(x, y) * 99991 % 0x1000000; }, '3'},
    };
    for (const Case& c : cases) {
        StateOwner source;
        source.state = make_state(c.depth, c.palette, c.value);
        Picture expected = picture_of(source.state);
        // Form 0 is plain, 1 raw, 2 PAM.
        for (int form = 0; form < 3; ++form) {
            const bool raw = form >= 1, pam = form == 2;
            SCOPED_TRACE(std::string(c.name) + (pam ? ", PAM" : raw ? ", raw" : ", plain"));
            std::string path = dir + (pam ? "/out.pam" : "/out.pnm");
            ASSERT_EQ(write(path, source.state, raw, pam), nullptr);
            std::string written = read_file(path);
            if (!pam) {
                // The raw magic digit is the plain one plus 3, e.g. '2' becomes '5'; PAM's digit
                // is not checked here.
                EXPECT_EQ(written[1], c.kind + (raw ? 3 : 0));
            }
            StateOwner back;
            tk_err err = decode(path, &back);
            ASSERT_EQ(err, nullptr) << error_text(err);
            // The round trip must be exact against the source picture.
            expect_same(picture_of(back.state), expected);
            Picture theirs;
            // When ImageMagick is present, being unable to read the written file is itself a
            // failure.
            if (magick && imagemagick_read(path, &theirs)) expect_same(theirs, expected);
            else if (magick) ADD_FAILURE() << "ImageMagick cannot read the file written";
        }
    }
}

TEST_F(PbmTest, BitMapLayoutAndPlainLines)
{
    // Width 13: two bytes a row, black pixels as 1 bits, the padding zero.
    StateOwner source;
    // The palette has white at 0, so value 1 is black at x = 0 and x = 9.
    source.state = make_state(1, {0xFFFFFF00, 0}, [](int x, int) { return uint32_t(x == 0 || x == 9); });
    ASSERT_EQ(write(dir + "/raw.pbm", source.state, true, false), nullptr);
    std::string raw = read_file(dir + "/raw.pbm");
    std::string head = "P4\n13 7\n";
    // 8 header bytes plus 2 bytes for each of the 7 rows, 22 in all.
    ASSERT_EQ(raw.size(), head.size() + 2 * H);
    EXPECT_EQ(raw.substr(0, head.size()), head);
    // x = 0 is the top bit of the first byte, 0x80, and x = 9 is the second bit of the second
    // byte, 0x40.
    EXPECT_EQ(static_cast<uint8_t>(raw[head.size()]), 0x80);
    EXPECT_EQ(static_cast<uint8_t>(raw[head.size() + 1]), 0x40);
    // Plain bit maps: a line feed after every 31st value, the count running on across rows.
    ASSERT_EQ(write(dir + "/plain.pbm", source.state, false, false), nullptr);
    std::string plain = read_file(dir + "/plain.pbm");
    // The search starts at 8, just past "P1\n13 7\n"; 31 single-digit values with separators take
    // 61 characters, and since rows hold 13, the first break falls five values into the third row.
    size_t first = plain.find('\n', 8);
    EXPECT_EQ(first - 8, 31u * 2 - 1);
}

TEST_F(PbmTest, MaskedPamKeepsAlpha)
{
    StateOwner source;
    // A 24-bit image with an 8-bit mask.
    ASSERT_EQ(state_create_masked(W, H, 24, 8, source.out()), nullptr);
    for (int y = 0; y < H; ++y) {
        uint8_t *row = nullptr, *alpha = nullptr;
        // The image row and the mask row are fetched together for writing.
        ASSERT_EQ(image_rows_write_write(source.state->image, y, &row, source.state->mask, y, &alpha), nullptr);
        // Three bytes per pixel, hence W * 3 bytes; the largest value is 38*5+6 = 196, so nothing
        // wraps.
        for (int x = 0; x < W * 3; ++x) row[x] = static_cast<uint8_t>(x * 5 + y);
        // Alpha runs 0, 20, up to 240, mixing transparent and partial values.
        for (int x = 0; x < W; ++x) alpha[x] = static_cast<uint8_t>(x * 20);
    }
    ASSERT_EQ(write(dir + "/a.pam", source.state, true, true), nullptr);
    StateOwner back;
    ASSERT_EQ(decode(dir + "/a.pam", &back), nullptr);
    ASSERT_NE(back.state->mask, nullptr);
    // picture_of carries the mask as alpha, so this also compares it.
    expect_same(picture_of(back.state), picture_of(source.state));
}

}  // namespace

namespace qx_test {
namespace {

// The formats as the program registers them, with the PBM family and icons among them.
class PbmDispatchTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        // The format, file-type and config registries are cleared before sprite, BMP, PBM and ICO
        // are registered, so these tests see only these; formats_build_tables runs after all the
        // inits.
        formats_clear();
        filetypes_clear();
        filetypes_register_base();
        cfg_clear();
        ASSERT_EQ(sprite_init(), nullptr);
        ASSERT_EQ(bmp_init(), nullptr);
        ASSERT_EQ(pbm_init(), nullptr);
        ASSERT_EQ(ico_init(), nullptr);
        ASSERT_EQ(formats_build_tables(), nullptr);
        // pbm_settings is reset to the defaults so no earlier change carries into these tests.
        pbm_settings = PBM_DEFAULTS;
    }
};

TEST_F(PbmDispatchTest, NetpbmNamesOpenAndPamIsWrittenByName)
{
    const std::string ppm = dir + "/picture.ppm";
    ASSERT_TRUE(write_file(ppm, std::string("P6 2 1 255\n\x10\x20\x30\x40\x50\x60", 17)));
    Document* doc = load(ppm);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->frame_count, 1);
    // A single-image file gives one frame named PBM0.
    EXPECT_STREQ(doc->frames[0].name, "PBM0");
    for (const char* name : {"/out.pam", "/out.ppm"}) {
        const std::string target = dir + name;
        // Both targets use the same format id, and the file name decides the kind: .pam gives P7,
        // while .ppm comes out as plain P3 under the default settings.
        ASSERT_EQ(save_frame(doc, 0, find_format(0x69E), target.c_str(), 0x69E, false), nullptr);
        EXPECT_EQ(read_file(target).substr(0, 2), std::string(name).find("pam") != std::string::npos ? "P7" : "P3") << name;
    }
    // A bad magic is an error, not an empty document.
    const std::string bad = dir + "/bad.pbm";
    ASSERT_TRUE(write_file(bad, "P0 1 1\n"));
    tk_err err = nullptr;
    EXPECT_EQ(load(bad, &err), nullptr);
    EXPECT_NE(err, nullptr);
    // The failed load adds no document, leaving only the first.
    EXPECT_EQ(doc_count(), 1);
}

TEST_F(PbmDispatchTest, IconsGiveAFramePerEntryDecodedWhenShown)
{
    if (!imagemagick_available()) GTEST_SKIP() << "needs ImageMagick";
    // Builds an icon with a red 16 x 16 entry and a blue 32 x 32 entry.
    ASSERT_EQ(run_command("cd '" + dir + "' && convert -size 16x16 xc:red a.png && convert -size 32x32 xc:blue b.png && "
                          "convert a.png b.png two.ico"),
              0);
    Document* doc = load(dir + "/two.ico");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->frame_count, 2);
    EXPECT_STREQ(doc->frames[0].name, "ICO16x16");
    EXPECT_STREQ(doc->frames[1].name, "ICO32x32");
    EXPECT_NE(doc->frames[0].state, nullptr);
    // Only the first frame is decoded on load; the others keep a null state until frame_load
    // decodes them.
    EXPECT_EQ(doc->frames[1].state, nullptr) << "the second is decoded when shown";
    ASSERT_EQ(frame_load(doc, nullptr, 1), nullptr);
    ASSERT_NE(doc->frames[1].state, nullptr);
    // (31, 31) is the far corner of the 32 x 32 entry, which must be opaque blue.
    EXPECT_EQ(picture_of(doc->frames[1].state).at(31, 31), (Rgba{0, 0, 255, 255}));
    // An icon without entries is an error.
    ASSERT_TRUE(write_file(dir + "/none.ico", std::string("\0\0\1\0\0\0", 6)));
    tk_err err = nullptr;
    EXPECT_EQ(load(dir + "/none.ico", &err), nullptr);
    // The error carries FMT_ERR_NO_IMAGES, not just any failure.
    EXPECT_EQ(error_number(err), FMT_ERR_NO_IMAGES);
}

}  // namespace
}  // namespace qx_test
