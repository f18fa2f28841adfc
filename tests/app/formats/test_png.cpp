// PNG: files made chunk by chunk (every colour type, transparency, pHYs), round trips through the
// writer with dpi and masks, and damaged files.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>

#include "app/formats/codec.h"
#include "app/formats/png_codec.h"
#include "app/image/palette.h"
#include "tests/app/formats/format_fixture.h"

using namespace qx_test;

namespace {

using Bytes = std::string;

// Each value becomes four bytes, most significant first, which is how PNG stores chunk lengths,
// sizes and CRCs. The char casts keep only the low eight bits of each shift, so 2835 gives 00 00
// 0B 13.
Bytes big32(uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8), static_cast<char>(value)};
}

// Builds one PNG chunk: the big-endian data length, the four-letter type, the data, then a CRC.
Bytes chunk(const char* kind, const Bytes& data)
{
    // The CRC covers the type and the data but not the length. Joining them first lets one crc32
    // call cover both.
    Bytes body = Bytes(kind, 4) + data;
    // zlib's crc32 with a seed of 0 is the standard CRC-32, the one PNG checks.
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return big32(static_cast<uint32_t>(data.size())) + body + big32(crc);
}

// A PNG of WIDTH x HEIGHT: rows of packed samples (first pixel in the high bits) from SAMPLE(x,
// y, channel), with the chunks given between the header and the data.
Bytes png_file(uint32_t width, uint32_t height, int bits, int colour_type, const Bytes& chunks,
               const std::function<uint32_t(uint32_t, uint32_t, int)>& sample)
{
    // Samples per pixel by colour type: 2 (RGB) has three, 4 (grey and alpha) has two, 6 (RGBA)
    // has four, and grey (0) and palette (3) have one.
    int channels = colour_type == 2 ? 3 : colour_type == 4 ? 2 : colour_type == 6 ? 4 : 1;
    // Rounds each row up to whole bytes. For 13 pixels of 2-bit grey that is (26 + 7) / 8 = 4
    // bytes; for 13 pixels of 16-bit RGB it is 624 bits, or 78 bytes.
    size_t row_bytes = (static_cast<size_t>(width) * channels * bits + 7) / 8;
    Bytes raw;
    for (uint32_t y = 0; y < height; ++y) {
        // The row starts zeroed because samples below 8 bits are ORed into place.
        Bytes row(row_bytes, '\0');
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                uint32_t v = sample(x, y, c);
                size_t index = static_cast<size_t>(x) * channels + c;
                // 16-bit samples are written as two bytes, high byte first.
                if (bits == 16) {
                    row[index * 2] = static_cast<char>(v >> 8);
                    row[index * 2 + 1] = static_cast<char>(v);
                } else {
                    // This is the bit offset of the sample within the row. The shift puts the
                    // first sample in the high bits. With 2 bits and index 5: bit 10, so byte 1,
                    // shifted by 8 - 2 - 2 = 4. A sample must fit in BITS, or it spills into its
                    // neighbours.
                    size_t bit = index * bits;
                    row[bit / 8] = static_cast<char>(row[bit / 8] | v << (8 - bits - bit % 8));
                }
            }
        // Each row is preceded by filter type 0, so the data after the filter byte is the raw
        // samples.
        raw += '\0' + row;
    }
    // compressBound gives the worst-case output size. compress then lowers SIZE to the real
    // length, and resize trims the spare bytes. The result is the zlib stream that IDAT carries.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    packed.resize(size);
    // The IHDR data is width, height, bit depth and colour type, then three zero bytes for
    // compression, filter and interlace method, so these files are never interlaced.
    Bytes header = big32(width) + big32(height) + static_cast<char>(bits) + static_cast<char>(colour_type) + Bytes(3, '\0');
    // Extra chunks go between IHDR and IDAT because PLTE and tRNS must come before the image data.
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunks + chunk("IDAT", packed) + chunk("IEND", "");
}

// pHYs holds pixels per unit on x and y, then a unit byte. Unit 1 is the metre; 0 gives an aspect
// ratio only, which the resolution test expects to be ignored.
Bytes phys(uint32_t x, uint32_t y, int unit = 1) { return chunk("pHYs", big32(x) + big32(y) + static_cast<char>(unit)); }

// Each test gets its own temporary directory. The PNG settings are reset both before and after, so
// a test that sets interlacing cannot affect another.
class PngTest : public FormatTest {
protected:
    void SetUp() override
    {
        FormatTest::SetUp();
        dir = temp_dir();
        png_settings = PNG_DEFAULTS;
    }
    void TearDown() override
    {
        png_settings = PNG_DEFAULTS;
        FormatTest::TearDown();
    }
    // Runs png_read_file through decode_file on PATH. The frame state it produces is placed in
    // OUT, and the text goes to INFO if one is given.
    tk_err decode(const std::string& path, StateOwner* out, InfoText* info = nullptr)
    {
        return decode_file(path, info, [&](tk_stream* stream, int64_t, InfoText* text) {
            return png_read_file(stream, out->out(), text);
        });
    }
    // Every call writes the same file, made.png, so each call overwrites the bytes of the previous
    // one.
    tk_err decode_bytes(const Bytes& bytes, StateOwner* out, InfoText* info = nullptr)
    {
        std::string path = dir + "/made.png";
        EXPECT_TRUE(write_file(path, bytes));
        return decode(path, out, info);
    }
    // An open failure is returned before anything is written. Otherwise close receives the
    // writer's result, so either the writer's error or a close error comes back.
    tk_err write(const std::string& path, Image* image, Image* mask)
    {
        Stream stream(path, "w");
        if (stream.open_error()) return stream.open_error();
        return stream.close(png_write_file(stream.get(), image, mask));
    }
    std::string dir;
};

// The 8-bit value of mask pixel (X, Y), or -1 without a mask.
int mask_at(FrameState* state, int x, int y)
{
    // Returning -1 when there is no mask lets the opaque cases compare against one value.
    if (!state->mask) return -1;
    const uint8_t* row = nullptr;
    EXPECT_EQ(image_row_read(state->mask, y, &row), nullptr);
    uint32_t value = fmt_pixel_get(row, state->mask->bits_per_pixel, x);
    // A 1-bit mask value is scaled to 0 or 255, so that 1-bit and 8-bit masks compare on the same
    // scale as the expected alpha.
    return static_cast<int>(state->mask->bits_per_pixel == 1 ? value * 255 : value);
}

TEST_F(PngTest, ColourTypesDepthsAndTransparency)
{
    // A fixed pattern in 0..255 that differs per channel. For example, (1, 0, channel 2) gives (31
    // + 180) % 256 = 211.
    auto v8 = [](uint32_t x, uint32_t y, int c) { return (x * 31 + y * 17 + static_cast<uint32_t>(c) * 90) % 256; };
    Bytes palette16;
    // Sixteen distinct RGB triples, three bytes each, as PLTE data is laid out.
    for (int i = 0; i < 16; ++i) palette16 += Bytes{static_cast<char>(i * 16), static_cast<char>(255 - i * 16), static_cast<char>(i * 5)};
    // DEPTH is the bits per pixel expected of the decoded image. MASK_BITS is the expected mask
    // depth, with 0 for no mask.
    struct Case {
        const char* name;
        int bits, colour_type;
        Bytes chunks;
        std::function<uint32_t(uint32_t, uint32_t, int)> sample;
        int depth, mask_bits;
        // Expected colour (0xRRGGBB) and alpha of (x, y).
        std::function<uint32_t(uint32_t, uint32_t)> colour;
        std::function<int(uint32_t, uint32_t)> alpha;
    };
    // Returns -1 to match mask_at for an image without a mask.
    auto opaque = [](uint32_t, uint32_t) { return -1; };
    auto grey = [](uint32_t v) { return v << 16 | v << 8 | v; };
    // Two worked values. 16-bit grey is expected at 8 bits with rounding: x = 1 gives (4000 * 255
    // + 32767) / 65535 = 16. An alpha channel that is only 0 or 255 is expected as a 1-bit mask;
    // one that is always 255 is expected to give no mask. In the 16-bit key case, 0x0FA0 is 4000,
    // the sample of column x = 1, which is the only clear column the expectation names.
    const Case cases[] = {
        {"2-bit grey", 2, 0, "", [](uint32_t x, uint32_t y, int) { return (x + y) % 4; }, 2, 0,
         [&](uint32_t x, uint32_t y) { return grey((x + y) % 4 * 0x55); }, opaque},
        {"16-bit grey", 16, 0, "", [](uint32_t x, uint32_t, int) { return x * 4000; }, 8, 0,
         [&](uint32_t x, uint32_t) { return grey((x * 4000 * 255 + 32767) / 65535); }, opaque},
        {"4-bit palette", 4, 3, chunk("PLTE", palette16), [](uint32_t x, uint32_t y, int) { return (x * 3 + y) % 16; }, 4, 0,
         [](uint32_t x, uint32_t y) { uint32_t i = (x * 3 + y) % 16; return i * 16 << 16 | (255 - i * 16) << 8 | i * 5; }, opaque},
        {"16-bit RGB", 16, 2, "", [&](uint32_t x, uint32_t y, int c) { return v8(x, y, c) * 257; }, 24, 0,
         [&](uint32_t x, uint32_t y) { return v8(x, y, 0) << 16 | v8(x, y, 1) << 8 | v8(x, y, 2); }, opaque},
        {"RGBA with some alpha", 8, 6, "", [&](uint32_t x, uint32_t y, int c) { return c == 3 ? x * 20 : v8(x, y, c); }, 32, 8,
         [&](uint32_t x, uint32_t y) { return v8(x, y, 0) << 16 | v8(x, y, 1) << 8 | v8(x, y, 2); },
         [](uint32_t x, uint32_t) { return static_cast<int>(x * 20); }},
        {"RGBA, clear or opaque", 8, 6, "", [&](uint32_t x, uint32_t y, int c) { return c == 3 ? (x % 2) * 255 : v8(x, y, c); }, 32, 1,
         [&](uint32_t x, uint32_t y) { return v8(x, y, 0) << 16 | v8(x, y, 1) << 8 | v8(x, y, 2); },
         [](uint32_t x, uint32_t) { return static_cast<int>(x % 2 * 255); }},
        {"RGBA, all opaque", 8, 6, "", [&](uint32_t x, uint32_t y, int c) { return c == 3 ? 255 : v8(x, y, c); }, 32, 0,
         [&](uint32_t x, uint32_t y) { return v8(x, y, 0) << 16 | v8(x, y, 1) << 8 | v8(x, y, 2); }, opaque},
        {"grey and alpha", 8, 4, "", [&](uint32_t x, uint32_t y, int c) { return c ? x * 20 + 5 : v8(x, y, 0); }, 8, 8,
         [&](uint32_t x, uint32_t y) { return grey(v8(x, y, 0)); }, [](uint32_t x, uint32_t) { return static_cast<int>(x * 20 + 5); }},
        {"16-bit grey and alpha", 16, 4, "", [&](uint32_t x, uint32_t y, int c) { return (c ? x * 20 + 5 : v8(x, y, 0)) * 257; }, 8, 8,
         [&](uint32_t x, uint32_t y) { return grey(v8(x, y, 0)); }, [](uint32_t x, uint32_t) { return static_cast<int>(x * 20 + 5); }},
        {"palette with tRNS", 4, 3, chunk("PLTE", palette16) + chunk("tRNS", Bytes("\xFF\x00\x80", 3)),
         [](uint32_t x, uint32_t y, int) { return (x * 3 + y) % 16; }, 4, 8,
         [](uint32_t x, uint32_t y) { uint32_t i = (x * 3 + y) % 16; return i * 16 << 16 | (255 - i * 16) << 8 | i * 5; },
         [](uint32_t x, uint32_t y) { uint32_t i = (x * 3 + y) % 16; return i == 1 ? 0 : i == 2 ? 128 : 255; }},
        {"2-bit grey with a tRNS key", 2, 0, chunk("tRNS", Bytes("\x00\x02", 2)), [](uint32_t x, uint32_t y, int) { return (x + y) % 4; }, 2, 1,
         [&](uint32_t x, uint32_t y) { return grey((x + y) % 4 * 0x55); }, [](uint32_t x, uint32_t y) { return (x + y) % 4 == 2 ? 0 : 255; }},
        {"16-bit grey with a tRNS key", 16, 0, chunk("tRNS", Bytes("\x0F\xA0", 2)), [](uint32_t x, uint32_t, int) { return x * 4000; }, 8, 1,
         [&](uint32_t x, uint32_t) { return grey((x * 4000 * 255 + 32767) / 65535); }, [](uint32_t x, uint32_t) { return x == 1 ? 0 : 255; }},
        {"RGB with a tRNS colour", 8, 2, chunk("tRNS", Bytes("\x00\x1F\x00\x79\x00\xD3", 6)), v8, 32, 1,
         [&](uint32_t x, uint32_t y) { return v8(x, y, 0) << 16 | v8(x, y, 1) << 8 | v8(x, y, 2); },
         [&](uint32_t x, uint32_t y) { return v8(x, y, 0) == 0x1F && v8(x, y, 1) == 0x79 && v8(x, y, 2) == 0xD3 ? 0 : 255; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateOwner out;
        // A width of 13 makes rows end part-way through a byte at 1, 2 and 4 bits per sample (for
        // example, 26 bits at 2-bit grey), so row padding is exercised.
        tk_err err = decode_bytes(png_file(13, 4, c.bits, c.colour_type, c.chunks, c.sample), &out);
        ASSERT_EQ(err, nullptr) << error_text(err);
        EXPECT_EQ(out.state->image->bits_per_pixel, c.depth);
        EXPECT_EQ(out.state->mask ? out.state->mask->bits_per_pixel : 0, c.mask_bits);
        Picture picture = picture_of(out.state);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 13; ++x) {
                Rgba got = picture.at(static_cast<int>(x), static_cast<int>(y));
                // The decoded colour is packed as 0xRRGGBB, the same form the expectation lambdas
                // return.
                EXPECT_EQ(static_cast<uint32_t>(got.r << 16 | got.g << 8 | got.b), c.colour(x, y)) << x << ", " << y;
                // When a case expects no mask, mask_at must return -1 for every pixel.
                EXPECT_EQ(mask_at(out.state, static_cast<int>(x), static_cast<int>(y)), c.mask_bits ? c.alpha(x, y) : -1) << x << ", " << y;
            }
    }
}

TEST_F(PngTest, ResolutionFromPixelsPerMetre)
{
    // Every dpi survives the trip through pixels per metre, whatever the number of trips.
    for (int32_t dpi = 2; dpi <= 4800; ++dpi) ASSERT_EQ(png_dpi_of(png_pixels_per_metre(dpi)), dpi);
    // 72 dpi is 72 / 0.0254 = 2834.6 pixels per metre, so 2835 shows the conversion rounds to the
    // nearest value.
    EXPECT_EQ(png_pixels_per_metre(72), 2835u);
    struct Case {
        Bytes chunks;
        int32_t x, y;
    };
    // 11811 per metre is 300 / 0.0254 = 11811.02, so it reads back as 300 dpi. The other three
    // cases all fall back to 90 x 90.
    const Case cases[] = {
        {phys(2835, 11811), 72, 300},
        {"", 90, 90},               // none: the defaults
        {phys(39, 39), 90, 90},     // below 40 per metre: no usable resolution
        {phys(2835, 2835, 0), 90, 90},  // an aspect ratio only
    };
    for (const Case& c : cases) {
        StateOwner out;
        // A 3 x 2 all-black 8-bit grey image, so only the chunks differ between the cases.
        ASSERT_EQ(decode_bytes(png_file(3, 2, 8, 0, c.chunks, [](uint32_t, uint32_t, int) { return 0; }), &out), nullptr);
        EXPECT_EQ(out.state->image->x_res, c.x);
        EXPECT_EQ(out.state->image->y_res, c.y);
    }
}

// An image of DEPTH bits with a pattern, a palette of distinct colours for palette depths, and
// optionally a mask of MASK_BITS.
StateOwner patterned(int depth, int mask_bits, int palette_used = -1)
{
    StateOwner owner;
    // Widths of 21 pixels end part-way through a byte for 1-, 2- and 4-bit pixels and for 1-bit
    // masks.
    const int width = 21, height = 9;
    EXPECT_EQ(state_create_masked(width, height, depth, mask_bits, owner.out()), nullptr);
    Image* image = owner.state->image;
    // The two axes get different resolutions, so a round trip that swapped or merged them would be
    // caught.
    image->x_res = 72, image->y_res = 300;
    // The palette holds 2 to the power of DEPTH entries, up to 256. For deeper images this value
    // is unused.
    int used = 1 << std::min(depth, 8);
    if (depth <= 8) {
        image->palette_size = used;
        // Since 37 is odd, i * 37 % 256 differs for every i below 256, so every entry has its own
        // red and all entries differ.
        for (int i = 0; i < used; ++i) image->palette[i] = palette_word(i * 37 % 256, i * 91 % 256, 255 - i * 13 % 256);
        // Limiting the indices written to PALETTE_USED leaves higher entries unused. For example,
        // 200 of 256 leaves indices free, which the writer's "free index" case expects it to find.
        if (palette_used > 0) used = palette_used;
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = nullptr;
        EXPECT_EQ(image_row_write(image, y, &row), nullptr);
        for (int x = 0; x < width; ++x) {
            // Palette pixels cycle through (x * 5 + y * 3) % USED. Deeper pixels get depth / 8
            // pattern bytes each.
            if (depth <= 8) fmt_pixel_put(row, depth, x, static_cast<uint32_t>((x * 5 + y * 3) % used));
            else
                for (int b = 0; b < depth / 8; ++b) row[x * depth / 8 + b] = static_cast<uint8_t>(x * 29 + y * 13 + b * 71);
        }
        // Bit 7 of each pixel's second byte is kept 0, so that bit carries no pattern in 16-bit
        // pixels.
        if (depth == 16)
            for (int x = 0; x < width; ++x) row[x * 2 + 1] &= 0x7F;
        if (!mask_bits) continue;
        uint8_t* mask = nullptr;
        EXPECT_EQ(image_row_write(owner.state->mask, y, &mask), nullptr);
        for (int x = 0; x < width; ++x)
            fmt_pixel_put(mask, mask_bits, x, mask_bits == 1 ? (x + y) % 3 != 0 : static_cast<uint32_t>((x * 12 + y) % 256));
    }
    return owner;
}

TEST_F(PngTest, WriterRoundTripsPixelsDpiAndMasks)
{
    struct Case {
        const char* name;
        int depth, mask_bits, palette_used;
        int interlace;
        int want_colour_type, want_mask_bits;
    };
    const Case cases[] = {
        {"1 bit", 1, 0, -1, 0, 3, 0},
        {"4 bits, interlaced", 4, 0, -1, 1, 3, 0},
        {"8 bits with a free index for the clear pixels", 8, 1, 200, 0, 3, 1},
        {"4 bits, every index used under a mask", 4, 1, -1, 0, 6, 1},
        {"8 bits with an 8-bit mask", 8, 8, -1, 1, 6, 8},
        {"16 bits", 16, 0, -1, 0, 2, 0},
        {"24 bits with a mask", 24, 1, -1, 1, 6, 1},
        {"32 bits with an 8-bit mask", 32, 8, -1, 0, 6, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The writer reads the interlace setting from png_settings, and TearDown restores the
        // defaults afterwards.
        png_settings.interlace = c.interlace;
        StateOwner source = patterned(c.depth, c.mask_bits, c.palette_used);
        std::string path = dir + "/written.png";
        // Three trips, each writing what the previous one read back, so any loss or drift that
        // builds up from trip to trip would be caught.
        for (int trip = 0; trip < 3; ++trip) {
            ASSERT_EQ(write(path, source.state->image, source.state->mask), nullptr);
            Bytes file = read_file(path);
            // IHDR data starts at byte 16, after the 8-byte signature and the chunk's length and
            // type. Width and height fill 16 to 23, the depth is at 24 and the colour type at 25.
            // Compression and filter are at 26 and 27, so the interlace method is at 28.
            EXPECT_EQ(file[25], c.want_colour_type);
            EXPECT_EQ(file[28], c.interlace);
            StateOwner back;
            ASSERT_EQ(decode(path, &back), nullptr);
            EXPECT_EQ(back.state->image->x_res, 72);
            EXPECT_EQ(back.state->image->y_res, 300);
            EXPECT_EQ(back.state->mask ? back.state->mask->bits_per_pixel : 0, c.want_mask_bits);
            Picture expected = picture_of(source.state), got = picture_of(back.state);
            for (size_t i = 0; i < expected.pixels.size(); ++i) {
                // Alpha is compared for every pixel, but colour only where the pixel is visible,
                // since colour under a fully clear pixel is not required to survive.
                EXPECT_EQ(got.pixels[i].a, expected.pixels[i].a) << i;
                if (expected.pixels[i].a) {
                    EXPECT_TRUE(got.pixels[i] == expected.pixels[i]) << i;
                }
            }
            // The next trip starts from what was read.
            std::swap(source.state, back.state);
        }
    }
    // A 4-bit image with 12 colours keeps 12 palette entries.
    StateOwner twelve = patterned(4, 0, 12);
    // Only indices 0 to 11 are written, so the palette can be limited to those twelve entries.
    twelve.state->image->palette_size = 12;
    std::string path = dir + "/twelve.png";
    ASSERT_EQ(write(path, twelve.state->image, nullptr), nullptr);
    Bytes file = read_file(path);
    // The chunk length is the four bytes before the type, most significant first. The byte just
    // before "PLTE" is therefore the low byte: 12 entries * 3 = 36.
    size_t plte = file.find("PLTE");
    ASSERT_NE(plte, std::string::npos);
    EXPECT_EQ(static_cast<uint8_t>(file[plte - 1]), 36);
}

TEST_F(PngTest, DamagedFilesGiveLibpngErrors)
{
    Bytes good = png_file(40, 30, 8, 6, "", [](uint32_t x, uint32_t y, int c) { return (x * 7 + y * 3 + c * 50) % 256; });
    // Cuts grow by 1 + length / 5, so every early length is tried (0, 1, ... 5, 7, 9 ...) and
    // later steps are about a fifth apart.
    for (size_t length = 0; length < good.size(); length += 1 + length / 5) {
        StateOwner out;
        tk_err err = decode_bytes(good.substr(0, length), &out);
        EXPECT_NE(err, nullptr) << "cut at " << length;
        // A failed decode leaves no frame state behind.
        EXPECT_EQ(out.state, nullptr);
        // The error is required to start with "PNG:" only for cuts past the 8-byte signature.
        if (length > 8) {
            EXPECT_EQ(error_text(err).substr(0, 4), "PNG:") << error_text(err);
        }
    }
    // Starting at 8 means every patched byte lies in a chunk's length, type, data or CRC. The XOR
    // with 0x33 changes each patched byte.
    for (size_t at = 8; at < good.size(); at += 3) {
        Bytes patched = good;
        patched[at] = static_cast<char>(patched[at] ^ 0x33);
        StateOwner out;
        EXPECT_NE(decode_bytes(patched, &out), nullptr) << "patched at " << at;  // every chunk has a checksum
    }
    // A picture far larger than its data could ever describe is not allocated.
    Bytes row(1 + 3 * 100, '\0');
    uLongf size = compressBound(static_cast<uLong>(row.size()));
    Bytes packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(row.data()), static_cast<uLong>(row.size()));
    packed.resize(size);
    // The header claims 8-bit RGB, colour type 2, at a size the one compressed row could never
    // fill.
    Bytes huge = "\x89PNG\r\n\x1a\n" + chunk("IHDR", big32(1000000) + big32(1000000) + Bytes("\x08\x02\0\0\0", 5)) +
                 chunk("IDAT", packed) + chunk("IEND", "");
    StateOwner out;
    // The decode must report the data as corrupt rather than fail trying to allocate for the
    // claimed size.
    EXPECT_EQ(error_number(decode_bytes(huge, &out)), FMT_ERR_CORRUPT);
}

}  // namespace
