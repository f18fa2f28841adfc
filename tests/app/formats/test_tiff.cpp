// TIFF: files made with libtiff directly (every layout the reader places, and the ones it must
// refuse), round trips through the writer, profiles, frames on demand and the memory limit.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "app/formats/codec.h"
#include "app/formats/profile.h"
#include "app/formats/tiff_codec.h"
#include "app/image/palette.h"
#include "tests/app/formats/dispatch_fixture.h"

using namespace qx_test;

namespace {

// A TIFF written sample by sample with libtiff.
struct Made {
    // The default 7 x 5 size is what the orientation cases rely on: their expected rows are 4 - y,
    // the last row of a five-row image.
    uint32_t width = 7, height = 5;
    // By default an 8-bit, three-sample RGB image with the samples of each pixel stored together.
    uint16_t bits = 8, samples = 3, photometric = PHOTOMETRIC_RGB;
    uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE, orientation = ORIENTATION_TOPLEFT;
    // With the default height of 5, two rows per strip gives three strips, the last holding one
    // row, so a short final strip is always exercised.
    uint32_t rows_per_strip = 2;
    uint32_t tile = 0;  // tile width and length, 0 for strips
    std::vector<uint16_t> extra;  // ExtraSamples types
    // A negative value leaves the MinSampleValue or MaxSampleValue tag out of the file.
    int min_sample = -1, max_sample = -1;
    // write_directory hands libtiff the three equal thirds of this vector as the red, green and
    // blue maps.
    std::vector<uint16_t> colour_map;  // 3 x 2^bits entries
    // A resolution of zero or less, or a unit of zero, leaves that tag out of the file.
    float x_res = 0, y_res = 0;
    uint16_t unit = 0;
    std::string profile;
    // Each directory adds its index to every sample, so page 2 of the default image holds value(x,
    // y, s) + 2 before masking.
    int directories = 1;
    // The same pattern as the tests' byte lambda; for example pixel (1, 0) sample 0 is 37, sample
    // 1 is 120 and sample 2 is 203.
    std::function<uint32_t(uint32_t x, uint32_t y, int sample)> value = [](uint32_t x, uint32_t y, int s) {
        return (x * 37 + y * 11 + static_cast<uint32_t>(s) * 83) % 256;
    };

    // ASSERT_NE only returns from this void function, so a failed open ends the write without
    // closing anything and the caller's test then fails.
    void write(const std::string& path) const
    {
        TIFF* tiff = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        // Each write_directory call ends with TIFFWriteDirectory, so the next call's tags and data
        // go into a new directory, one page per iteration.
        for (int d = 0; d < directories; ++d) write_directory(tiff, d);
        TIFFClose(tiff);
    }

    // Sets every tag before any pixel data, because TIFFTileSize, TIFFTileRowSize and
    // TIFFScanlineSize below work out their sizes from the width, depth, sample count, planar
    // layout and tile tags already set.
    void write_directory(TIFF* tiff, int directory) const
    {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, planar);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
        // The ExtraSamples tag takes a 16-bit count followed by the array of sample types.
        if (!extra.empty()) TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(extra.size()), extra.data());
        if (min_sample >= 0) TIFFSetField(tiff, TIFFTAG_MINSAMPLEVALUE, static_cast<uint16_t>(min_sample));
        if (max_sample >= 0) TIFFSetField(tiff, TIFFTAG_MAXSAMPLEVALUE, static_cast<uint16_t>(max_sample));
        if (!colour_map.empty()) {
            size_t n = colour_map.size() / 3;
            TIFFSetField(tiff, TIFFTAG_COLORMAP, colour_map.data(), colour_map.data() + n, colour_map.data() + 2 * n);
        }
        // The float is promoted to double when passed through TIFFSetField's variable arguments,
        // which is the type libtiff reads for the rational resolution tags.
        if (x_res > 0) TIFFSetField(tiff, TIFFTAG_XRESOLUTION, x_res);
        if (y_res > 0) TIFFSetField(tiff, TIFFTAG_YRESOLUTION, y_res);
        if (unit) TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, unit);
        if (!profile.empty()) TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.size()), profile.data());
        // Separate planar files have one plane per sample, each holding one sample per pixel;
        // contiguous files have one plane whose pixels carry every sample.
        int planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
        int per_pixel = planes == 1 ? samples : 1;
        // Packs count pixels of row y, starting at column x0, into row, sample by sample and most
        // significant bit first; the buffer is zeroed first so bits never set stay zero.
        auto fill = [&](std::vector<uint8_t>& row, uint32_t x0, uint32_t y, uint32_t count, int plane) {
            std::fill(row.begin(), row.end(), 0);
            for (uint32_t x = 0; x < count; ++x) {
                for (int s = 0; s < per_pixel; ++s) {
                    // In a separate plane the plane number is the sample asked for; in a
                    // contiguous row it is s.
                    uint32_t v = value(x0 + x, y, planes == 1 ? s : plane) + static_cast<uint32_t>(directory);
                    // Keeps the value within the bit depth; for 4 bits the default 37 at (1, 0)
                    // becomes 37 & 15 = 5.
                    v &= bits == 16 ? 0xFFFF : (1u << bits) - 1;
                    uint64_t index = uint64_t{x} * per_pixel + s;
                    // Other depths, such as the 3 bits that are refused, get an all-zero row;
                    // those tests only need the tags.
                    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) continue;  // left as zeros
                    // memcpy stores the 16-bit value in host byte order, which matches the byte
                    // order libtiff uses by default for a file opened with "w".
                    if (bits == 16) {
                        uint16_t half = static_cast<uint16_t>(v);
                        std::memcpy(row.data() + index * 2, &half, 2);
                    } else {
                        uint64_t bit = index * bits;
                        // Places the value at its bit offset from the top of the byte: at 4 bits,
                        // index 0 shifts left by 4 and index 1 by 0, filling one byte with two
                        // samples.
                        row[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
                    }
                }
            }
        };
        if (tile) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
            // One tile's bytes, for a single plane when the samples are separate; reused for every
            // tile.
            std::vector<uint8_t> data(static_cast<size_t>(TIFFTileSize(tiff)));
            size_t row_bytes = static_cast<size_t>(TIFFTileRowSize(tiff));
            // Tiles go left to right and top to bottom; a width of 37 with 16-pixel tiles gives
            // tiles at 0, 16 and 32, the last covering only 5 columns, with the rest padded with
            // zeros.
            for (uint32_t ty = 0; ty < height; ty += tile)
                for (uint32_t tx = 0; tx < width; tx += tile)
                    for (int p = 0; p < planes; ++p) {
                        std::fill(data.begin(), data.end(), 0);
                        // Rows of an edge tile below the image bottom are left as the zeros
                        // written above.
                        for (uint32_t r = 0; r < tile && ty + r < height; ++r) {
                            std::vector<uint8_t> row(row_bytes);
                            // count is clipped to the columns left in the image, so the part of
                            // the row past the right edge stays zero.
                            fill(row, tx, ty + r, std::min(tile, width - tx), p);
                            std::memcpy(data.data() + r * row_bytes, row.data(), row_bytes);
                        }
                        // TIFFWriteTile takes the pixel coordinates of the tile's corner and the
                        // plane, not a tile number.
                        TIFFWriteTile(tiff, data.data(), tx, ty, 0, static_cast<uint16_t>(p));
                    }
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
            // One scanline's bytes, which is a single plane's row when the samples are separate.
            std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tiff)));
            // The plane loop is outside the row loop, so every row of one plane is written before
            // the next plane begins, the order libtiff's scanline interface needs for separate
            // planes.
            for (int p = 0; p < planes; ++p)
                for (uint32_t y = 0; y < height; ++y) {
                    fill(row, 0, y, width, p);
                    // ASSERT_GE returns from write_directory on a failed row, leaving the
                    // directory unwritten.
                    ASSERT_GE(TIFFWriteScanline(tiff, row.data(), y, static_cast<uint16_t>(p)), 0);
                }
        }
        TIFFWriteDirectory(tiff);
    }
};

// The fixture gives every test a temporary directory and the default TIFF settings, and puts both
// the settings and the profile hooks back afterwards.
class TiffTest : public FormatTest {
protected:
    void SetUp() override
    {
        FormatTest::SetUp();
        dir = temp_dir();
        tiff_settings = TIFF_DEFAULTS;
    }
    // The profile hooks are cleared so hooks set by one test, as the profile test does, do not
    // reach the decodes of later tests.
    void TearDown() override
    {
        tiff_settings = TIFF_DEFAULTS;
        fmt_set_profile_hooks(nullptr, nullptr);
        FormatTest::TearDown();
    }

    // Decodes one directory of a file, by default the first, through decode_file, whose callback
    // passes the stream to tiff_decode; the resulting state is stored in out.
    tk_err decode(const std::string& path, StateOwner* out, InfoText* info = nullptr, int32_t directory = 0)
    {
        return decode_file(path, info, [&](tk_stream* stream, int64_t, InfoText* text) {
            return tiff_decode(stream, directory, out->out(), text);
        });
    }
    // Every call writes to the same made.tif, replacing the file left by the previous case.
    tk_err decode_made(const Made& made, StateOwner* out, InfoText* info = nullptr)
    {
        std::string path = dir + "/made.tif";
        made.write(path);
        return decode(path, out, info);
    }
    // The writer's result is handed to close, and whatever close returns becomes this method's
    // result.
    tk_err write(const std::string& path, Image* image)
    {
        Stream stream(path, "w");
        if (stream.open_error()) return stream.open_error();
        return stream.close(tiff_write_file(stream.get(), image));
    }

    std::string dir;
};

// Components of image pixel (X, Y): palette lookups for palette images, bytes otherwise.
std::vector<uint32_t> components(FrameState* state, int x, int y)
{
    // Grey and palette images of 8 bits or fewer come back as three palette components, which is
    // why grey cases expect three equal values.
    Image* image = state->image;
    const uint8_t* row = nullptr;
    EXPECT_EQ(image_row_read(image, y, &row), nullptr);
    if (image->bits_per_pixel <= 8) {
        uint32_t word = image->palette[fmt_pixel_get(row, image->bits_per_pixel, x)];
        return {palette_red(word), palette_green(word), palette_blue(word)};
    }
    // Deeper images are read as one byte per channel: three for 24 bits, four for 32 bits.
    int channels = image->bits_per_pixel / 8;
    return std::vector<uint32_t>(row + x * channels, row + (x + 1) * channels);
}

TEST_F(TiffTest, PlacesEveryLayoutItReads)
{
    // The same pattern as Made's default value, so expected values can be worked out without a
    // Made.
    auto byte = [](uint32_t x, uint32_t y, int s) { return (x * 37 + y * 11 + static_cast<uint32_t>(s) * 83) % 256; };
    struct Case {
        const char* name;
        std::function<void(Made&)> setup;
        int depth;
        // The expected components of pixel (x, y).
        std::function<std::vector<uint32_t>(uint32_t x, uint32_t y)> expected;
    };
    // Each case changes a default Made, names the depth the reader must produce and gives the
    // expected components of every pixel.
    const Case cases[] = {
        {"RGB, strips", [](Made&) {}, 24, [&](uint32_t x, uint32_t y) { return std::vector<uint32_t>{byte(x, y, 0), byte(x, y, 1), byte(x, y, 2)}; }},
        {"RGB, planes", [](Made& m) { m.planar = PLANARCONFIG_SEPARATE; }, 24,
         [&](uint32_t x, uint32_t y) { return std::vector<uint32_t>{byte(x, y, 0), byte(x, y, 1), byte(x, y, 2)}; }},
        {"RGB, LZW tiles with edges", [](Made& m) { m.width = 37, m.height = 21, m.tile = 16, m.compression = COMPRESSION_LZW; }, 24,
         [&](uint32_t x, uint32_t y) { return std::vector<uint32_t>{byte(x, y, 0), byte(x, y, 1), byte(x, y, 2)}; }},
        {"RGB, planar tiles", [](Made& m) { m.width = 20, m.height = 18, m.tile = 16, m.planar = PLANARCONFIG_SEPARATE; }, 24,
         [&](uint32_t x, uint32_t y) { return std::vector<uint32_t>{byte(x, y, 0), byte(x, y, 1), byte(x, y, 2)}; }},
        {"RGB, 16 bits", [](Made& m) { m.bits = 16; m.value = [](uint32_t x, uint32_t y, int s) { return (x * 37 + y * 11 + s * 83) % 256 * 257; }; }, 24,
         [&](uint32_t x, uint32_t y) { return std::vector<uint32_t>{byte(x, y, 0), byte(x, y, 1), byte(x, y, 2)}; }},
        {"grey, 8 bits, full range", [](Made& m) { m.samples = 1, m.photometric = PHOTOMETRIC_MINISBLACK; }, 8,
         [&](uint32_t x, uint32_t y) { return std::vector<uint32_t>(3, byte(x, y, 0)); }},
        {"grey, min-is-white", [](Made& m) { m.samples = 1, m.photometric = PHOTOMETRIC_MINISWHITE; }, 8,
         [&](uint32_t x, uint32_t y) { return std::vector<uint32_t>(3, 255 - byte(x, y, 0)); }},
        {"grey, 4 bits", [](Made& m) { m.samples = 1, m.bits = 4, m.photometric = PHOTOMETRIC_MINISBLACK, m.width = 9; }, 4,
         [&](uint32_t x, uint32_t y) { return std::vector<uint32_t>(3, (byte(x, y, 0) & 15) * 17); }},
        {"grey, 16 bits to 8", [](Made& m) { m.samples = 1, m.bits = 16, m.photometric = PHOTOMETRIC_MINISBLACK;
                                             // 16-bit grey is stored as b * 257 plus 100, which
                                             // the 8-bit result must still read back as b; b = 255
                                             // gets nothing added because 255 * 257 is already
                                             // 65535.
                                             m.value = [](uint32_t x, uint32_t y, int) {
                                                 uint32_t b = (x * 37 + y * 11) % 256;
                                                 return b * 257 + (b < 255 ? 100 : 0);
                                             }; }, 8,
         [&](uint32_t x, uint32_t y) { return std::vector<uint32_t>(3, byte(x, y, 0)); }},
        {"grey, a declared range of 16 to 79", [](Made& m) { m.samples = 1, m.photometric = PHOTOMETRIC_MINISBLACK, m.min_sample = 16, m.max_sample = 79;
                                                             // Values run 16, 25, ... 70 and are stretched from
                                                             // the range 16 to 79, a span of 63, to 0 to 255 with
                                                             // rounding: x = 1 gives (9 * 255 + 31) / 63 = 36.
                                                             m.value = [](uint32_t x, uint32_t, int) { return 16 + x * 9; }; }, 8,
         [&](uint32_t x, uint32_t) { return std::vector<uint32_t>(3, (x * 9 * 255 + 31) / 63); }},
        {"grey, a range of nothing", [](Made& m) { m.samples = 1, m.photometric = PHOTOMETRIC_MINISBLACK, m.min_sample = 40, m.max_sample = 40; }, 8,
         [&](uint32_t x, uint32_t y) { return std::vector<uint32_t>(3, byte(x, y, 0)); }},
        {"palette, 16-bit map", [](Made& m) {
             // A 4-bit palette with sixteen 16-bit entries per colour; each entry is an 8-bit
             // value times 257, so the expected 8-bit colours are those values exactly.
             m.samples = 1, m.bits = 4, m.photometric = PHOTOMETRIC_PALETTE;
             for (int c = 0; c < 3; ++c)
                 for (int i = 0; i < 16; ++i) m.colour_map.push_back(static_cast<uint16_t>(((i * 16 + c * 50) % 256) * 257));
         }, 4, [&](uint32_t x, uint32_t y) {
             // Only the low four bits of the pattern survive in a 4-bit sample, so that is the
             // palette index.
             uint32_t i = byte(x, y, 0) & 15;
             return std::vector<uint32_t>{(i * 16) % 256, (i * 16 + 50) % 256, (i * 16 + 100) % 256};
         }},
        {"CMYK, 16 bits", [](Made& m) { m.samples = 4, m.bits = 16, m.photometric = PHOTOMETRIC_SEPARATED;
                                        m.value = [](uint32_t x, uint32_t y, int s) { return (x * 37 + y * 11 + s * 83) % 256 * 257; }; }, 32,
         [&](uint32_t x, uint32_t y) { return std::vector<uint32_t>{byte(x, y, 0), byte(x, y, 1), byte(x, y, 2), byte(x, y, 3)}; }},
        {"bottom-left orientation", [](Made& m) { m.orientation = ORIENTATION_BOTLEFT; }, 24,
         [&](uint32_t x, uint32_t y) { return std::vector<uint32_t>{byte(x, 4 - y, 0), byte(x, 4 - y, 1), byte(x, 4 - y, 2)}; }},
        {"bottom-right orientation read as bottom-left", [](Made& m) { m.orientation = ORIENTATION_BOTRIGHT; }, 24,
         [&](uint32_t x, uint32_t y) { return std::vector<uint32_t>{byte(x, 4 - y, 0), byte(x, 4 - y, 1), byte(x, 4 - y, 2)}; }},
    };
    // Every case decodes its own freshly written file; SCOPED_TRACE names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Made made;
        c.setup(made);
        StateOwner out;
        tk_err err = decode_made(made, &out);
        ASSERT_EQ(err, nullptr) << error_text(err);
        EXPECT_EQ(out.state->image->bits_per_pixel, c.depth);
        // None of these layouts carries alpha, so no mask must be made.
        EXPECT_EQ(out.state->mask, nullptr);
        for (uint32_t y = 0; y < made.height; ++y)
            for (uint32_t x = 0; x < made.width; ++x)
                ASSERT_EQ(components(out.state, static_cast<int>(x), static_cast<int>(y)), c.expected(x, y)) << x << ", " << y;
    }
}

TEST_F(TiffTest, AlphaSamplesBecomeTheMask)
{
    // Unassociated alpha is kept beside unchanged colours; associated alpha's colours are
    // divided by it; a second extra sample is passed over and 16-bit alpha becomes 8 bits.
    struct Case {
        const char* name;
        std::vector<uint16_t> extra;
        uint16_t bits;
        uint16_t samples;
    };
    const Case cases[] = {
        {"unassociated", {EXTRASAMPLE_UNASSALPHA}, 8, 4},
        {"associated", {EXTRASAMPLE_ASSOCALPHA}, 8, 4},
        {"two extra samples of 16 bits", {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED}, 16, 5},
        {"unspecified extra sample", {EXTRASAMPLE_UNSPECIFIED}, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Made made;
        made.samples = c.samples, made.bits = c.bits, made.extra = c.extra;
        // For associated alpha the file holds colours already multiplied by alpha, which the
        // reader must divide back out.
        bool associated = c.extra[0] == EXTRASAMPLE_ASSOCALPHA;
        // 16-bit samples are the 8-bit values times 257, so their top byte is the 8-bit value.
        uint32_t scale = c.bits == 16 ? 257 : 1;
        // The lambda captures associated and scale by reference; both outlive it because made is
        // used and discarded within the same loop pass.
        made.value = [&](uint32_t x, uint32_t y, int s) -> uint32_t {
            uint32_t alpha = (x * 40 + y * 7) % 256;
            // Both extra samples in the five-sample case get the alpha value; only the first
            // becomes the mask.
            if (s >= 3) return alpha * scale;
            uint32_t colour = (x * 37 + y * 11 + s * 83) % 256;
            return (associated ? colour * alpha / 255 : colour) * scale;
        };
        StateOwner out;
        ASSERT_EQ(decode_made(made, &out), nullptr);
        // An extra sample of unspecified type is not alpha, so no mask is expected and the pixel
        // checks are skipped.
        if (c.extra[0] == EXTRASAMPLE_UNSPECIFIED) {
            EXPECT_EQ(out.state->mask, nullptr);
            continue;
        }
        ASSERT_NE(out.state->mask, nullptr);
        EXPECT_EQ(out.state->mask->bits_per_pixel, 8);
        for (uint32_t y = 0; y < made.height; ++y) {
            for (uint32_t x = 0; x < made.width; ++x) {
                uint32_t alpha = (x * 40 + y * 7) % 256;
                const uint8_t* mask_row = nullptr;
                ASSERT_EQ(image_row_read(out.state->mask, static_cast<int>(y), &mask_row), nullptr);
                EXPECT_EQ(mask_row[x], alpha);
                std::vector<uint32_t> got = components(out.state, static_cast<int>(x), static_cast<int>(y));
                for (int s = 0; s < 3; ++s) {
                    uint32_t colour = (x * 37 + y * 11 + s * 83) % 256;
                    // Division cannot give back more than the alpha left of the colour.
                    int slack = associated ? static_cast<int>(255 / std::max<uint32_t>(alpha, 1)) + 1 : 0;
                    // With zero alpha the premultiplied colour is zero and nothing can be
                    // recovered, so zero is expected.
                    if (associated && alpha == 0) EXPECT_EQ(got[s], 0u);
                    else EXPECT_NEAR(static_cast<int>(got[s]), static_cast<int>(colour), slack) << x << ", " << y;
                }
            }
        }
    }
}

TEST_F(TiffTest, RefusesWhatItCannotPlace)
{
    struct Case {
        const char* name;
        std::function<void(Made&)> setup;
        const char* message;
    };
    // Each message must appear somewhere in the error text; some of these texts come from libtiff
    // itself.
    const Case cases[] = {
        {"3-bit samples", [](Made& m) { m.samples = 1, m.bits = 3, m.photometric = PHOTOMETRIC_MINISBLACK; }, "Sorry, can not handle 3-bit pictures"},
        {"4-bit RGB", [](Made& m) { m.bits = 4; }, "Can not handle format - 1"},
        {"2-bit RGB planes", [](Made& m) { m.bits = 2, m.planar = PLANARCONFIG_SEPARATE; }, "Can not handle format -3"},
        {"6 samples", [](Made& m) { m.samples = 6, m.extra = {0, 0, 0}; }, "Sorry, can not handle 6-channel images"},
        // (libtiff itself takes an 8-bit palette image without a map as grey.)
        {"4-bit palette without a map", [](Made& m) { m.samples = 1, m.bits = 4, m.photometric = PHOTOMETRIC_PALETTE; }, "Colormap"},
        {"CIE Lab", [](Made& m) { m.photometric = PHOTOMETRIC_CIELAB; }, "Can not handle format - 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Made made;
        c.setup(made);
        StateOwner out;
        tk_err err = decode_made(made, &out);
        ASSERT_NE(err, nullptr);
        EXPECT_NE(error_text(err).find(c.message), std::string::npos) << error_text(err);
        // A refusal leaves no state behind.
        EXPECT_EQ(out.state, nullptr);
    }
}

// An uncompressed YCbCr file with the subsampling given (luma x + y, chroma 128).
std::string ycbcr_file(const std::string& path, uint16_t block_w, uint16_t block_h, uint32_t width, uint32_t height)
{
    // The luma of each pixel is x * 9 + y * 5, at most 10 * 9 + 6 * 5 = 120 for 11 x 7, so it fits
    // a byte.
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, block_w, block_h);
    // The whole image is one strip, written raw below, so libtiff does no packing of its own.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    // Blocks are counted rounding up: 11 columns in blocks of 4 give 3 across, the last block
    // reaching past the edge.
    uint32_t across = (width + block_w - 1) / block_w, down = (height + block_h - 1) / block_h;
    std::vector<uint8_t> data;
    for (uint32_t by = 0; by < down; ++by)
        for (uint32_t bx = 0; bx < across; ++bx) {
            // Each block is block_w x block_h luma bytes followed by one Cb and one Cr byte;
            // positions past the edge repeat the last column or row.
            for (uint32_t j = 0; j < block_h; ++j)
                for (uint32_t i = 0; i < block_w; ++i) data.push_back(static_cast<uint8_t>(std::min(bx * block_w + i, width - 1) * 9 + std::min(by * block_h + j, height - 1) * 5));
            data.push_back(128);
            data.push_back(128);
        }
    TIFFWriteRawStrip(tiff, 0, data.data(), static_cast<tmsize_t>(data.size()));
    TIFFClose(tiff);
    return path;
}

TEST_F(TiffTest, YCbCrBlocksAndTheirChecks)
{
    // Subsamplings from none up to 4 x 2, all on an 11 x 7 image whose size is no multiple of the
    // blocks.
    for (auto [block_w, block_h] : std::vector<std::pair<uint16_t, uint16_t>>{{1, 1}, {2, 2}, {4, 2}, {2, 1}}) {
        SCOPED_TRACE(testing::Message() << block_w << " x " << block_h);
        StateOwner out;
        tk_err err = decode(ycbcr_file(dir + "/ycbcr.tif", block_w, block_h, 11, 7), &out);
        ASSERT_EQ(err, nullptr) << error_text(err);
        ASSERT_EQ(out.state->image->bits_per_pixel, 24);
        // Grey chroma: every pixel is its luma.
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 11; ++x) EXPECT_EQ(components(out.state, x, y), std::vector<uint32_t>(3, static_cast<uint32_t>(x * 9 + y * 5)));
    }
    StateOwner out;
    // A 3 x 1 subsampling on a 12 x 2 image must fail and leave no state.
    tk_err err = decode(ycbcr_file(dir + "/ycbcr.tif", 3, 1, 12, 2), &out);
    // (libtiff itself refuses the directory: it has no scanline size.)
    EXPECT_NE(err, nullptr);
    EXPECT_EQ(out.state, nullptr);
}

TEST_F(TiffTest, WarningsAreShownOnlyWhenAsked)
{
    Made made;
    // Bottom-right orientation is read as bottom-left, which is the condition that produces a
    // warning.
    made.orientation = ORIENTATION_BOTRIGHT;
    for (int warnings : {0, 1}) {
        tiff_settings.warnings = warnings;
        MessageBoxRecorder boxes;
        StateOwner out;
        ASSERT_EQ(decode_made(made, &out), nullptr);
        // The warnings setting is used as the number of boxes expected: none when it is 0, exactly
        // one when it is 1.
        ASSERT_EQ(boxes.boxes().size(), static_cast<size_t>(warnings));
        if (warnings) {
            EXPECT_EQ(boxes.boxes()[0].text, "TIFF: using bottom-left orientation");
        }
    }
}

TEST_F(TiffTest, ResolutionFromTheTags)
{
    struct Case {
        float x, y;
        uint16_t unit;
        int32_t want_x, want_y;
    };
    // Centimetres are converted to dots per inch: 118.11 x 2.54 is just under 300 and gives 299. A
    // missing axis gives 90, a unitless 1 by 2 gives 90 by 180, and 0.2 per inch also gives 90.
    const Case cases[] = {
        {300, 150, RESUNIT_INCH, 300, 150}, {118.11f, 118.11f, RESUNIT_CENTIMETER, 299, 299}, {1, 2, RESUNIT_NONE, 90, 180},
        {0, 72, RESUNIT_INCH, 90, 72},      {0, 0, 0, 90, 90},                                 {0.2f, 0.2f, RESUNIT_INCH, 90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " x " << c.y << " unit " << c.unit);
        Made made;
        made.x_res = c.x, made.y_res = c.y, made.unit = c.unit;
        StateOwner out;
        ASSERT_EQ(decode_made(made, &out), nullptr);
        EXPECT_EQ(out.state->image->x_res, c.want_x);
        EXPECT_EQ(out.state->image->y_res, c.want_y);
    }
}

// A palette image of DEPTH bits with the palette given (0xRRGGBB).
StateOwner palette_image(int depth, std::vector<uint32_t> colours, int width = 13, int height = 6)
{
    StateOwner owner;
    EXPECT_EQ(state_create(width, height, depth, owner.out()), nullptr);
    Image* image = owner.state->image;
    image->x_res = 150, image->y_res = 75;
    image->palette_size = static_cast<int32_t>(colours.size());
    // Palette words hold the colour in their top three bytes, 0xRRGGBB00, hence the shift by 8.
    for (size_t i = 0; i < colours.size(); ++i) image->palette[i] = colours[i] << 8;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = nullptr;
        EXPECT_EQ(image_row_write(image, y, &row), nullptr);
        // Pixel (x, y) takes colour (x * 3 + y) modulo the palette size, so every colour appears
        // in every row.
        for (int x = 0; x < width; ++x) fmt_pixel_put(row, depth, x, static_cast<uint32_t>((x * 3 + y) % colours.size()));
    }
    return owner;
}

TEST_F(TiffTest, WriterRoundTrips)
{
    struct Case {
        const char* name;
        int depth;
        std::vector<uint32_t> palette;
        int32_t colour, bw;
        uint16_t want_photometric, want_compression;
    };
    std::vector<uint32_t> sixteen;
    for (uint32_t i = 0; i < 16; ++i) sixteen.push_back(i * 0x0F0A05);
    // colour and bw are the writer's compression settings; the rows show a bw of 0 falling back to
    // the colour code 32773 and two-colour images that are not black and white, like red and blue,
    // following the colour setting.
    const Case cases[] = {
        {"black then white, Fax4", 1, {0x000000, 0xFFFFFF}, 5, 4, PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX4},
        {"white then black, Fax3", 1, {0xFFFFFF, 0x000000}, 5, 3, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX3},
        {"white then black, RLE", 1, {0xFFFFFF, 0x000000}, 5, 2, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTRLE},
        {"black and white with BW None", 1, {0x000000, 0xFFFFFF}, 32773, 0, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS},
        {"red and blue", 1, {0xFF0000, 0x0000FF}, 5, 4, PHOTOMETRIC_PALETTE, COMPRESSION_LZW},
        {"four colours, Zip", 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0}, 32946, 3, PHOTOMETRIC_PALETTE, COMPRESSION_DEFLATE},
        {"sixteen colours, none", 4, sixteen, 1, 3, PHOTOMETRIC_PALETTE, COMPRESSION_NONE},
        {"true colour", 24, {}, 5, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW},
        {"16 bits", 16, {}, 5, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW},
        {"32 bits", 32, {}, 5, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tiff_settings.colour = c.colour;
        tiff_settings.bw = c.bw;
        // Images of 8 bits or fewer are palette images; deeper ones get a byte pattern written
        // directly below.
        StateOwner source = c.depth <= 8 ? palette_image(c.depth, c.palette) : StateOwner{};
        if (c.depth > 8) {
            ASSERT_EQ(state_create(13, 6, c.depth, source.out()), nullptr);
            source.state->image->x_res = 150, source.state->image->y_res = 75;
            for (int y = 0; y < 6; ++y) {
                uint8_t* row = nullptr;
                ASSERT_EQ(image_row_write(source.state->image, y, &row), nullptr);
                for (int i = 0; i < 13 * c.depth / 8; ++i) row[i] = static_cast<uint8_t>(i * 29 + y * 7);
                if (c.depth == 16)
                    for (int i = 1; i < 26; i += 2) row[i] &= 0x7F;
            }
        }
        std::string path = dir + "/written.tif";
        ASSERT_EQ(write(path, source.state->image), nullptr);
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        uint16_t photometric = 0, compression = 0;
        uint32_t rows = 0;
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        // Every case expects 8 rows per strip whatever compression is chosen.
        TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
        TIFFClose(tiff);
        EXPECT_EQ(photometric, c.want_photometric);
        EXPECT_EQ(compression, c.want_compression);
        EXPECT_EQ(rows, 8u);
        StateOwner back;
        ASSERT_EQ(decode(path, &back), nullptr);
        EXPECT_EQ(back.state->image->x_res, 150);
        EXPECT_EQ(back.state->image->y_res, 75);
        // The decoded image must match the source pixel for pixel, including the 150 by 75
        // resolution checked above.
        Picture expected = picture_of(source.state), got = picture_of(back.state);
        EXPECT_TRUE(got.pixels == expected.pixels);
    }
}

TEST_F(TiffTest, CmykRoundTripAndAFailingWriterLeavesNothing)
{
    // A 5 x 3 image of 32 bits is 20 bytes per row, four CMYK channels per pixel.
    StateOwner cmyk;
    ASSERT_EQ(state_create(5, 3, 32, cmyk.out()), nullptr);
    cmyk.state->image->colour_space = IMAGE_CMYK;
    cmyk.state->image->x_res = cmyk.state->image->y_res = 72;
    for (int y = 0; y < 3; ++y) {
        uint8_t* row = nullptr;
        ASSERT_EQ(image_row_write(cmyk.state->image, y, &row), nullptr);
        for (int i = 0; i < 20; ++i) row[i] = static_cast<uint8_t>(i * 13 + y);
    }
    std::string path = dir + "/cmyk.tif";
    ASSERT_EQ(write(path, cmyk.state->image), nullptr);
    StateOwner back;
    ASSERT_EQ(decode(path, &back), nullptr);
    // The colour space must survive the round trip as well as the bytes.
    EXPECT_EQ(back.state->image->colour_space, IMAGE_CMYK);
    for (int y = 0; y < 3; ++y) {
        const uint8_t *a = nullptr, *b = nullptr;
        ASSERT_EQ(image_row_read(cmyk.state->image, y, &a), nullptr);
        std::vector<uint8_t> first(a, a + 20);
        ASSERT_EQ(image_row_read(back.state->image, y, &b), nullptr);
        EXPECT_EQ(std::vector<uint8_t>(b, b + 20), first);
    }
    // A compression libtiff does not know fails the write after the file was begun: the file is
    // closed and goes.
    tiff_settings.colour = 12345;
    // After the refused write no entry whose name contains "failed" may stay in the directory.
    std::string failed = dir + "/failed.tif";
    tk_err err = write(failed, cmyk.state->image);
    EXPECT_NE(err, nullptr);
    EXPECT_NE(error_text(err), "");
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("failed"), std::string::npos) << entry.path();
}

TEST_F(TiffTest, DamagedFilesFail)
{
    Made made;
    // One LZW strip of 40 x 30, so most cuts fall inside the compressed data.
    made.width = 40, made.height = 30, made.compression = COMPRESSION_LZW, made.rows_per_strip = 30;
    std::string path = dir + "/good.tif";
    made.write(path);
    std::string good = read_file(path);
    // The step grows as 1 + length / 6, testing every early length and fewer later ones; each cut
    // must fail and leave no state.
    for (size_t length = 0; length < good.size(); length += 1 + length / 6) {
        std::string cut = dir + "/cut.tif";
        ASSERT_TRUE(write_file(cut, good.substr(0, length)));
        StateOwner out;
        EXPECT_NE(decode(cut, &out), nullptr) << "cut at " << length;
        EXPECT_EQ(out.state, nullptr);
    }
    // Every fifth byte is flipped in turn; the result is ignored, and these decodes only have to
    // finish.
    for (size_t at = 0; at < good.size(); at += 5) {
        std::string patched = good;
        patched[at] = static_cast<char>(patched[at] ^ 0xA5);
        std::string bad = dir + "/patched.tif";
        ASSERT_TRUE(write_file(bad, patched));
        StateOwner out;
        decode(bad, &out);
    }
}

TEST_F(TiffTest, ProfilesTravelAndAreNamed)
{
    // Static because the hooks are lambdas without captures, which can reach only static or global
    // state.
    static std::string attached, to_embed;
    // A minimal profile whose description tag says "Test profile".
    std::string description = "Test profile";
    // The description tag: its signature, four reserved bytes, a four-byte big-endian length
    // counting the trailing null (13 here), then the text and the null.
    std::string tag = std::string("desc") + std::string(4, '\0');
    tag += std::string{0, 0, 0, static_cast<char>(description.size() + 1)} + description + '\0';
    std::string profile(128, '\0');
    auto big = [](uint32_t v) { return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)}; };
    // A zeroed 128-byte header, a tag count of 1 and one table entry; 128 + 4 + 12 = 144 is where
    // the tag data begins, right after the table.
    profile += big(1) + "desc" + big(144) + big(static_cast<uint32_t>(tag.size())) + tag;
    to_embed = profile;
    // The first hook receives a profile found while decoding; the second supplies the profile the
    // writer embeds.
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
    StateOwner source = palette_image(8, {0x102030, 0x405060});
    std::string path = dir + "/profiled.tif";
    ASSERT_EQ(write(path, source.state->image), nullptr);
    // Cleared after the write so only the decode can fill it.
    attached.clear();
    StateOwner back;
    InfoText info;
    ASSERT_EQ(decode(path, &back, &info), nullptr);
    EXPECT_EQ(attached, to_embed);
    EXPECT_NE(std::string(info.text).find("ICC Profile: <Test profile>"), std::string::npos) << info.text;
}

TEST_F(TiffTest, ASingleLargeStripStaysWithinTheMemoryLimit)
{
    // 1200 x 1000 RGB in one LZW strip is 3.6 MB; the limit is 2 MB.
    Made made;
    // 1200 x 1000 x 3 bytes in one strip, above the 2 MB limit set next.
    made.width = 1200, made.height = 1000, made.rows_per_strip = 1000, made.compression = COMPRESSION_LZW;
    std::string path = dir + "/strip.tif";
    made.write(path);
    ASSERT_EQ(mem_set_limit(2 << 20), nullptr);
    StateOwner out;
    tk_err err = decode(path, &out);
    ASSERT_EQ(err, nullptr) << error_text(err);
    // The decode must succeed and stay within the limit; pixels at the corners and middle are then
    // checked against the values written.
    EXPECT_LE(mem_in_use(), 2 << 20);
    for (uint32_t y : {0u, 517u, 999u})
        for (uint32_t x : {0u, 601u, 1199u})
            EXPECT_EQ(components(out.state, static_cast<int>(x), static_cast<int>(y)),
                      (std::vector<uint32_t>{made.value(x, y, 0), made.value(x, y, 1), made.value(x, y, 2)}));
}

// Registers only the TIFF format before building the tables, so loading goes through the TIFF code
// alone.
class TiffDispatchTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        formats_clear();
        ASSERT_EQ(tiff_init(), nullptr);
        ASSERT_EQ(formats_build_tables(), nullptr);
    }
};

// Each directory becomes a frame; only the first is decoded on load, while later frames know their
// depth and name but have no state until frame_load asks for them.
TEST_F(TiffDispatchTest, PagesAreFramesDecodedWhenShown)
{
    Made made;
    made.directories = 3;
    std::string path = dir + "/pages.tif";
    made.write(path);
    Document* doc = load(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->frame_count, 3);
    EXPECT_STREQ(doc->frames[2].name, "TIFF2");
    EXPECT_NE(doc->frames[0].state, nullptr);
    EXPECT_EQ(doc->frames[2].state, nullptr);
    EXPECT_EQ(doc->frames[2].bits_per_pixel, 24);
    ASSERT_EQ(frame_load(doc, nullptr, 2), nullptr);
    ASSERT_NE(doc->frames[2].state, nullptr);
    // Each page was written with its number added to every sample.
    EXPECT_EQ(components(doc->frames[2].state, 3, 1), (std::vector<uint32_t>{made.value(3, 1, 0) + 2, made.value(3, 1, 1) + 2, made.value(3, 1, 2) + 2}));
}

}  // namespace
