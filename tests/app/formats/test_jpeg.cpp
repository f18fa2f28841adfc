// JPEG: the writer's colour spaces and the reader's, densities to dpi, ICC profiles in APP2
// markers both ways, and damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "app/formats/codec.h"
#include "app/formats/jpeg_codec.h"
#include "app/formats/profile.h"
#include "app/image/palette.h"
#include "tests/app/formats/format_fixture.h"

using namespace qx_test;

namespace {

using Bytes = std::string;

// Filled by the attach hook with the last profile a decode handed over. The hooks capture nothing,
// so they share data with the test through these two globals.
std::string attached;
// Profile the embed hook offers to the writer.
std::string to_embed;

class JpegTest : public FormatTest {
protected:
    void SetUp() override
    {
        FormatTest::SetUp();
        dir = temp_dir();
        // Reset here and in TearDown, so a quality set by one test does not carry into the next.
        jpeg_settings = JPEG_DEFAULTS;
    }
    void TearDown() override
    {
        jpeg_settings = JPEG_DEFAULTS;
        // Clears the hooks that EmbeddedProfilesTravelWhole installs, so no later test attaches or
        // embeds profiles.
        fmt_set_profile_hooks(nullptr, nullptr);
        FormatTest::TearDown();
    }
    // decode_file opens the path and passes the stream on; the reader ignores the stream length.
    tk_err decode(const std::string& path, StateOwner* out, InfoText* info = nullptr)
    {
        return decode_file(path, info, [&](tk_stream* stream, int64_t, InfoText* text) {
            return jpeg_read_file(stream, out->out(), text);
        });
    }
    // Always the same made.jpg in the test's directory, overwritten each call.
    tk_err decode_bytes(const Bytes& bytes, StateOwner* out, InfoText* info = nullptr)
    {
        std::string path = dir + "/made.jpg";
        EXPECT_TRUE(write_file(path, bytes));
        return decode(path, out, info);
    }
    tk_err write(const std::string& path, Image* image)
    {
        Stream stream(path, "w");
        if (stream.open_error()) return stream.open_error();
        return stream.close(jpeg_write_file(stream.get(), image));
    }
    // A smooth picture of DEPTH bits (colours in the palette for palette depths).
    StateOwner picture(int depth, std::vector<uint32_t> palette = {}, int width = 64, int height = 48)
    {
        StateOwner owner;
        EXPECT_EQ(state_create(width, height, depth, owner.out()), nullptr);
        Image* image = owner.state->image;
        image->x_res = 200, image->y_res = 100;
        image->palette_size = static_cast<int32_t>(palette.size());
        // Palette colours are given as 0xRRGGBB and stored shifted up eight bits.
        for (size_t i = 0; i < palette.size(); ++i) image->palette[i] = palette[i] << 8;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = nullptr;
            EXPECT_EQ(image_row_write(image, y, &row), nullptr);
            for (int x = 0; x < width; ++x) {
                // Blocks of one colour, or smooth ramps (whose colours JPEG keeps closely).
                uint32_t r = static_cast<uint32_t>(x * 4), g = static_cast<uint32_t>(y * 5), b = 128, k = 50;
                // Palette pictures use 16-pixel blocks cycling through the palette. max(..., 1)
                // avoids a modulus by 0 for the empty palette of true-colour depths. The ramps run
                // red x*4 up to 252 and green y*5 up to 235.
                if (depth <= 8) fmt_pixel_put(row, depth, x, static_cast<uint32_t>((x / 16 + y / 16) % std::max<size_t>(palette.size(), 1)));
                else if (depth == 16) fmt_pixel_put(row, 16, x, (r >> 3) | (g >> 3) << 5 | (b >> 3) << 10);
                else if (depth == 24) row[x * 3] = static_cast<uint8_t>(r), row[x * 3 + 1] = static_cast<uint8_t>(g), row[x * 3 + 2] = static_cast<uint8_t>(b);
                else fmt_pixel_put(row, 32, x, r | g << 8 | b << 16 | k << 24);
            }
        }
        return owner;
    }
    std::string dir;
};

// The components byte sits 9 bytes after the marker: 2 marker bytes, then length 2, precision 1,
// height 2 and width 2. Returns -1 when no FF C0 is found.
int components_of(const Bytes& file)
{
    // The frame header: FF C0, length, precision, height, width, components.
    size_t at = file.find("\xFF\xC0");
    return at == std::string::npos ? -1 : static_cast<uint8_t>(file[at + 9]);
}

TEST_F(JpegTest, ColourSpacesBothWays)
{
    struct Case {
        const char* name;
        int depth;
        std::vector<uint32_t> palette;
        bool cmyk;
        int want_components, want_depth;
    };
    // A palette of greys is written with one component and read back as 8 bits; any colour in the
    // palette needs three components.
    const Case cases[] = {
        {"black and white", 1, {0x000000, 0xFFFFFF}, false, 1, 8},
        {"red and blue", 1, {0xFF0000, 0x0000FF}, false, 3, 24},
        {"grey ramp", 8, {0x000000, 0x404040, 0x808080, 0xFFFFFF}, false, 1, 8},
        {"true colour", 24, {}, false, 3, 24},
        {"16 bits", 16, {}, false, 3, 24},
        {"32 bits", 32, {}, false, 3, 24},
        {"CMYK", 32, {}, true, 4, 32},
    };
    jpeg_settings.quality = 95;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateOwner source = picture(c.depth, c.palette);
        // CMYK is chosen only through colour_space; the depth is 32 either way.
        if (c.cmyk) source.state->image->colour_space = IMAGE_CMYK;
        std::string path = dir + "/written.jpg";
        ASSERT_EQ(write(path, source.state->image), nullptr);
        EXPECT_EQ(components_of(read_file(path)), c.want_components);
        StateOwner back;
        InfoText info;
        ASSERT_EQ(decode(path, &back, &info), nullptr);
        Image* image = back.state->image;
        EXPECT_EQ(image->bits_per_pixel, c.want_depth);
        EXPECT_EQ(image->colour_space, c.cmyk ? IMAGE_CMYK : IMAGE_RGB);
        EXPECT_EQ(image->x_res, 200);
        EXPECT_EQ(image->y_res, 100);
        if (c.cmyk) {
            // The inks come back (Adobe's inverted storage undone both ways).
            const uint8_t* a = nullptr;
            ASSERT_EQ(image_row_read(source.state->image, 5, &a), nullptr);
            // One row of the 64-pixel-wide 32-bit picture, four bytes per pixel.
            std::vector<uint8_t> original(a, a + 64 * 4);
            const uint8_t* b = nullptr;
            ASSERT_EQ(image_row_read(image, 5, &b), nullptr);
            for (size_t i = 0; i < original.size(); ++i) EXPECT_NEAR(b[i], original[i], 4) << i;
            EXPECT_NE(std::string(info.text).find("Colour space: CMYK"), std::string::npos);
            // CMYK pictures are checked by their inks only, not through RGB.
            continue;
        }
        Picture expected = picture_of(source.state), got = picture_of(back.state);
        for (size_t i = 0; i < expected.pixels.size(); ++i) {
            // Chroma is shared between neighbours: where colours meet they blur into each other.
            int x = static_cast<int>(i % 64), y = static_cast<int>(i / 64);
            // Skips pixels within 4 of a 16-pixel block edge in palette pictures; for example x =
            // 18 (18 % 16 = 2) is passed over.
            if (c.depth <= 8 && (x % 16 < 4 || x % 16 > 11 || y % 16 < 4 || y % 16 > 11)) continue;
            // Red stays red: no bytes are exchanged on the way.
            EXPECT_NEAR(got.pixels[i].r, expected.pixels[i].r, 12) << i;
            EXPECT_NEAR(got.pixels[i].g, expected.pixels[i].g, 12) << i;
            EXPECT_NEAR(got.pixels[i].b, expected.pixels[i].b, 12) << i;
        }
        EXPECT_NE(std::string(info.text).find(c.want_components == 1 ? "Colour space: Greyscale" : "Colour space: YCbCr (YUV)"),
                  std::string::npos)
            << info.text;
    }
}

TEST_F(JpegTest, DensitiesToDotsPerInch)
{
    StateOwner source = picture(24);
    std::string path = dir + "/density.jpg";
    ASSERT_EQ(write(path, source.state->image), nullptr);
    Bytes file = read_file(path);
    // APP0 follows the start marker: FF E0 at offset 2, length at 4, "JFIF\0" at 6 to 10 and
    // version at 11. The unit is at 13 and the big-endian X and Y densities at 14 and 16.
    ASSERT_EQ(file.substr(6, 5), Bytes("JFIF\0", 5));
    struct Case {
        int unit, x, y;
        int32_t want_x, want_y;
    };
    // Unit 2 is dots per centimetre and truncates: 118 * 2.54 = 299.72 gives 299. Unit 0 is an
    // aspect ratio around 90, so 1:2 gives 90 x 45. Zero values, an unknown unit 7 and a 5 dpi
    // density all come back as 90 x 90.
    const Case cases[] = {
        {2, 118, 118, 299, 299}, {0, 1, 2, 90, 45}, {1, 5, 5, 90, 90},  {0, 0, 0, 90, 90},
        {0, 3, 0, 90, 90},       {1, 300, 72, 300, 72}, {7, 300, 300, 90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << ", " << c.x << " x " << c.y);
        Bytes patched = file;
        patched[13] = static_cast<char>(c.unit);
        patched[14] = static_cast<char>(c.x >> 8), patched[15] = static_cast<char>(c.x);
        patched[16] = static_cast<char>(c.y >> 8), patched[17] = static_cast<char>(c.y);
        StateOwner out;
        ASSERT_EQ(decode_bytes(patched, &out), nullptr);
        EXPECT_EQ(out.state->image->x_res, c.want_x);
        EXPECT_EQ(out.state->image->y_res, c.want_y);
    }
}

// Each marker carries a 14-byte header: the 12-byte identifier, the piece number, then the piece
// count.
Bytes icc_marker(int number, int count, const Bytes& data) { return Bytes("ICC_PROFILE\0", 12) + static_cast<char>(number) + static_cast<char>(count) + data; }

std::vector<std::vector<uint8_t>> as_markers(const std::vector<Bytes>& list)
{
    std::vector<std::vector<uint8_t>> markers;
    for (const Bytes& m : list) markers.emplace_back(m.begin(), m.end());
    return markers;
}

TEST_F(JpegTest, ProfilePiecesInSequence)
{
    Bytes profile;
    for (int i = 0; i < 100000; ++i) profile += static_cast<char>(i * 7 % 251);
    std::vector<std::vector<uint8_t>> markers = jpeg_icc_split(profile.data(), profile.size());
    // A segment length field tops out at 65535 and counts its own 2 bytes; less the 14-byte
    // header, that leaves 65519 data bytes. So 100000 bytes split into 65519 + 34481.
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].size(), 14u + 65519);
    EXPECT_EQ(markers[1].size(), 14u + 34481);
    // Bytes 12 and 13 make this piece 2 of 2.
    EXPECT_EQ(markers[1][12], 2);
    EXPECT_EQ(markers[1][13], 2);
    // The pieces are given in reverse, so assembling must order them by piece number.
    std::vector<uint8_t> whole = jpeg_icc_assemble({markers[1], markers[0]});
    EXPECT_EQ(Bytes(whole.begin(), whole.end()), profile);
    struct Case {
        const char* name;
        std::vector<Bytes> markers;
        Bytes want;
    };
    // 300 markers each claiming piece 1 of 1, more than a one-byte count can number.
    std::vector<Bytes> too_many(300, icc_marker(1, 1, "x"));
    const Case cases[] = {
        {"one piece", {icc_marker(1, 1, "abc")}, "abc"},
        {"pieces 1 and 3 of 3", {icc_marker(1, 3, "a"), icc_marker(3, 3, "c")}, ""},
        {"counts that disagree", {icc_marker(1, 2, "a"), icc_marker(2, 3, "b")}, ""},
        {"a piece twice", {icc_marker(1, 2, "a"), icc_marker(1, 2, "a"), icc_marker(2, 2, "b")}, ""},
        {"number 0", {icc_marker(0, 1, "a")}, ""},
        {"markers shorter than their header are passed over", {Bytes("ICC_PROFILE\0\x01", 13), icc_marker(1, 1, "ok")}, "ok"},
        {"other APP2 markers are passed over", {Bytes("FPXR\0\0\0\0\0\0\0\0\0\0\0\0", 16), icc_marker(1, 1, "ok")}, "ok"},
        {"empty pieces", {icc_marker(1, 1, "")}, ""},
        {"more than 255 markers", too_many, ""},
    };
    // Every rejection comes back as an empty result rather than an error.
    for (const Case& c : cases) {
        std::vector<uint8_t> got = jpeg_icc_assemble(as_markers(c.markers));
        EXPECT_EQ(Bytes(got.begin(), got.end()), c.want) << c.name;
    }
}

TEST_F(JpegTest, EmbeddedProfilesTravelWhole)
{
    // A profile of 100 000 bytes with a description the information names.
    Bytes description = "Big test profile";
    // Tag body: "desc" signature, four reserved bytes, then a big-endian length that includes the
    // terminating NUL, then the text and the NUL.
    Bytes tag = Bytes("desc", 4) + Bytes(4, '\0') + Bytes{0, 0, 0, static_cast<char>(description.size() + 1)} + description + '\0';
    auto big = [](uint32_t v) { return Bytes{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)}; };
    // A 128-byte header of zeros, a tag count of 1, then one 12-byte table entry. The tag
    // therefore starts at 128 + 4 + 12 = 144, the offset it names.
    to_embed = Bytes(128, '\0') + big(1) + "desc" + big(144) + big(static_cast<uint32_t>(tag.size())) + tag;
    while (to_embed.size() < 100000) to_embed += static_cast<char>(to_embed.size() % 253);
    // The first hook receives each profile a decode finds; the second supplies to_embed to the
    // writer and returns true to say there is one.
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
    StateOwner source = picture(24);
    std::string path = dir + "/profiled.jpg";
    ASSERT_EQ(write(path, source.state->image), nullptr);
    // Cleared after writing, so only what the decode attaches is compared.
    attached.clear();
    StateOwner back;
    InfoText info;
    ASSERT_EQ(decode(path, &back, &info), nullptr);
    EXPECT_EQ(attached, to_embed);
    EXPECT_NE(std::string(info.text).find("Colour profile: Big test profile\n"), std::string::npos) << info.text;
    if (imagemagick_available()) {
        std::string icc;
        // icc:- has ImageMagick write the file's profile to standard output.
        ASSERT_EQ(run_command("/usr/bin/convert '" + path + "' icc:- 2>/dev/null", &icc), 0);
        EXPECT_TRUE(icc == to_embed) << icc.size() << " bytes";
    }
}

TEST_F(JpegTest, DamagedFilesFail)
{
    StateOwner source = picture(24, {}, 64, 48);
    std::string path = dir + "/good.jpg";
    ASSERT_EQ(write(path, source.state->image), nullptr);
    Bytes good = read_file(path);
    // A file cut anywhere, even just before its end marker, is an error, not a padded picture.
    for (size_t length = 0; length < good.size(); length += 1 + length / 6) {
        // Cut lengths step by 1 + length/6: 0 to 6 one at a time, then 8, 10, and so on in growing
        // steps.
        StateOwner out;
        EXPECT_NE(decode_bytes(good.substr(0, length), &out), nullptr) << "cut at " << length;
        EXPECT_EQ(out.state, nullptr);
    }
    StateOwner out;
    // The stepping need not land on this length, so the cut just before the end marker is tried by
    // itself.
    EXPECT_NE(decode_bytes(good.substr(0, good.size() - 2), &out), nullptr);
    // Flips bits in every seventh byte after the start marker. The result is not checked; each
    // decode only has to return.
    for (size_t at = 2; at < good.size(); at += 7) {
        Bytes patched = good;
        patched[at] = static_cast<char>(patched[at] ^ 0x81);
        StateOwner any;
        decode_bytes(patched, &any);
    }
    // A file that does not start like a JPEG must fail with an error naming the cause.
    tk_err err = decode_bytes("GIF89a, not a JPEG file at all", &out);
    EXPECT_NE(error_text(err).find("Not a JPEG file"), std::string::npos) << error_text(err);
}

}  // namespace
