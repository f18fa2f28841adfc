// EPS files: every kind written is rendered by Ghostscript back to the picture's pixels and
// reaches its own showpage; the header comments, the EPSI and TIFF previews, the JPEG section's
// byte count and the title made safe.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/formats/codec.h"
#include "app/formats/eps.h"
#include "app/formats/jpeg_codec.h"
#include "app/formats/save.h"
#include "app/formats/tiff_codec.h"
#include "app/image/palette.h"
#include "tests/app/formats/dispatch_fixture.h"
#include "tests/app/formats/pattern_fixture.h"

using namespace qx_test;

namespace {

// True only when "gs --version" exits with status 0; its output is thrown away.
bool ghostscript_available() { return run_command("gs --version >/dev/null 2>&1") == 0; }

// Renders EPS at 72 dpi (a picture at 72 dpi gives one pixel a pixel), with the simple colour
// conversions of PostScript. False unless Ghostscript ran cleanly and the file's showpage ran.
bool render(const std::string& eps, Picture* out, std::string* log)
{
    // The old PPM is removed first, so a picture left by an earlier case cannot be read as this
    // one's.
    const std::string ppm = eps + ".ppm";
    std::remove(ppm.c_str());
    // showpage is redefined to print a marker and then run the saved original, so the log shows
    // whether the file's own showpage ran. -dEPSCrop makes the page the bounding box.
    int status = run_command("gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -dUseFastColor -sDEVICE=ppmraw -r72 "
                             "-sOutputFile='" + ppm + "' -c '/qxshowpage /showpage load def "
                             "/showpage { (QX-SHOWPAGE) print flush qxshowpage } def' -f '" + eps + "' 2>&1",
                             log);
    // Rendering fails on a nonzero status, a missing marker, or "Error" anywhere in the log.
    if (status != 0 || log->find("QX-SHOWPAGE") == std::string::npos || log->find("Error") != std::string::npos)
        return false;
    // "P6", width, height and maximum, with comment lines between them, then one blank.
    std::string bytes = read_file(ppm);
    // fields[0] becomes 1 when the magic is "P6"; the other three fields are width, height and
    // maximum.
    int fields[4] = {0, 0, 0, 0};
    size_t at = 0;
    for (int& field : fields) {
        // Whitespace and '#' comments are skipped. A comment with no newline makes find return
        // npos, which ends the loop and fails at the next check.
        while (at < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
            if (bytes[at] == '#') at = bytes.find('\n', at);
            else ++at;
        }
        if (at >= bytes.size()) return false;
        // The first field is picked out by its address, since it holds the magic rather than a
        // number.
        if (&field == fields) {
            field = bytes.compare(at, 2, "P6") == 0;
            at += 2;
        } else {
            // atoi reads the number, then the loop below steps over its digits.
            field = std::atoi(bytes.c_str() + at);
            while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) ++at;
        }
    }
    const int width = fields[1], height = fields[2];
    // Exactly one whitespace byte follows the maximum, and the samples start after it.
    const size_t start = at + 1;
    // The picture is refused unless the magic is P6, the maximum is 255 and there are width ×
    // height × 3 bytes; the product is taken in size_t.
    if (!fields[0] || fields[3] != 255 || bytes.size() < start + static_cast<size_t>(width) * height * 3) {
        *log += "no picture: " + bytes.substr(0, 80);
        return false;
    }
    out->width = width;
    out->height = height;
    out->pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < out->pixels.size(); ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + start + i * 3);
        // PPM has no alpha, so every pixel is made opaque.
        out->pixels[i] = {p[0], p[1], p[2], 255};
    }
    return true;
}

// What a renderer shows for the picture: CMYK by the plain conversion of PostScript.
Picture shown(FrameState* state)
{
    Picture picture = picture_of(state);
    Image* image = state->image;
    // For a 16-bit picture, the low three bits of each component are cleared before comparing.
    if (image->bits_per_pixel == 16)
        for (Rgba& c : picture.pixels) c = {static_cast<uint8_t>(c.r & 0xF8), static_cast<uint8_t>(c.g & 0xF8), static_cast<uint8_t>(c.b & 0xF8), 255};
    // Each CMYK ink is mapped as 255 - min(255, ink + black). For example, cyan 20 with black 30
    // gives red 205, and any sum over 255 gives 0.
    if (image->colour_space == IMAGE_CMYK) {
        for (int y = 0; y < image->height; ++y) {
            const uint8_t* row = nullptr;
            // The raw rows are read at four bytes a pixel, with black in the fourth byte.
            EXPECT_EQ(image_row_read(image, y, &row), nullptr);
            for (int x = 0; x < image->width; ++x) {
                const uint8_t* p = row + 4 * x;
                auto ink = [&](int i) { return static_cast<uint8_t>(255 - std::min(255, p[i] + p[3])); };
                picture.pixels[static_cast<size_t>(y) * image->width + x] = {ink(0), ink(1), ink(2), 255};
            }
        }
    }
    return picture;
}

// A picture WIDTH x 6 at 72 dpi of the kind named: smooth enough for JPEG data to keep it close.
enum Kind { GREY1, GREY8, COLOUR4, COLOUR16, COLOUR24, CMYK };
FrameState* picture_of_kind(Kind kind, int width)
{
    // The depths are indexed by Kind, so this order must follow the enum's order.
    const int bits[] = {1, 8, 4, 16, 24, 32};
    FrameState* state = patterned(width, 6, bits[kind]);
    Image* image = state->image;
    image->x_res = image->y_res = 72;
    if (kind == GREY1) {
        // The 1-bit picture gets a black entry 0 and a white entry 1.
        image->palette[0] = palette_word(0, 0, 0);
        image->palette[1] = palette_word(255, 255, 255);
    } else if (kind == GREY8) {
        palette_set_grey(image, 8);
    } else if (kind == CMYK) {
        image->colour_space = IMAGE_CMYK;
    }
    // Smooth colours for the JPEG cases: a gradient along the row.
    if (kind == GREY8 || kind == COLOUR24 || kind == CMYK) {
        for (int y = 0; y < 6; ++y) {
            uint8_t* row = nullptr;
            EXPECT_EQ(image_row_write(image, y, &row), nullptr);
            for (int x = 0; x < width; ++x) {
                // At width 100, x = 99 and y = 5 give 40 + 170 + 25 = 235, the largest level.
                // max(1, width - 1) stops a division by zero at width 1, where the level is 40 + y
                // × 5. The CMYK inks stay in range: level / 2 is at most 117, and 120 - level / 3
                // is at least 42.
                const uint8_t level = static_cast<uint8_t>(40 + x * 170 / std::max(1, width - 1) + y * 5);
                if (kind == GREY8) row[x] = level;
                else if (kind == COLOUR24) row[3 * x] = level, row[3 * x + 1] = static_cast<uint8_t>(255 - level), row[3 * x + 2] = 128;
                else row[4 * x] = level / 2, row[4 * x + 1] = static_cast<uint8_t>(120 - level / 3), row[4 * x + 2] = 60, row[4 * x + 3] = 30;
            }
        }
    }
    return state;
}

// Only TIFF, JPEG and EPS are registered. The JPEG settings are reset to their defaults before
// each test.
class EpsTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        formats_clear();
        jpeg_settings = JPEG_DEFAULTS;
        ASSERT_EQ(tiff_init(), nullptr);
        ASSERT_EQ(jpeg_init(), nullptr);
        ASSERT_EQ(eps_init(), nullptr);
        ASSERT_EQ(formats_build_tables(), nullptr);
    }
    void TearDown() override
    {
        // The EPS settings are reset after each test, so anything a test changes does not reach
        // the next one.
        eps_settings_reset();
        DispatchTest::TearDown();
    }
};

TEST_F(EpsTest, GhostscriptRendersEveryKindBackToThePicture)
{
    if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    struct Case {
        const char* what;
        Kind kind;
        bool jpeg;
        int preview;  // 0, EPS_PREVIEW_EPSI or EPS_PREVIEW_TIFF
        int tolerance;  // the largest difference of a component from the picture
    } cases[] = {
        {"grey 1 bit", GREY1, false, 0, 0},
        {"grey 8 bits with an EPSI preview", GREY8, false, EPS_PREVIEW_EPSI, 0},
        {"colour 4 bits with a TIFF preview", COLOUR4, false, EPS_PREVIEW_TIFF, 0},
        {"colour 16 bits", COLOUR16, false, 0, 0},
        {"colour 24 bits with an EPSI preview", COLOUR24, false, EPS_PREVIEW_EPSI, 0},
        {"CMYK", CMYK, false, 0, 1},
        {"JPEG grey with a TIFF preview", GREY8, true, EPS_PREVIEW_TIFF, 16},
        {"JPEG colour", COLOUR24, true, 0, 32},
        {"JPEG CMYK with an EPSI preview", CMYK, true, EPS_PREVIEW_EPSI, 32},
    };
    // 9 cases at each of 4 widths, including a single column.
    for (const Case& c : cases) {
        for (int width : {1, 7, 30, 100}) {
            SCOPED_TRACE(std::string(c.what) + ", width " + std::to_string(width));
            StateOwner state{picture_of_kind(c.kind, width)};
            // The cases change a copy of the global settings, which keeps the globals as they
            // were.
            EpsSettings settings = eps_settings;
            settings.jpeg = c.jpeg;
            settings.preview = c.preview != 0;
            // preview_kind stays EPSI when no preview is asked for.
            settings.preview_kind = c.preview ? c.preview : EPS_PREVIEW_EPSI;
            // A preview of 50 percent: the TIFF test below shows 40 × 6 becoming 20 × 3.
            settings.size.new_width = settings.size.new_height = 50;
            std::string path = dir + "/picture.eps";
            ASSERT_EQ(eps_write_file(path.c_str(), state.state->image, settings, "picture.eps"), nullptr);
            Picture rendered;
            std::string log;
            ASSERT_TRUE(render(path, &rendered, &log)) << log;
            Picture want = shown(state.state);
            // JPEG data of RGB and grey pictures: against the same JPEG file decoded by ImageMagick,
            // so that only the decoders' rounding is left.
            const bool decoded = c.jpeg && c.kind != CMYK && imagemagick_available();
            if (decoded) {
                std::string reference = dir + "/reference.jpg";
                ASSERT_EQ(find_format(0xC85)->write_image(reference.c_str(), 0xC85, state.state->image), nullptr);
                ASSERT_TRUE(imagemagick_read(reference, &want));
            }
            // At 72 dpi a picture renders one pixel per pixel, so the sizes must match exactly.
            ASSERT_EQ(rendered.width, width);
            ASSERT_EQ(rendered.height, 6);
            int worst = 0;
            double total = 0;
            for (size_t i = 0; i < want.pixels.size(); ++i) {
                const Rgba& a = want.pixels[i];
                const Rgba& b = rendered.pixels[i];
                const int r = std::abs(a.r - b.r), g = std::abs(a.g - b.g), bl = std::abs(a.b - b.b);
                worst = std::max({worst, r, g, bl});
                total += r + g + bl;
            }
            // The worst component may differ by 4 against the ImageMagick-decoded JPEG; otherwise
            // the case's own tolerance applies.
            EXPECT_LE(worst, decoded ? 4 : c.tolerance);
            // The mean difference per component may reach 6 for JPEG data compared with the
            // picture itself, and 1 in every other case.
            EXPECT_LE(total / (3.0 * want.pixels.size()), c.jpeg && !decoded ? 6.0 : 1.0);
            if (c.preview == EPS_PREVIEW_TIFF) {
                // With a TIFF preview, the file starts with the four binary-header bytes instead
                // of "%!".
                EXPECT_EQ(read_file(path).substr(0, 4), "\xC5\xD0\xD3\xC6");
            }
        }
    }
}

// Reads the little-endian 32-bit word at AT; AT + 3 must be inside BYTES.
uint32_t word_at(const std::string& bytes, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                 static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint8_t>(bytes[at + 3]) << 24);
}

TEST_F(EpsTest, HeaderCommentsPlacementAndTitle)
{
    StateOwner state{patterned(300, 150, 24)};
    // 300 × 150 pixels at 300 dpi is 1 × 0.5 inch, giving the 72 × 36 point box and scale. picstr
    // holds a row of 300 pixels × 3 bytes, which is 900.
    state.state->image->x_res = state.state->image->y_res = 300;
    std::string path = dir + "/box.eps";
    // The title holds a newline, a carriage return, a control byte and 300 x's.
    const std::string title = "evil\n%%EOF\r\x01" + std::string(300, 'x');
    ASSERT_EQ(eps_write_file(path.c_str(), state.state->image, eps_settings, title.c_str()), nullptr);
    std::string text = read_file(path);
    EXPECT_EQ(text.substr(0, 43), "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Quorix\n%");
    EXPECT_NE(text.find("\n%%Title: evil?%%EOF??" + std::string(255 - 12, 'x') + "\n%%Pages: 1\n"), std::string::npos);
    EXPECT_NE(text.find("\n%%BoundingBox: 0 0 72 36\n%%EndComments\n%%EndSetup\n"), std::string::npos);
    EXPECT_NE(text.find("\n     72.00      36.00 scale\n"), std::string::npos);
    EXPECT_NE(text.find("/picstr 900 string def\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("grestore\nshowpage\n%%Trailer\n"));

    // A box that is not whole points is rounded up; no resolution is taken as 90 dpi.
    StateOwner odd{patterned(7, 3, 1)};
    odd.state->image->palette[0] = palette_word(0, 0, 0);
    odd.state->image->palette[1] = palette_word(255, 255, 255);
    // A zero x resolution is taken as 90 dpi, so the width is 7 / 90 × 72 = 5.6 points and the
    // height is 3 / 100 × 72 = 2.16 points. The box rounds these up to 6 and 3.
    odd.state->image->x_res = 0;
    odd.state->image->y_res = 100;
    ASSERT_EQ(eps_write_file(path.c_str(), odd.state->image, eps_settings, "odd"), nullptr);
    text = read_file(path);
    EXPECT_NE(text.find("%%BoundingBox: 0 0 6 3\n"), std::string::npos);
    EXPECT_NE(text.find("\n      5.60       2.16 scale\n"), std::string::npos);
    // Seven 1-bit pixels fit in a single byte.
    EXPECT_NE(text.find("/picstr 1 string def\n"), std::string::npos);
}

TEST_F(EpsTest, SavingAFrameTitlesTheFileWithTheNameGiven)
{
    StateOwner state{patterned(5, 4, 24)};
    std::string source = dir + "/source.tif";
    // save_frame works on a loaded document's frame, so a file is written and loaded first.
    ASSERT_EQ(find_format(0xFF0)->write_image(source.c_str(), 0xFF0, state.state->image), nullptr);
    Document* doc = load(source);
    ASSERT_NE(doc, nullptr);
    std::string path = dir + "/named.eps";
    ASSERT_EQ(save_frame(doc, 0, find_format(0xFF6), path.c_str(), 0xFF6, false), nullptr);
    // The title is the leaf of the save path, not of the file the frame was loaded from.
    EXPECT_NE(read_file(path).find("\n%%Title: named.eps\n"), std::string::npos);
}

TEST_F(EpsTest, OpeningAnEpsFileSaysItIsNotRead)
{
    std::string path = dir + "/picture.eps";
    ASSERT_TRUE(write_file(path, "%!PS-Adobe-3.0 EPSF-3.0\n"));
    tk_err err = nullptr;
    EXPECT_EQ(load(path, &err), nullptr);
    // The exact wording names the leaf and the type.
    EXPECT_EQ(error_text(err), "Quorix cannot open picture.eps: it is a EPS file, and Quorix does not read files of that type.");
    EXPECT_EQ(doc_count(), 0);
}

TEST_F(EpsTest, OneBitPicturesAreInvertedOnlyWhenEntryOneIsDark)
{
    // The black entry is at 0 in the first pass and at 1 in the second.
    for (bool white_first : {false, true}) {
        StateOwner state{patterned(8, 1, 1)};
        Image* image = state.state->image;
        image->palette[white_first ? 1 : 0] = palette_word(0, 0, 0);
        image->palette[white_first ? 0 : 1] = palette_word(255, 255, 255);
        uint8_t* row = nullptr;
        ASSERT_EQ(image_row_write(image, 0, &row), nullptr);
        row[0] = 0x0F;  // the four leftmost pixels are 1
        std::string path = dir + "/one.eps";
        ASSERT_EQ(eps_write_file(path.c_str(), image, eps_settings, "one"), nullptr);
        // The samples are written leftmost pixel first in the high bits, so the four set pixels
        // appear as F0 when entry 0 is black. When entry 1 is black they are inverted to 0F.
        EXPECT_NE(read_file(path).find(white_first ? "image\n0F\n" : "image\nF0\n"), std::string::npos) << white_first;
    }
}

TEST_F(EpsTest, JpegSectionsCountTheirBytesAndCmykKeepsFourInks)
{
    StateOwner state{picture_of_kind(CMYK, 30)};
    EpsSettings settings = eps_settings;
    settings.jpeg = 1;
    std::string path = dir + "/jpeg.eps";
    ASSERT_EQ(eps_write_file(path.c_str(), state.state->image, settings, "jpeg"), nullptr);
    std::string text = read_file(path);
    // "%%BeginBinary: " is 15 characters, so the byte count is read from the next 10.
    size_t begin = text.find("%%BeginBinary: ");
    ASSERT_NE(begin, std::string::npos);
    // The counted data starts on the line after "beginimage".
    size_t data = text.find("\nbeginimage\n", begin) + 1;
    // The counted data ends after "~>\n", and those three bytes are counted too.
    size_t end = text.find("~>\n", data) + 3;
    EXPECT_EQ(std::stoll(text.substr(begin + 15, 10)), static_cast<long long>(end - data));
    EXPECT_EQ(text.substr(end, 24), "%%EndBinary\ngrestore end");
    EXPECT_NE(text.find("/DeviceCMYK\nsetcolorspace} if\n"), std::string::npos);
    // Each of the four inks has a decode range of 1 0.
    EXPECT_NE(text.find("/Decode [1 0 1 0 1 0 1 0] def\n"), std::string::npos);
    // No line of the data is longer than 65 characters.
    for (size_t at = data; at < end;) {
        size_t next = text.find('\n', at);
        EXPECT_LE(next - at, 65u);
        at = next + 1;
    }

    // Level 1 CMYK: four bytes a pixel after "false 4".
    settings.jpeg = 0;
    ASSERT_EQ(eps_write_file(path.c_str(), state.state->image, settings, "cmyk"), nullptr);
    text = read_file(path);
    // 30 pixels × 4 bytes gives a 120-byte row string.
    EXPECT_NE(text.find("/picstr 120 string def\n"), std::string::npos);
    EXPECT_NE(text.find("{picstr readstring}\nfalse 4\ncolorimage\n"), std::string::npos);
}

// The EPSI preview: its header counts every line, its samples are 0 for white, and its size and
// depth follow the preview settings.
TEST_F(EpsTest, EpsiPreviewsCountTheirLinesAndShowWhiteAsZero)
{
    StateOwner state{picture_of_kind(GREY8, 100)};
    Image* image = state.state->image;
    uint8_t* row = nullptr;
    ASSERT_EQ(image_row_write(image, 0, &row), nullptr);
    // The first pixel of row 0 is made white and the second black, so the first preview samples
    // are known.
    row[0] = 255, row[1] = 0;
    EpsSettings settings = eps_settings;
    settings.preview = 1;
    settings.preview_kind = EPS_PREVIEW_EPSI;
    // A preview of 100 percent, so its size is 100 × 6.
    settings.size.new_width = settings.size.new_height = 100;
    for (int depth : {8, 1}) {
        SCOPED_TRACE(depth);
        settings.colour.depth = depth;
        settings.colour.palette_kind = depth == 1 ? 4 : 0;  // linear grey for the 1-bit one
        std::string path = dir + "/epsi.eps";
        ASSERT_EQ(eps_write_file(path.c_str(), image, settings, "epsi"), nullptr);
        std::string text = read_file(path);
        size_t begin = text.find("%%BeginPreview: ");
        ASSERT_NE(begin, std::string::npos);
        int width = 0, height = 0, bits = 0, lines = 0;
        // "%%%%" in the format matches the literal "%%".
        ASSERT_EQ(std::sscanf(text.c_str() + begin, "%%%%BeginPreview: %d %d %d %d", &width, &height, &bits, &lines), 4);
        EXPECT_EQ(width, 100);
        EXPECT_EQ(height, 6);
        EXPECT_EQ(bits, depth);
        // A row is 100 bytes at 8 bits, and (100 + 7) / 8 = 13 bytes at 1 bit.
        const int row_bytes = (100 * depth + 7) / 8;
        // Each line carries up to 38 bytes of samples. 100 bytes need 3 lines a row, so 18 in all;
        // 13 bytes need 1 line a row, so 6 in all.
        EXPECT_EQ(lines, 6 * ((row_bytes + 37) / 38));
        size_t first = text.find('\n', begin) + 1;
        size_t end = text.find("%%EndPreview\n", first);
        ASSERT_NE(end, std::string::npos);
        int counted = 0;
        // Every line up to %%EndPreview must begin with '%', and each one is counted.
        for (size_t at = first; at < end; at = text.find('\n', at) + 1) {
            EXPECT_EQ(text[at], '%');
            ++counted;
        }
        EXPECT_EQ(counted, lines);
        // White first, black second (and, at 1 bit, two dark greys after them).
        if (depth == 8) EXPECT_EQ(text.substr(first, 5), "%00FF");
        else EXPECT_EQ(text.substr(first, 2), "%7");
    }
}

TEST_F(EpsTest, TiffPreviewsSitInTheBinaryHeaderBeforeThePostScript)
{
    StateOwner state{picture_of_kind(COLOUR24, 40)};
    EpsSettings settings = eps_settings;
    settings.preview = 1;
    settings.preview_kind = EPS_PREVIEW_TIFF;
    settings.size.new_width = settings.size.new_height = 50;
    std::string path = dir + "/tiff.eps";
    ASSERT_EQ(eps_write_file(path.c_str(), state.state->image, settings, "tiff"), nullptr);
    std::string bytes = read_file(path);
    ASSERT_GT(bytes.size(), 30u);
    // The first word of the binary header is compared as a little-endian word.
    EXPECT_EQ(word_at(bytes, 0), 0xC6D3D0C5u);
    // Words at 4 and 8 give the PostScript section, and words at 20 and 24 give the TIFF section.
    const uint32_t ps_offset = word_at(bytes, 4), ps_length = word_at(bytes, 8);
    const uint32_t tiff_offset = word_at(bytes, 20), tiff_length = word_at(bytes, 24);
    // The two words at 12 and 16, which lie between the two sections' words, must be zero.
    EXPECT_EQ(word_at(bytes, 12), 0u);
    EXPECT_EQ(word_at(bytes, 16), 0u);
    // The last two header bytes, at 28 and 29, are both 0xFF.
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[29]), 0xFF);
    // The TIFF follows the 30-byte header directly, the PostScript follows the TIFF, and the
    // PostScript runs to the end of the file.
    EXPECT_EQ(tiff_offset, 30u);
    EXPECT_EQ(ps_offset, 30 + tiff_length);
    EXPECT_EQ(ps_offset + ps_length, bytes.size());
    EXPECT_EQ(bytes.substr(ps_offset, 11), "%!PS-Adobe-");
    // The preview is a TIFF file of half the size that another program reads.
    std::string tiff_path = dir + "/preview.tif";
    ASSERT_TRUE(write_file(tiff_path, bytes.substr(tiff_offset, tiff_length)));
    if (imagemagick_available()) {
        Picture preview;
        ASSERT_TRUE(imagemagick_read(tiff_path, &preview));
        // 40 × 6 at 50 percent gives 20 × 3.
        EXPECT_EQ(preview.width, 20);
        EXPECT_EQ(preview.height, 3);
    }

    // A preview that cannot be made (under one pixel high) is reported, and the file is written
    // without it: plain PostScript, no binary header.
    settings.size.new_width = settings.size.new_height = 1;
    // The recorder captures the message box that reports the preview, so the test can count it.
    MessageBoxRecorder boxes;
    ASSERT_EQ(eps_write_file(path.c_str(), state.state->image, settings, "tiff"), nullptr);
    // The write still succeeds, and exactly one box is shown.
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(read_file(path).substr(0, 11), "%!PS-Adobe-");
}

}  // namespace
