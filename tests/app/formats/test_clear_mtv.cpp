// Clear and MTV files: round trips at every depth, the odd Clear depths, ImageMagick's view of the
// MTV files written, the information texts, and damaged files.
#include <gtest/gtest.h>

#include <string>

#include "app/formats/clear.h"
#include "app/formats/codec.h"
#include "app/formats/mtv.h"
#include "app/image/palette.h"
#include "tests/app/formats/dispatch_fixture.h"
#include "tests/app/formats/pattern_fixture.h"

using namespace qx_test;

namespace {

// A Clear file made by hand: header, 2^depth palette entries (grey ramp when palette), pixels.
std::string handmade_clear(uint32_t width, uint32_t height, uint32_t depth, const std::string& pixels,
                           const std::string& creator = "Maker")
{
    // The creator name ends at its NUL byte, then four little-endian words follow: 210, width,
    // height and depth. Only depths 1 to 8 get a palette, so depth 0, 33 and 0xFFFFFFFF files go
    // straight from header to pixels.
    std::string out = creator + '\0' + le_word(210) + le_word(width) + le_word(height) + le_word(depth);
    if (depth >= 1 && depth <= 8)
        for (uint32_t i = 0; i < (1u << depth); ++i) out += std::string(3, static_cast<char>(i * 255 / ((1u << depth) - 1)));
    return out + pixels;
}

// The colour the writers store for a pixel of PICTURE at depth BITS: 16-bit components shifted
// left by 3 rather than widened.
Rgba stored_colour(const Rgba& colour, int bits)
{
    // Only 16-bit pictures lose precision. Every other depth is expected back exactly as
    // `picture_of` gave it.
    if (bits != 16) return colour;
    // Masking with 0xF8 clears the low three bits of a component, so 0x7F becomes 0x78. Alpha is
    // forced to 255.
    auto cut = [](uint8_t c) { return static_cast<uint8_t>(c & 0xF8); };
    return {cut(colour.r), cut(colour.g), cut(colour.b), 255};
}

class ClearMtvTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        // The table is emptied before only the Clear and MTV formats are registered and the tables
        // rebuilt. The settings are reset to their defaults so a test that changed them cannot
        // leak into the next.
        formats_clear();
        clear_settings = CLEAR_DEFAULTS;
        mtv_settings = MTV_DEFAULTS;
        ASSERT_EQ(clear_init(), nullptr);
        ASSERT_EQ(mtv_init(), nullptr);
        ASSERT_EQ(formats_build_tables(), nullptr);
    }
};

TEST_F(ClearMtvTest, EveryDepthRoundTripsAndImageMagickReadsTheMtvFiles)
{
    const bool magick = imagemagick_available();
    // The 13 x 5 pattern is made at each depth, and each is written and read back once as Clear
    // and once as MTV.
    for (int bits : {1, 2, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE("depth " + std::to_string(bits));
        StateOwner original{patterned(13, 5, bits)};
        Picture want = picture_of(original.state);
        // `want` is the colour each pixel should read back as after the writer's 16-bit cut.
        for (Rgba& colour : want.pixels) colour = stored_colour(colour, bits);
        for (bool clear : {true, false}) {
            SCOPED_TRACE(clear ? "Clear" : "MTV");
            std::string path = dir + (clear ? "/round.clr" : "/round.mtv");
            {
                Stream out(path, "w");
                Image* image = original.state->image;
                ASSERT_EQ(out.close(clear ? clear_write(out.get(), image) : mtv_write(out.get(), image)), nullptr);
            }
            StateOwner back;
            InfoText info;
            Stream in(path);
            ASSERT_EQ(clear ? clear_read(in.get(), clear_settings, back.out(), &info)
                            : mtv_read(in.get(), mtv_settings, back.out(), &info),
                      nullptr);
            Image* image = back.state->image;
            // Clear keeps depths up to 8 as palette images. Deeper Clear files and every MTV file
            // read back at 24 bits a pixel.
            EXPECT_EQ(image->bits_per_pixel, clear && bits <= 8 ? bits : 24);
            EXPECT_EQ(image->x_res, 90);
            // The two readers' default settings differ in vertical resolution: MTV comes back at
            // 45, Clear at 90.
            EXPECT_EQ(image->y_res, clear ? 90 : 45);
            EXPECT_EQ(picture_of(back.state).pixels, want.pixels);
            if (clear && bits <= 8) {
                // For palette depths the indexes must match as well as the colours, so a reader
                // that rebuilt an equivalent palette in another order would fail.
                EXPECT_EQ(indexes_of(image), indexes_of(original.state->image));
            }
            // The ImageMagick check is skipped where it is not installed, and Clear files are
            // never given to it.
            if (!clear && magick) {
                Picture theirs;
                ASSERT_TRUE(imagemagick_read(path, &theirs));
                EXPECT_EQ(theirs.pixels, want.pixels);
            }
        }
    }
}

TEST_F(ClearMtvTest, ClearHeadersAndInformationTexts)
{
    StateOwner deep{patterned(3, 2, 16)};
    std::string path = dir + "/deep.clr";
    {
        Stream out(path, "w");
        ASSERT_EQ(out.close(clear_write(out.get(), deep.state->image)), nullptr);
    }
    std::string bytes = read_file(path);
    // The file is a 7-byte creator ("Quorix" and its NUL), four 4-byte words, and 3 bytes for each
    // of the 6 pixels: 41 bytes, with no palette.
    ASSERT_EQ(bytes.size(), 7 + 16 + 3 * 2 * 3u);
    EXPECT_EQ(bytes.substr(0, 7), std::string("Quorix") + '\0');
    // The depth word for this 16-bit picture is expected to be 15.
    EXPECT_EQ(bytes.substr(7, 16), le_word(124) + le_word(3) + le_word(2) + le_word(15));
    Document* doc = load(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->frames[0].name, "Clear0");
    std::string lines;
    for (int32_t i = 0; const char* line = frame_info_line(&doc->frames[0], i); ++i) lines += std::string(line) + "|";
    // Each info line is joined with a trailing "|", so a missing or extra line changes the string.
    EXPECT_EQ(lines, "Clear file - 1.24|\"Quorix\"|3 x 2 pixels 24 bpp|");

    // A 4-bit picture stores a byte a pixel and reads back at 4 bits.
    StateOwner four{patterned(5, 1, 4)};
    {
        Stream out(path, "w");
        ASSERT_EQ(out.close(clear_write(out.get(), four.state->image)), nullptr);
    }
    // 7 + 16 + a 16-entry palette of 3 bytes + 5 pixel bytes = 76.
    EXPECT_EQ(read_file(path).size(), 7 + 16 + 16 * 3 + 5u);

    // The MTV size line.
    path = dir + "/line.mtv";
    {
        Stream out(path, "w");
        ASSERT_EQ(out.close(mtv_write(out.get(), four.state->image)), nullptr);
    }
    EXPECT_EQ(read_file(path).substr(0, 4), "5 1\n");
}

// Depths 3, 5, 6 and 7 hold one byte a pixel like the others: they read into 4 and 8-bit images
// whose pixels keep the file's values (cut to its depth).
TEST_F(ClearMtvTest, OddClearDepthsReadIntoFourAndEightBitImages)
{
    for (uint32_t depth : {3u, 5u, 6u, 7u}) {
        SCOPED_TRACE(depth);
        // `top` masks a byte to the file's depth: 7 for depth 3, 127 for depth 7.
        const uint32_t top = (1u << depth) - 1;
        std::string pixels;
        // There are 33 bytes for 11 x 3 pixels, with values i * 7 that run past every small
        // depth's range.
        for (int i = 0; i < 33; ++i) pixels += static_cast<char>((i * 7) & 0xFF);
        std::string path = dir + "/odd.clr";
        ASSERT_TRUE(write_file(path, handmade_clear(11, 3, depth, pixels)));
        Document* doc = load(path);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(frame_load(doc, nullptr, 0), nullptr);
        Image* image = doc->frames[0].state->image;
        // Depth 3 fits a 4-bit image, while 5, 6 and 7 need 8 bits. The palette keeps 2^depth
        // entries either way.
        EXPECT_EQ(image->bits_per_pixel, depth == 3 ? 4 : 8);
        EXPECT_EQ(image->palette_size, 1 << depth);
        std::vector<int> indexes = indexes_of(image);
        // At depth 3, pixel 5 holds 35, and 35 & 7 = 3 is the index expected.
        for (int i = 0; i < 33; ++i) EXPECT_EQ(indexes[static_cast<size_t>(i)], static_cast<int>((i * 7) & top)) << i;
        Document* gone = doc;
        doc_destroy(&gone);
    }
}

TEST_F(ClearMtvTest, DamagedFilesGiveErrorsAndNoDocument)
{
    // `good_clear` is a 6-byte creator, a 16-byte header, 768 palette bytes and 4 pixels: 794
    // bytes.
    const std::string good_clear = handmade_clear(2, 2, 8, "abcd");
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        int error;
    } cases[] = {
        {"empty Clear", "a.clr", "", FMT_ERR_CORRUPT},
        {"creator without end", "a.clr", "Maker", FMT_ERR_CORRUPT},
        {"header cut", "a.clr", good_clear.substr(0, 15), TK_ERR_READ},
        {"palette cut", "a.clr", good_clear.substr(0, 100), FMT_ERR_CORRUPT},
        {"pixels cut", "a.clr", good_clear.substr(0, good_clear.size() - 1), FMT_ERR_CORRUPT},
        {"depth 0", "a.clr", handmade_clear(2, 2, 0, "abcd"), FMT_ERR_CORRUPT},
        {"depth -1", "a.clr", handmade_clear(2, 2, 0xFFFFFFFF, "abcd"), FMT_ERR_CORRUPT},
        {"depth 33", "a.clr", handmade_clear(2, 2, 33, "abcdefghijkl"), FMT_ERR_CORRUPT},
        {"width 0", "a.clr", handmade_clear(0, 2, 8, "abcd"), FMT_ERR_CORRUPT},
        {"negative height", "a.clr", handmade_clear(2, 0xFFFFFFFE, 8, "abcd"), FMT_ERR_CORRUPT},
        {"huge size", "a.clr", handmade_clear(0x7FFFFFFF, 0x7FFFFFFF, 24, "abcd"), FMT_ERR_CORRUPT},
        {"empty MTV", "a.mtv", "", FMT_ERR_NOT_TYPE},
        {"no numbers", "a.mtv", "P6 2 2\nabcdefghijkl", FMT_ERR_NOT_TYPE},
        {"one number", "a.mtv", "2\nabcdef", FMT_ERR_NOT_TYPE},
        {"negative width", "a.mtv", "-2 2\nabcdefghijkl", FMT_ERR_NOT_TYPE},
        {"zero height", "a.mtv", "2 0\n", FMT_ERR_NOT_TYPE},
        {"line too long", "a.mtv", std::string(62, ' ') + "1 1\nabc", FMT_ERR_NOT_TYPE},
        {"no newline", "a.mtv", "1 1", FMT_ERR_NOT_TYPE},
        {"pixels cut", "a.mtv", "2 2\nabcdefghijk", FMT_ERR_CORRUPT},
        {"huge size", "a.mtv", "2147483647 2147483647\nabc", FMT_ERR_CORRUPT},
        {"beyond 32 bits", "a.mtv", "4294967298 1\nabc", FMT_ERR_NOT_TYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/" + c.name;
        ASSERT_TRUE(write_file(path, c.bytes));
        tk_err err = nullptr;
        EXPECT_EQ(load(path, &err), nullptr);
        EXPECT_EQ(error_number(err), c.error) << error_text(err);
        // A failed load must not leave a half-made document registered.
        EXPECT_EQ(doc_count(), 0);
    }
    // A line of exactly 63 characters is still read.
    std::string path = dir + "/long.mtv";
    // 60 spaces and "1 1" make exactly 63 characters before the newline.
    ASSERT_TRUE(write_file(path, std::string(60, ' ') + "1 1\nabc"));
    EXPECT_NE(load(path), nullptr);
}

}  // namespace
