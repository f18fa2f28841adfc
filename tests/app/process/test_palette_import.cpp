// Palette files: reading the real RISC OS files, applying a file to a frame as an undoable edit
// that keeps the colours the file leaves out, exporting, the refusals for deep images, and the
// importpalette command of --do.
#include <gtest/gtest.h>

#include <string>

#include "app/core/choices.h"
#include "app/core/undo.h"
#include "app/formats/palette_file.h"
#include "app/formats/sprite.h"
#include "app/image/palette.h"
#include "app/process/command.h"
#include "app/process/palette_import.h"
#include "tests/app/core/core_fixture.h"
#include "tests/app/formats/format_fixture.h"
#include "tests/app/process/process_fixture.h"

using namespace qx_test;

namespace {

// Builds one six-byte palette command as these files hold it: the byte 19, the colour number, a
// kind byte (16 in the colour-setting cases here), then red, green and blue; the braces make an
// initializer-list string, so each value becomes exactly one byte.
std::string command(int colour, int kind, int red, int green, int blue)
{
    return std::string{19, static_cast<char>(colour), static_cast<char>(kind), static_cast<char>(red),
                       static_cast<char>(green), static_cast<char>(blue)};
}

// Owns the document built by document_with, so TearDown can destroy it whether or not a test got
// that far.
class PaletteImportTest : public CoreTest {
protected:
    void TearDown() override
    {
        if (doc) doc_destroy(&doc);
        // The global is cleared after the document is freed so nothing later reads a pointer to
        // it.
        current_document = nullptr;
        process_clear();
        CoreTest::TearDown();
    }
    // A document whose one frame is IMAGE; returns the frame's index.
    int32_t document_with(Image* image)
    {
        // Builds a one-frame document: the frame's state starts as a 1 x 1, 8-bit state with a
        // mask depth of 0, and its image is then replaced by IMAGE, which the state owns from then
        // on.
        EXPECT_EQ(doc_new(&doc), nullptr);
        int32_t index = -1;
        EXPECT_EQ(doc_add_frame(doc, &index, 0), nullptr);
        EXPECT_EQ(state_create_masked(1, 1, 8, 0, &doc->frames[index].state), nullptr);
        image_destroy(&doc->frames[index].state->image);
        doc->frames[index].state->image = image;
        current_document = doc;
        // The undo steps are set before doc_init.
        choices.undo_steps = 4;
        EXPECT_EQ(doc_init(), nullptr);
        return index;
    }
    // Reads frame 0; each document here has one frame, which the deep case also reaches as index
    // 0.
    Image* frame_image() { return doc->frames[0].state->image; }
    std::string write(const char* name, const std::string& bytes)
    {
        std::string path = temp_dir() + "/" + name;
        EXPECT_TRUE(write_file(path, bytes));
        return path;
    }
    Document* doc = nullptr;
};

TEST_F(PaletteImportTest, ReadingFollowsTheCommandsAndStopsQuietly)
{
    // SIZE and HIGHEST are what palette_file_read reports; the cases show highest 0 giving size 2,
    // 1 giving 2, 2 giving 4 and 3 giving 4.
    struct Case {
        const char* what;
        std::string bytes;
        int size, highest;
    } cases[] = {
        {"sixteen colours", [] { std::string s; for (int i = 0; i < 16; ++i) s += command(i, 16, i, 2 * i, 3 * i); return s; }(), 16, 15},
        {"only colour 2", command(2, 16, 1, 2, 3), 4, 2},
        {"colour 0 alone", command(0, 16, 1, 2, 3), 2, 0},
        {"border skipped, reading goes on", command(1, 24, 9, 9, 9).substr(0, 3) + command(5, 16, 1, 2, 3), 16, 5},
        {"cut in a command", command(1, 16, 1, 2, 3) + command(200, 16, 1, 2, 3).substr(0, 4), 2, 1},
        {"a byte that starts nothing", command(3, 16, 1, 2, 3) + "x" + command(200, 16, 1, 2, 3), 4, 3},
        {"empty", "", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaletteFileData data;
        // Even the cut, stray-byte and empty cases read without an error; the bad bytes end the
        // reading rather than fail it.
        ASSERT_EQ(palette_file_read(write("p,fed", c.bytes).c_str(), &data), nullptr);
        EXPECT_EQ(data.size, c.size);
        EXPECT_EQ(data.highest, c.highest);
    }
    PaletteFileData data;
    ASSERT_EQ(palette_file_read(write("p,fed", command(7, 16, 0x12, 0x34, 0x56)).c_str(), &data), nullptr);
    // The word holds blue in the top byte, then green, then red, with the low byte 0: red 0x12,
    // green 0x34, blue 0x56 gives 0x56341200.
    EXPECT_EQ(data.entries[7], 0x56341200u);

    // The real files: 16 colours, the border and pointer colours not among them.
    QX_REQUIRE_FILE(shared_fixtures() + "/riscos/fontmanager-wimppal,fed");
    ASSERT_EQ(palette_file_read((shared_fixtures() + "/riscos/fontmanager-wimppal,fed").c_str(), &data), nullptr);
    EXPECT_EQ(data.size, 16);
    EXPECT_EQ(data.highest, 15);
    EXPECT_EQ(data.entries[8], palette_word(0x00, 0x40, 0x90));
    EXPECT_EQ(data.entries[9], palette_word(0xE0, 0xE0, 0x20));
}

// Applying changes exactly the entries the file sets, as one edit that Undo takes back.
TEST_F(PaletteImportTest, ApplyingSetsTheFilesEntriesOnly)
{
    // Pixel values x * 30 + y, so the pixels use many indexes and any remapping of them would
    // show.
    Image* image = make_image(8, 4, 8, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 30 + y); });
    palette_set_default(image);
    const int32_t index = document_with(image);
    uint32_t old_palette[256];
    std::copy(image->palette, image->palette + 256, old_palette);
    const std::vector<uint32_t> pixels = pixel_values(image);
    std::string path = write("two,fed", command(2, 16, 1, 2, 3) + command(200, 16, 4, 5, 6));
    // The file sets colours 2 and 200 only; each other entry must keep what the default palette
    // had.
    ASSERT_EQ(palette_apply_file(doc, index, nullptr, path.c_str()), nullptr);
    Image* now = frame_image();
    for (int i = 0; i < 256; ++i) {
        uint32_t want = i == 2 ? palette_word(1, 2, 3) : i == 200 ? palette_word(4, 5, 6) : old_palette[i];
        ASSERT_EQ(now->palette[i], want) << i;
    }
    // The palette keeps its full 256 entries even though the file's highest colour is 200.
    EXPECT_EQ(now->palette_size, 256);
    EXPECT_EQ(pixel_values(now), pixels);
    EXPECT_TRUE(undo_step(doc, index, nullptr, false));
    EXPECT_TRUE(std::equal(old_palette, old_palette + 256, frame_image()->palette));

    // A file with no colours, or no file, changes nothing.
    EXPECT_NE(palette_apply_file(doc, index, nullptr, write("none,fed", "").c_str()), nullptr);
    EXPECT_NE(palette_apply_file(doc, index, nullptr, (temp_dir() + "/missing,fed").c_str()), nullptr);
    // Neither refusal touched the palette that the undo restored.
    EXPECT_TRUE(std::equal(old_palette, old_palette + 256, frame_image()->palette));
}

TEST_F(PaletteImportTest, ExportingWritesTheFramesPaletteAndDeepFramesAreRefused)
{
    // A 1-bit, 3 x 1 image with pixels 0, 1, 0 and a two-entry palette.
    Image* image = make_image(3, 1, 1, [](int32_t x, int32_t) { return static_cast<uint32_t>(x & 1); });
    image->palette_size = 2;
    image->palette[0] = palette_word(10, 20, 30);
    image->palette[1] = palette_word(200, 210, 220);
    const int32_t index = document_with(image);
    std::string path = temp_dir() + "/out,fed";
    ASSERT_EQ(palette_export_file(doc, index, path.c_str()), nullptr);
    // Export writes one kind-16 command per palette entry, palette_size of them, and nothing more.
    EXPECT_EQ(read_file(path), command(0, 16, 10, 20, 30) + command(1, 16, 200, 210, 220));
    PaletteFileData data;
    ASSERT_EQ(palette_file_read(path.c_str(), &data), nullptr);
    EXPECT_EQ(data.entries[1], image->palette[1]);

    // The first document is freed here, since document_with overwrites doc without freeing it.
    doc_destroy(&doc);
    document_with(make_image(3, 1, 24, [](int32_t x, int32_t) { return static_cast<uint32_t>(x * 0x102030); }));
    const std::vector<uint32_t> pixels = pixel_values(frame_image());
    std::string deep_path = temp_dir() + "/deep,fed";
    EXPECT_EQ(error_text(palette_export_file(doc, 0, deep_path.c_str())),
              "Only images of 8 bits per pixel or fewer have a palette.");
    // The refused export creates no file.
    EXPECT_FALSE(file_exists(deep_path));
    EXPECT_EQ(error_text(palette_apply_file(doc, 0, nullptr, path.c_str())),
              "Only images of 8 bits per pixel or fewer have a palette.");
    EXPECT_EQ(pixel_values(frame_image()), pixels);
    // A refused apply records no step, so there is nothing to undo.
    EXPECT_FALSE(undo_step(doc, 0, nullptr, false));
}

// A real palette applied to a real sprite, through the palette command as qxconvert runs it.
TEST_F(PaletteImportTest, TheCommandAppliesARealPaletteToARealSprite)
{
    const std::string sprite_path = shared_fixtures() + "/riscos/paint-ecf-mode12-pal16,ff9";
    const std::string palette_path = shared_fixtures() + "/riscos/sprextend-transform-palette,fed";
    QX_REQUIRE_FILE(sprite_path);
    QX_REQUIRE_FILE(palette_path);
    FrameState* state = nullptr;
    {
        tk_stream stream;
        ASSERT_EQ(tk_stream_open(sprite_path.c_str(), "r", 4096, &stream), nullptr);
        int64_t length = 0;
        ASSERT_EQ(tk_stream_length(&stream, &length), nullptr);
        InfoText info;
        // The decode's error goes to tk_stream_close, which closes the stream either way and
        // passes the error on.
        ASSERT_EQ(tk_stream_close(&stream, sprite_decode(&stream, 12, length, &state, &info)), nullptr);
    }
    Image* image = nullptr;
    // The image is copied out before state_destroy frees the decoded state.
    ASSERT_EQ(image_copy(state->image, &image), nullptr);
    state_destroy(&state);
    ASSERT_EQ(image->bits_per_pixel, 4);
    const std::vector<uint32_t> pixels = pixel_values(image);
    const int32_t index = document_with(image);
    // palette_import_init is called before the step is parsed; TearDown's process_clear runs
    // after.
    ASSERT_EQ(palette_import_init(), nullptr);
    ProcessStep step;
    ASSERT_EQ(process_parse(("importpalette:file=" + palette_path).c_str(), &step), nullptr);
    ASSERT_EQ(process_run(&step, doc, index, nullptr), nullptr);
    PaletteFileData data;
    ASSERT_EQ(palette_file_read(palette_path.c_str(), &data), nullptr);
    Image* now = frame_image();
    // The first 16 entries must equal the file's, while the pixels stay as decoded.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(now->palette[i], data.entries[i]) << i;
    EXPECT_EQ(now->palette[9], palette_word(0xE0, 0xE0, 0x00));
    EXPECT_EQ(pixel_values(now), pixels);
    EXPECT_NE(process_parse("importpalette", &step), nullptr) << "the file is needed";
}

}  // namespace
