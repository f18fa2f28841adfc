// Draw files: the real RISC OS files against the reference decodes, objects walked and skipped,
// resolutions from the objects' boxes, saving and loading back, and damaged files.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/formats/codec.h"
#include "app/formats/draw.h"
#include "app/formats/save.h"
#include "app/formats/sprite.h"
#include "tests/app/formats/dispatch_fixture.h"
#include "tests/app/formats/pattern_fixture.h"
#include "tests/app/formats/riscos_fixture.h"

using namespace qx_test;

namespace {

// Builds the little-endian 32-bit word whose lowest byte is at AT, so the caller must keep AT + 3
// inside BYTES.
uint32_t word_at(const std::string& bytes, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                 static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint8_t>(bytes[at + 3]) << 24);
}

// The header is 40 bytes: "Draw", two version words, a 12-character creator, then the file's box
// (0, 0, 1000, 1000). The first object therefore starts at 40, and its size word sits at 44, which
// the damaged-file cases patch.
std::string draw_header() { return std::string("Draw") + le_word(201) + le_word(0) + "Maker       " + le_word(0) + le_word(0) + le_word(1000) + le_word(1000); }

// An object of TYPE with the box X0 Y0 X1 Y1 around BODY.
std::string object(uint32_t type, const std::string& body, int32_t x0 = 0, int32_t y0 = 0, int32_t x1 = 100, int32_t y1 = 100)
{
    // The size word counts the 24-byte object header (type, size and four box words) plus BODY.
    // Nothing is padded, so a body that is not whole words gives a size that is not whole words
    // either.
    return le_word(type) + le_word(static_cast<uint32_t>(24 + body.size())) + le_word(static_cast<uint32_t>(x0)) +
           le_word(static_cast<uint32_t>(y0)) + le_word(static_cast<uint32_t>(x1)) + le_word(static_cast<uint32_t>(y1)) + body;
}

// Each test registers only the sprite and Draw formats, so loads go through these two readers
// alone.
class DrawTest : public DispatchTest {
protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        // The tables are cleared before the two inits so that formats_build_tables sees nothing
        // left from an earlier test.
        formats_clear();
        ASSERT_EQ(sprite_init(), nullptr);
        ASSERT_EQ(draw_init(), nullptr);
        ASSERT_EQ(formats_build_tables(), nullptr);
    }

    // The bytes of a sprite (no area header) of the given size and depth, made by the writer.
    std::string sprite_bytes(int width, int height, int bits, const char* name)
    {
        // The picture is written as a sprite file through sprite_write and read back as bytes.
        StateOwner state{patterned(width, height, bits)};
        std::string path = dir + "/one,ff9";
        {
            Stream out(path, "w");
            EXPECT_EQ(out.close(sprite_write(out.get(), state.state->image, nullptr, name, false)), nullptr);
        }
        // The first 12 bytes are dropped, leaving the sprite itself to embed as a Draw object
        // body.
        return read_file(path).substr(12);
    }
};

TEST_F(DrawTest, RealFilesDecodeAsTheReferencesDo)
{
    QX_REQUIRE_FILE(riscos_dir() + "/expected/index.tsv");
    // Rows are grouped by fixture file, keeping only files with the ",aff" suffix, so each file's
    // frames can be checked together.
    std::map<std::string, std::vector<Expected>> by_file;
    for (const Expected& row : read_index(riscos_dir() + "/expected/index.tsv"))
        if (row.fixture.ends_with(",aff")) by_file[row.fixture].push_back(row);
    // There must be exactly 10 Draw fixtures; a different count fails before anything is compared.
    ASSERT_EQ(by_file.size(), 10u);
    int compared = 0;
    for (const auto& [fixture, rows] : by_file) {
        SCOPED_TRACE(fixture);
        tk_err err = nullptr;
        Document* doc = load(riscos_dir() + "/" + fixture, &err);
        // A file with a single row and no reference PNG is the one whose sprite mode is unknown.
        if (rows.size() == 1 && rows[0].png.empty()) {
            // Its one sprite is in a mode nobody knows: the load fails, naming it.
            EXPECT_EQ(doc, nullptr);
            EXPECT_EQ(error_number(err), FMT_ERR_UNKNOWN_MODE) << error_text(err);
            // A failed load must leave no document behind.
            EXPECT_EQ(doc_count(), 0);
            continue;
        }
        ASSERT_NE(doc, nullptr) << error_text(err);
        ASSERT_EQ(doc->frame_count, static_cast<int32_t>(rows.size()));
        for (const Expected& row : rows) {
            SCOPED_TRACE(row.name);
            Frame* frame = &doc->frames[row.index];
            EXPECT_EQ(std::string(frame->name), row.name);
            // Frames are decoded only on request, so frame_load runs before any pixels are
            // compared.
            ASSERT_EQ(frame_load(doc, nullptr, row.index), nullptr);
            expect_reference_pixels(frame->state, row);
            EXPECT_GT(frame->state->image->x_res, 0);
            // The decoded image's resolution must equal the one the frame recorded at load time,
            // which comes from the object's box.
            EXPECT_EQ(frame->state->image->x_res, frame->x_res);
            ++compared;
        }
        // doc_destroy takes the pointer's address, so a copy is passed and the loop variable is
        // left alone.
        Document* gone = doc;
        doc_destroy(&gone);
    }
    // 27 frames over the nine files that load.
    EXPECT_EQ(compared, 27);
}

// Text, a path, a group holding a sprite, a sprite and a transformed sprite: the two sprites at the
// top level are frames, each with the resolution its box gives.
TEST_F(DrawTest, TopLevelSpritesBecomeFramesWithTheirBoxesResolution)
{
    const std::string first = sprite_bytes(100, 50, 8, "first");
    const std::string second = sprite_bytes(30, 20, 4, "second");
    // Six words for the transformed sprite's matrix: 65536, 0, 0, 65536, 0, 0.
    const std::string matrix = le_word(65536) + le_word(0) + le_word(0) + le_word(65536) + le_word(0) + le_word(0);
    // The group's body begins with 12 bytes before the objects it holds, so its sprite sits inside
    // the group and is not a top-level frame.
    const std::string file = draw_header() + object(1, "text") + object(2, std::string(40, '\0')) +
                             object(6, std::string(12, ' ') + object(5, sprite_bytes(4, 4, 8, "grouped"))) +
                             object(5, first, 1000, 1000, 1000 + 46080, 1000 + 23040) +
                             object(13, matrix + second, -500, 0, -500 + 4608, 9216 * 2);
    std::string path = dir + "/mixed,aff";
    ASSERT_TRUE(write_file(path, file));
    Document* doc = load(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->frame_count, 2);
    EXPECT_STREQ(doc->frames[0].name, "first");
    EXPECT_STREQ(doc->frames[1].name, "second");
    // The resolution is pixels × 46080 / box side: 100 × 46080 / 46080 = 100 across, and 50 ×
    // 46080 / 23040 = 100 up.
    EXPECT_EQ(doc->frames[0].x_res, 100);
    EXPECT_EQ(doc->frames[0].y_res, 100);
    // 30 × 46080 / 4608 = 300 across, and 20 × 46080 / 18432 = 50 up. The box starting at x = -500
    // does not matter, because only the span counts.
    EXPECT_EQ(doc->frames[1].x_res, 300);
    EXPECT_EQ(doc->frames[1].y_res, 50);
    // The second is decoded when shown, and keeps its box's resolution.
    ASSERT_EQ(frame_load(doc, nullptr, 1), nullptr);
    EXPECT_EQ(doc->frames[1].state->image->x_res, 300);
    EXPECT_EQ(doc->frames[1].state->image->y_res, 50);
    StateOwner want{patterned(30, 20, 4)};
    EXPECT_EQ(indexes_of(doc->frames[1].state->image), indexes_of(want.state->image));

    // A box with no width or height leaves the sprite's own resolution.
    EXPECT_EQ(draw_box_resolution(100, 50, 50, 90), 90);
    // The end lies before the start, so the span is negative and the fallback 90 is used.
    EXPECT_EQ(draw_box_resolution(100, 50, 40, 90), 90);
    // 1 × 46080 / INT32_MAX would be a resolution below one, so the fallback is kept.
    EXPECT_EQ(draw_box_resolution(1, 0, INT32_MAX, 90), 90);
    // 100000 × 46080 / 1 is far too large a resolution, so the fallback is kept.
    EXPECT_EQ(draw_box_resolution(100000, 0, 1, 90), 90);
    // INT32_MAX minus INT32_MIN does not fit in 32 bits, so the fallback is kept.
    EXPECT_EQ(draw_box_resolution(100, INT32_MIN, INT32_MAX, 90), 90);
    // A span of 46080 for 100 pixels gives 100.
    EXPECT_EQ(draw_box_resolution(100, -23040, 23040, 90), 100);
}

TEST_F(DrawTest, SavedFilesLoadBackWithTheSamePixelsAndResolution)
{
    sprite_settings.deep_sprites = 1;
    for (int bits : {1, 4, 8, 16, 32}) {
        SCOPED_TRACE(bits);
        // Saving is of the current document's frame: load a sprite file made from the pattern first.
        StateOwner original{patterned(180, 90, bits)};
        // Unequal resolutions check that each axis is carried on its own.
        original.state->image->x_res = 90;
        original.state->image->y_res = 45;
        std::string source = dir + "/source,ff9";
        {
            Stream out(source, "w");
            ASSERT_EQ(out.close(sprite_write(out.get(), original.state->image, nullptr, "pattern", false)), nullptr);
        }
        Document* doc = load(source);
        ASSERT_NE(doc, nullptr);
        std::string path = dir + "/saved,aff";
        ASSERT_EQ(save_frame(doc, 0, find_format(0xAFF), path.c_str(), 0xAFF, false), nullptr);
        std::string bytes = read_file(path);
        // The file's box words are x1 at 32 and y1 at 36. 180 pixels at 90 dpi and 90 rows at 45
        // dpi are both two inches, and 2 × 46080 = 92160.
        EXPECT_EQ(word_at(bytes, 32), 92160u);
        EXPECT_EQ(word_at(bytes, 36), 92160u);
        Document* back = load(path);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->frame_count, 1);
        Image* image = back->frames[0].state->image;
        EXPECT_EQ(image->x_res, 90);
        EXPECT_EQ(image->y_res, 45);
        EXPECT_EQ(picture_of(back->frames[0].state).pixels, picture_of(original.state).pixels);
        // Both the source document and the reloaded one are destroyed on every pass.
        for (Document* gone : {doc, back}) doc_destroy(&gone);
    }
}

TEST_F(DrawTest, DamagedFilesGiveErrorsAndNeverHang)
{
    // A single 4 × 2, 8-bit sprite object, reused by most of the cases.
    const std::string sprite = object(5, sprite_bytes(4, 2, 8, "s"));
    std::string zero_size = draw_header() + sprite;
    // Offset 44 is the first object's size word: the 40-byte header plus the 4-byte type word.
    zero_size.replace(44, 4, le_word(0));
    std::string odd_size = draw_header() + sprite;
    // The size minus 2 is not a multiple of four.
    odd_size.replace(44, 4, le_word(static_cast<uint32_t>(sprite.size() - 2)));
    std::string long_size = draw_header() + sprite;
    // The size runs four bytes past the end of the file.
    long_size.replace(44, 4, le_word(static_cast<uint32_t>(sprite.size() + 4)));
    // The object has a 20-byte body, which is too short to hold a sprite.
    std::string small_sprite = draw_header() + object(5, std::string(20, '\0'));
    struct Case {
        const char* what;
        std::string bytes;
        int error;
    } cases[] = {
        {"empty", "", TK_ERR_READ},
        {"not a Draw file", "Drew" + draw_header().substr(4) + sprite, FMT_ERR_NOT_TYPE},
        {"header cut", draw_header().substr(0, 30), FMT_ERR_CORRUPT},
        {"header only", draw_header(), FMT_ERR_NO_IMAGES},
        {"vector objects only", draw_header() + object(1, "text") + object(2, "path"), FMT_ERR_NO_IMAGES},
        {"object size 0", zero_size, FMT_ERR_CORRUPT},
        {"object size not whole words", odd_size, FMT_ERR_CORRUPT},
        {"object past the end", long_size, FMT_ERR_CORRUPT},
        {"object header cut", draw_header() + sprite.substr(0, 10), TK_ERR_READ},
        {"sprite object too small for a sprite", small_sprite, FMT_ERR_CORRUPT},
        {"sprite cut", (draw_header() + sprite).substr(0, 40 + sprite.size() - 8), FMT_ERR_CORRUPT},
    };
    // The expected errors separate a short read (an object header of 10 of its 24 bytes) from
    // corruption (a sprite object cut 8 bytes short of its size).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/damaged,aff";
        ASSERT_TRUE(write_file(path, c.bytes));
        tk_err err = nullptr;
        EXPECT_EQ(load(path, &err), nullptr);
        EXPECT_EQ(error_number(err), c.error) << error_text(err);
        // No case may leave a document open.
        EXPECT_EQ(doc_count(), 0);
    }
}

}  // namespace
