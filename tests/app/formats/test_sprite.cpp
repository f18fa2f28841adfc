// Sprite files: real RISC OS files against reference decodes, the writer's choices, round trips,
// and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/formats/codec.h"
#include "app/formats/sprite.h"
#include "app/formats/sprite_modes.h"
#include "app/image/palette.h"
#include "tests/app/formats/dispatch_fixture.h"
#include "tests/app/formats/riscos_fixture.h"

using namespace qx_test;

namespace {

// File positions of the sprites of a sprite file, following the area header and the sizes.
std::vector<int64_t> sprite_positions(Stream& stream)
{
    // A sprite file begins with three little-endian words: the sprite count, the offset of the
    // first sprite and the free offset. The free offset is read here only to move past it.
    uint32_t count = 0, first = 0, free_offset = 0;
    EXPECT_EQ(tk_stream_read_word(stream.get(), &count), nullptr);
    EXPECT_EQ(tk_stream_read_word(stream.get(), &first), nullptr);
    EXPECT_EQ(tk_stream_read_word(stream.get(), &free_offset), nullptr);
    std::vector<int64_t> positions;
    // Offsets in the area header are 4 more than file positions. handmade_sprite writes 16 for a
    // sprite that starts at byte 12.
    int64_t position = int64_t{first} - 4;
    for (uint32_t i = 0; i < count; ++i) {
        positions.push_back(position);
        SpriteHeader header;
        EXPECT_EQ(tk_stream_seek(stream.get(), position), nullptr);
        EXPECT_EQ(sprite_header_read(stream.get(), &header), nullptr);
        // The first header word is each sprite's size, so adding it reaches the next sprite.
        position += header.next;
    }
    return positions;
}

class SpriteTest : public FormatTest {};

TEST_F(SpriteTest, RealFilesDecodeAsTheReferencesDo)
{
    QX_REQUIRE_FILE(riscos_dir() + "/expected/index.tsv");
    std::map<std::string, std::vector<Expected>> by_file;
    // Reference rows are grouped per sprite file, keeping only names ending ",ff9".
    for (const Expected& row : read_index(riscos_dir() + "/expected/index.tsv"))
        if (row.fixture.ends_with(",ff9")) by_file[row.fixture].push_back(row);
    ASSERT_GT(by_file.size(), 30u);
    int compared = 0, unknown = 0;
    for (const auto& [fixture, rows] : by_file) {
        Stream stream(riscos_dir() + "/" + fixture);
        ASSERT_EQ(stream.open_error(), nullptr) << fixture;
        int64_t length = stream.length();
        std::vector<int64_t> positions = sprite_positions(stream);
        // The index must have one row per sprite, since row.index selects the sprite's position.
        ASSERT_EQ(positions.size(), rows.size()) << fixture;
        for (const Expected& row : rows) {
            SCOPED_TRACE(fixture + " sprite " + std::to_string(row.index) + " " + row.name);
            StateOwner owner;
            InfoText info;
            tk_err err = sprite_decode(stream.get(), positions[static_cast<size_t>(row.index)], length, owner.out(), &info);
            FrameState* state = owner.state;
            // An empty reference image marks a sprite whose mode is expected to be unknown, with
            // this exact error.
            if (row.png.empty()) {
                EXPECT_EQ(error_number(err), FMT_ERR_UNKNOWN_MODE);
                EXPECT_EQ(error_text(err), "Unknown sprite mode.");
                ++unknown;
                continue;
            }
            ASSERT_EQ(err, nullptr) << error_text(err);
            expect_reference_pixels(state, row);
            EXPECT_NE(std::string(info.text).find("Acorn sprite file - \"" + row.name + "\""), std::string::npos) << info.text;
            ++compared;
        }
    }
    EXPECT_GT(compared, 400);
    // Exactly 15 sprites across the fixtures are expected to be in unknown modes.
    EXPECT_EQ(unknown, 15);
}
// Writes STATE as a sprite file at PATH and decodes it again.
tk_err write_and_read(const std::string& path, FrameState* state, const char* name, FrameState** out_state,
                      InfoText* info)
{
    {
        // The inner scope closes the written file before it is opened again for reading. TK_TRY
        // returns any open or write error straight away.
        Stream out(path, "w");
        TK_TRY(out.open_error());
        TK_TRY(out.close(sprite_write(out.get(), state->image, state->mask, name, false)));
    }
    Stream in(path);
    // The first sprite of a written file sits at 12, just after the three-word area header.
    return sprite_decode(in.get(), 12, in.length(), out_state, info);
}

TEST_F(SpriteTest, SavedSpritesReadBackWithTheSamePixelsPaletteAndMask)
{
    QX_REQUIRE_FILE(riscos_dir() + "/expected/index.tsv");
    std::string dir = temp_dir();
    sprite_settings = SPRITE_DEFAULTS;
    // With deep sprites on, deep images are written at their own depth rather than reduced to 8
    // bits. That lets the pixel comparison below be exact.
    sprite_settings.deep_sprites = 1;
    int compared = 0;
    // Two sprites of each kind (depth, mask, palette, layout) stand for all of that kind.
    std::map<std::string, int> kinds;
    for (int new_format : {0, 1}) {
        // The per-kind count restarts for each format, so each format tests its own two sprites of
        // every kind.
        kinds.clear();
        sprite_settings.new_format = new_format;
        for (const auto& entry : std::filesystem::directory_iterator(riscos_dir())) {
            std::string fixture = entry.path().filename().string();
            if (!fixture.ends_with(",ff9")) continue;
            Stream stream(entry.path().string());
            int64_t length = stream.length();
            for (int64_t position : sprite_positions(stream)) {
                SCOPED_TRACE(fixture + " at " + std::to_string(position) + (new_format ? " new format" : ""));
                SpriteHeader header;
                SpriteLayout layout;
                ASSERT_EQ(tk_stream_seek(stream.get(), position), nullptr);
                ASSERT_EQ(sprite_header_read(stream.get(), &header), nullptr);
                // A nonzero result from sprite_layout means the mode is unknown, so there is
                // nothing to round-trip.
                if (sprite_layout(header, &layout)) continue;  // unknown mode
                // The new format changes how masks are stored; the mode words have a test of their own.
                if (new_format && !layout.mask_bits) continue;
                // A kind is defined by depth, mask depth, format, palette size and whether there
                // is left-hand wastage.
                std::string kind = std::to_string(layout.bits_per_pixel) + " " + std::to_string(layout.mask_bits) + " " +
                                   std::to_string(layout.new_format) + " " + std::to_string(layout.palette_entries) +
                                   " " + std::to_string(layout.first_bit != 0);
                // Because of the post-increment, only the first two sprites of each kind get past
                // this line.
                if (kinds[kind]++ >= 2) continue;
                StateOwner original, back;
                InfoText info;
                ASSERT_EQ(sprite_decode(stream.get(), position, length, original.out(), &info), nullptr);
                ASSERT_EQ(write_and_read(dir + "/round,ff9", original.state, "round", back.out(), &info), nullptr);
                Image* a = original.state->image;
                Image* b = back.state->image;
                ASSERT_EQ(b->width, a->width);
                ASSERT_EQ(b->height, a->height);
                EXPECT_EQ(b->bits_per_pixel, a->bits_per_pixel == 24 ? 24 : a->bits_per_pixel);
                // Only the original's palette_size entries are compared, starting at the same
                // index.
                EXPECT_TRUE(std::equal(a->palette, a->palette + a->palette_size, b->palette));
                ASSERT_EQ(back.state->mask != nullptr, original.state->mask != nullptr);
                // Indices are compared for palette images because two different indices of the
                // same colour would give equal pictures.
                if (a->bits_per_pixel <= 8) {
                    EXPECT_EQ(indexes_of(b), indexes_of(a));
                }
                EXPECT_TRUE(picture_of(back.state).pixels == picture_of(original.state).pixels);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 60);
}

// The mode word of a sprite file written here.
uint32_t written_mode(const std::string& path)
{
    // The mode word is at byte 52: 12 bytes of area header plus 40 bytes of sprite header before
    // the mode. It is read little-endian, and a file of fewer than 56 bytes cannot hold it.
    std::string bytes = read_file(path);
    EXPECT_GE(bytes.size(), 56u);
    return static_cast<uint8_t>(bytes[52]) | static_cast<uint8_t>(bytes[53]) << 8 | static_cast<uint8_t>(bytes[54]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[55])) << 24;
}

TEST_F(SpriteTest, TheWriterChoosesModesAndTypesAsConfigured)
{
    std::string dir = temp_dir();
    struct Case {
        const char* what;
        int bits, x_res, y_res, colour_space, new_format, deep;
        uint32_t mode;
        int stored_bits;
    } cases[] = {
        {"1 bpp, 90 x 45, old format", 1, 90, 45, IMAGE_RGB, 0, 0, 0, 1},
        {"1 bpp, 90 x 90", 1, 90, 90, IMAGE_RGB, 0, 0, 25, 1},
        {"2 bpp, 90 x 45", 2, 90, 45, IMAGE_RGB, 0, 0, 8, 2},
        {"4 bpp, 45 x 45", 4, 45, 45, IMAGE_RGB, 0, 0, 27, 4},
        {"8 bpp, 90 x 45", 8, 90, 45, IMAGE_RGB, 0, 0, 15, 8},
        {"8 bpp, new format", 8, 90, 90, IMAGE_RGB, 1, 0, 0x201680B5, 8},
        {"1 bpp, new format at 45", 1, 30, 30, IMAGE_RGB, 1, 0, 0x080B405B, 1},
        {"8 bpp, new format at 180", 8, 300, 300, IMAGE_RGB, 1, 0, 0x202D0169, 8},
        {"4 bpp, taller pixels", 4, 90, 180, IMAGE_RGB, 1, 0, 0x181680B5, 4},
        {"4 bpp, wider pixels", 4, 180, 90, IMAGE_RGB, 1, 0, 0x180B40B5, 4},
        {"16 bpp", 16, 90, 90, IMAGE_RGB, 0, 1, 0x281680B5, 16},
        {"24 bpp as 32", 24, 90, 90, IMAGE_RGB, 0, 1, 0x301680B5, 32},
        {"32 bpp CMYK", 32, 90, 90, IMAGE_CMYK, 0, 1, 0x381680B5, 32},
        {"24 bpp reduced to 8", 24, 90, 90, IMAGE_RGB, 0, 0, 28, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sprite_settings = SPRITE_DEFAULTS;
        sprite_settings.new_format = c.new_format;
        sprite_settings.deep_sprites = c.deep;
        StateOwner state;
        ASSERT_EQ(state_create(5, 2, c.bits, state.out()), nullptr);
        Image* image = state.state->image;
        image->x_res = c.x_res, image->y_res = c.y_res, image->colour_space = c.colour_space;
        // Images of 8 bits or fewer need a palette; the default one is used.
        if (c.bits <= 8) palette_set_default(image);
        std::string path = dir + "/modes,ff9";
        StateOwner back;
        InfoText info;
        ASSERT_EQ(write_and_read(path, state.state, "Modes", back.out(), &info), nullptr);
        EXPECT_EQ(written_mode(path), c.mode);
        // Palette entries take 8 bytes each, so 8 stored bits give 2048 bytes. Deeper sprites
        // store no palette.
        int64_t palette = c.stored_bits <= 8 ? (int64_t{8} << c.stored_bits) : 0;
        // Rows are padded to whole words: 5 pixels at 1 bit take (5 + 31) / 32 * 4 = 4 bytes, and
        // at 32 bits take 20.
        int64_t row_bytes = (5 * c.stored_bits + 31) / 32 * 4;
        // The file is the 12-byte area header, the 44-byte sprite header, the palette and two
        // rows, with no mask.
        EXPECT_EQ(static_cast<int64_t>(read_file(path).size()), 12 + 44 + palette + row_bytes * 2);
        // A 24-bit image written without deep sprites comes back as 8 bits with the full default
        // palette.
        if (c.bits == 24 && !c.deep) {
            Image reference{};
            reference.bits_per_pixel = 8;
            palette_set_default(&reference);
            EXPECT_TRUE(std::equal(reference.palette, reference.palette + 256, back.state->image->palette));
        }
    }
}

TEST_F(SpriteTest, NamesAreLowerCasedAndCutToTwelveCharacters)
{
    std::string dir = temp_dir();
    StateOwner state;
    ASSERT_EQ(state_create(3, 3, 8, state.out()), nullptr);
    palette_set_default(state.state->image);
    struct Case {
        const char* frame_name;
        const char* stored;  // Latin-1
    } cases[] = {{"GIF12", "gif12"}, {"AVeryLongSpriteName", "averylongspr"}, {"Caf\xC3\xA9", "caf\xE9"}};
    for (const Case& c : cases) {
        std::string path = dir + "/name,ff9";
        StateOwner back;
        InfoText info;
        ASSERT_EQ(write_and_read(path, state.state, c.frame_name, back.out(), &info), nullptr);
        // The name starts at byte 16, after the area header and the sprite's size word. Shorter
        // names are padded with zero bytes to twelve.
        EXPECT_EQ(read_file(path).substr(16, 12), std::string(c.stored) + std::string(12 - std::strlen(c.stored), '\0'));
    }
}

// A sprite file made by hand: one old-format sprite with the given header fields, palette, image
// and mask bytes.
std::string handmade_sprite(uint32_t mode, uint32_t words, uint32_t rows, uint32_t first_bit, uint32_t last_bit,
                            const std::string& palette, const std::string& image, const std::string& mask)
{
    // Writes a word as four bytes, least significant first.
    auto word = [](uint32_t value) {
        return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    };
    // The image follows the 44-byte sprite header and any palette.
    uint32_t image_offset = 44 + static_cast<uint32_t>(palette.size());
    // With no mask, the mask offset equals the image offset. The later tests read that as "Mask
    // No."
    uint32_t mask_offset = mask.empty() ? image_offset : image_offset + static_cast<uint32_t>(image.size());
    // The sprite's size runs to the end of the mask if there is one, otherwise to the end of the
    // image.
    uint32_t size = mask_offset + static_cast<uint32_t>(mask.size()) + (mask.empty() ? static_cast<uint32_t>(image.size()) : 0);
    // The width in words and the height in rows are stored minus one, and the name is always
    // "hand".
    std::string sprite = word(size) + std::string("hand\0\0\0\0\0\0\0\0", 12) + word(words - 1) + word(rows - 1) +
                         word(first_bit) + word(last_bit) + word(image_offset) + word(mask_offset) + word(mode);
    // The area header gives count 1, first sprite 16 and free offset 16 + size. These are 4 beyond
    // file positions, as sprite_positions expects.
    return word(1) + word(16) + word(16 + size) + sprite + palette + image + mask;
}

TEST_F(SpriteTest, DeepOldMasksAndLeftHandWastage)
{
    std::string dir = temp_dir();
    // Mode 28 (8 bpp) with an 8-bit mask: 0 and 128 are clear, 129 and 255 solid.
    std::string path = dir + "/mask,ff9";
    // One word by one row with bits 0 to 31 gives four 8-bit pixels. The mask bytes map to the
    // 1-bit values 0, 0, 1, 1.
    ASSERT_TRUE(write_file(path, handmade_sprite(28, 1, 1, 0, 31, "", "\x01\x02\x03\x04", std::string("\x00\x80\x81\xFF", 4))));
    {
        Stream in(path);
        StateOwner state;
        InfoText info;
        ASSERT_EQ(sprite_decode(in.get(), 12, in.length(), state.out(), &info), nullptr);
        ASSERT_NE(state.state->mask, nullptr);
        EXPECT_EQ(state.state->mask->bits_per_pixel, 1);
        EXPECT_EQ(indexes_of(state.state->mask), (std::vector<int>{0, 0, 1, 1}));
        EXPECT_STREQ(info.text, "Acorn sprite file - \"hand\"\n4 x 1 pixels, 8 bpp\nMode 28. Palette entries 0\nMask Yes. Palette No.");
    }
    // Mode 28 with 8 bits of wastage on the left: two words give seven pixels.
    ASSERT_TRUE(write_file(path, handmade_sprite(28, 2, 1, 8, 31, "", "\x09\x01\x02\x03\x04\x05\x06\x07", "")));
    {
        Stream in(path);
        StateOwner state;
        InfoText info;
        ASSERT_EQ(sprite_decode(in.get(), 12, in.length(), state.out(), &info), nullptr);
        EXPECT_EQ(indexes_of(state.state->image), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    }
    // A 16-entry palette on an 8-bit sprite gives the 256 colours built from it.
    std::string palette;
    uint32_t base[16];
    for (uint32_t i = 0; i < 16; ++i) {
        base[i] = palette_word(i * 16, 255 - i * 16, i * 8);
        for (int twice = 0; twice < 2; ++twice)
            palette += std::string{0, static_cast<char>(i * 16), static_cast<char>(255 - i * 16), static_cast<char>(i * 8)};
    }
    ASSERT_TRUE(write_file(path, handmade_sprite(28, 1, 1, 0, 31, palette, std::string("\x00\x11\x2F\xFF", 4), "")));
    {
        Stream in(path);
        StateOwner state;
        InfoText info;
        { tk_err e = sprite_decode(in.get(), 12, in.length(), state.out(), &info); ASSERT_EQ(e, nullptr) << error_text(e); }
        uint32_t expected[256];
        // palette_build_256 expands the 16 base colours into the 256 that the decoder is expected
        // to produce.
        palette_build_256(base, expected);
        EXPECT_EQ(state.state->image->palette_size, 256);
        EXPECT_TRUE(std::equal(expected, expected + 256, state.state->image->palette));
    }
    // Built from the default base, the rule gives the default palette.
    Image standard{};
    standard.bits_per_pixel = 8;
    palette_set_default(&standard);
    uint32_t built[256];
    palette_build_256(standard.palette, built);
    EXPECT_TRUE(std::equal(built, built + 256, standard.palette));
}

// The HEIGHT rows of ROW_BYTES at file offset START of BYTES, each with the bits beyond its first
// USED_BITS cleared: the bits that hold pixels.
std::string rows_at(const std::string& bytes, int64_t start, int64_t row_bytes, int32_t height, int64_t used_bits)
{
    // A range outside the file gives an empty string, so a bad offset shows up as a mismatch.
    if (start < 0 || start + row_bytes * height > static_cast<int64_t>(bytes.size())) return "";
    std::string rows = bytes.substr(static_cast<size_t>(start), static_cast<size_t>(row_bytes * height));
    for (int32_t y = 0; y < height; ++y)
        fmt_row_clear_tail(reinterpret_cast<uint8_t*>(rows.data()) + y * row_bytes, static_cast<size_t>(row_bytes), used_bits);
    return rows;
}

// With NewFormat off, old-format sprites go out as they came: the old mode number (the one
// configured for their depth and pixel shape), no alpha bit, and the mask of every pixel as it was.
TEST_F(SpriteTest, OldFormatSpritesKeepTheirModeNumbersAndMasks)
{
    QX_REQUIRE_FILE(riscos_dir() + "/expected/index.tsv");
    std::string dir = temp_dir();
    sprite_settings = SPRITE_DEFAULTS;
    int compared = 0, masked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(riscos_dir())) {
        const std::string fixture = entry.path().filename().string();
        if (!fixture.ends_with(",ff9")) continue;
        const std::string original_bytes = read_file(entry.path().string());
        Stream stream(entry.path().string());
        const int64_t length = stream.length();
        for (int64_t position : sprite_positions(stream)) {
            SCOPED_TRACE(fixture + " at " + std::to_string(position));
            SpriteHeader header;
            SpriteLayout layout;
            ASSERT_EQ(tk_stream_seek(stream.get(), position), nullptr);
            ASSERT_EQ(sprite_header_read(stream.get(), &header), nullptr);
            // Unknown modes, new-format sprites, alpha masks and left-hand wastage are all
            // skipped. Only plain old-format sprites are expected to keep their bytes.
            if (sprite_layout(header, &layout) || layout.new_format || layout.alpha_mask || layout.first_bit) continue;
            // Depths 1, 2, 4 and 8 select entries 0 to 3 of the configured mode tables.
            const int index = layout.bits_per_pixel == 1 ? 0 : layout.bits_per_pixel == 2 ? 1 : layout.bits_per_pixel == 4 ? 2 : 3;
            // A sprite counts as rectangular when its pixels are taller than wide, that is, when
            // y_res < x_res.
            const bool rectangular = layout.y_res < layout.x_res;
            const int32_t configured = rectangular ? sprite_settings.rect_modes[index] : sprite_settings.square_modes[index];
            // Only sprites already in the configured mode for their depth and shape are expected
            // to keep their mode number.
            if (static_cast<uint32_t>(configured) != header.mode) continue;
            StateOwner original, back;
            InfoText info;
            ASSERT_EQ(sprite_decode(stream.get(), position, length, original.out(), &info), nullptr);
            const std::string path = dir + "/kept,ff9";
            ASSERT_EQ(write_and_read(path, original.state, header.name, back.out(), &info), nullptr);
            EXPECT_EQ(written_mode(path), header.mode);
            EXPECT_EQ(std::string(info.text).find("Alpha"), std::string::npos) << info.text;
            ++compared;
            if (!layout.mask_bits) continue;
            const std::string written = read_file(path);
            SpriteHeader out;
            {
                Stream again(path);
                ASSERT_EQ(tk_stream_seek(again.get(), 12), nullptr);
                ASSERT_EQ(sprite_header_read(again.get(), &out), nullptr);
            }
            // Every pixel's mask value as it was; the padding after the last pixel of a row is 0.
            const int64_t used = int64_t{layout.width} * layout.bits_per_pixel;
            // Mask offsets count from the start of their sprite: 12 in the written file and
            // POSITION in the original.
            EXPECT_EQ(rows_at(written, 12 + int64_t{out.mask_offset}, layout.mask_row_bytes, layout.height, used),
                      rows_at(original_bytes, position + header.mask_offset, layout.mask_row_bytes, layout.height, used));
            ++masked;
        }
    }
    EXPECT_GT(compared, 40);
    EXPECT_GT(masked, 20);
}

// An eight-bit picture's own mask is not an alpha mask: with NewFormat off it is written as an
// old-format mask beside the old mode number, whatever the mask looked like in memory.
TEST_F(SpriteTest, OrdinaryMasksOfEightBitPicturesAreNotWrittenAsAlpha)
{
    std::string dir = temp_dir();
    // Two rows of four 8-bit mask bytes. These are what the 1-bit rows 0x0D and 0x04 become when
    // the lowest bit is the first pixel: 1, 0, 1, 1 gives FF 00 FF FF, and 0, 0, 1, 0 gives 00 00
    // FF 00.
    const std::string solid_clear("\xFF\x00\xFF\xFF\x00\x00\xFF\x00", 8);
    // A new-format 8 bpp sprite at 90 x 90 dpi with a 1-bit mask (bits 1011 and 0100).
    std::string new_format = handmade_sprite(0x201680B5, 1, 2, 0, 31, "", "abcdefgh", std::string("\x0D\0\0\0\x04\0\0\0", 8));
    struct Case {
        const char* what;
        std::string file;
        int deep;
    } cases[] = {
        {"mode 28 with a mask of its own depth", handmade_sprite(28, 1, 2, 0, 31, "", "abcdefgh", solid_clear), 0},
        {"new format with a 1-bit mask", new_format, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sprite_settings = SPRITE_DEFAULTS;
        const std::string in_path = dir + "/in,ff9";
        ASSERT_TRUE(write_file(in_path, c.file));
        StateOwner original, back;
        InfoText info;
        {
            Stream in(in_path);
            ASSERT_EQ(sprite_decode(in.get(), 12, in.length(), original.out(), &info), nullptr);
        }
        const std::string path = dir + "/out,ff9";
        ASSERT_EQ(write_and_read(path, original.state, "m8", back.out(), &info), nullptr);
        // Both inputs are expected to come out as old mode 28.
        EXPECT_EQ(written_mode(path), 28u);
        EXPECT_STREQ(info.text, "Acorn sprite file - \"m8\"\n4 x 2 pixels, 8 bpp\nMode 28. Palette entries 256\nMask Yes. Palette Yes.");
        const std::string written = read_file(path);
        // The mask is the last part of the file: 8 bytes, one per pixel.
        EXPECT_EQ(written.substr(written.size() - 8), solid_clear);
    }
    // A deep picture with a 1-bit mask, reduced to 8 bpp: again mode 28 and an 8-bit mask.
    sprite_settings = SPRITE_DEFAULTS;
    StateOwner deep, back;
    // A 32-bit image with a 1-bit mask. Since deep sprites are off by default, it is written at 8
    // bits.
    ASSERT_EQ(state_create_masked(4, 2, 32, 1, deep.out()), nullptr);
    deep.state->image->x_res = deep.state->image->y_res = 90;
    uint8_t* row = nullptr;
    ASSERT_EQ(image_row_write(deep.state->mask, 0, &row), nullptr);
    // These are the same mask bits as in the new-format case, so the same solid_clear bytes are
    // expected.
    row[0] = 0x0D;
    ASSERT_EQ(image_row_write(deep.state->mask, 1, &row), nullptr);
    row[0] = 0x04;
    InfoText info;
    const std::string path = dir + "/deep,ff9";
    ASSERT_EQ(write_and_read(path, deep.state, "deep", back.out(), &info), nullptr);
    EXPECT_EQ(written_mode(path), 28u);
    EXPECT_EQ(read_file(path).substr(read_file(path).size() - 8), solid_clear);
    // A real alpha mask stays one.
    StateOwner alpha, alpha_back;
    ASSERT_EQ(state_create_masked(4, 2, 8, 8, alpha.out()), nullptr);
    alpha.state->image->x_res = alpha.state->image->y_res = 90;
    palette_set_default(alpha.state->image);
    ASSERT_EQ(image_row_write(alpha.state->mask, 0, &row), nullptr);
    // Pixel 1 gets the mask value 128, partly clear. With the others at 0, this mask is more than
    // clear-or-solid, so it is expected to stay an 8-bit alpha mask.
    row[1] = 0x80;
    ASSERT_EQ(write_and_read(path, alpha.state, "alpha", alpha_back.out(), &info), nullptr);
    EXPECT_EQ(written_mode(path), 0xA01680B5u);
    ASSERT_NE(alpha_back.state->mask, nullptr);
    EXPECT_EQ(alpha_back.state->mask->bits_per_pixel, 8);
}

TEST_F(SpriteTest, TheDrawFormWrapsTheSpriteInADrawObject)
{
    std::string path = temp_dir() + "/wrapped,aff";
    StateOwner state;
    ASSERT_EQ(state_create(10, 4, 8, state.out()), nullptr);
    Image* image = state.state->image;
    image->x_res = 90, image->y_res = 45;
    palette_set_default(image);
    for (int y = 0; y < 4; ++y) {
        uint8_t* row = nullptr;
        ASSERT_EQ(image_row_write(image, y, &row), nullptr);
        for (int x = 0; x < 10; ++x) row[x] = static_cast<uint8_t>(x * 25 + y);
    }
    {
        Stream out(path, "w");
        // The true argument asks sprite_write for the Draw-wrapped form that this test checks.
        ASSERT_EQ(out.close(sprite_write(out.get(), image, nullptr, "Wrapped", true)), nullptr);
    }
    std::string bytes = read_file(path);
    auto word = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                     static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint8_t>(bytes[at + 3]) << 24);
    };
    // The sprite is its 44-byte header, 256 palette entries of 8 bytes, and four rows of three
    // words: 10 pixels at 8 bits round up to 12 bytes per row.
    uint32_t sprite_size = 44 + 256 * 8 + 12 * 4;
    // The sprite is preceded by 64 bytes of Draw file and object headers.
    ASSERT_EQ(bytes.size(), 64 + sprite_size);
    EXPECT_EQ(bytes.substr(0, 4), "Draw");
    EXPECT_EQ(word(4), 201u);
    EXPECT_EQ(word(8), 0u);
    // The creator name is padded with spaces to twelve characters.
    EXPECT_EQ(bytes.substr(12, 12), "Quorix      ");
    // The box: 10 pixels at 90 dpi and 4 at 45 dpi, in units of 1/46080 inch.
    EXPECT_EQ(word(24), 0u);
    // 10 pixels at 90 dpi is 1/9 inch, or 5120 units. 4 pixels at 45 dpi is 4/45 inch, or 4096
    // units.
    EXPECT_EQ(word(32), 5120u);
    EXPECT_EQ(word(36), 4096u);
    EXPECT_EQ(word(40), 5u);
    // The object's size is the sprite plus its 24-byte object header.
    EXPECT_EQ(word(44), sprite_size + 24);
    EXPECT_EQ(word(56), 5120u);
    EXPECT_EQ(word(64), sprite_size);
    Stream in(path);
    StateOwner back;
    InfoText info;
    // The sprite is decoded where it starts in the Draw file, at byte 64.
    ASSERT_EQ(sprite_decode(in.get(), 64, in.length(), back.out(), &info), nullptr);
    EXPECT_EQ(indexes_of(back.state->image), indexes_of(image));
}

TEST_F(SpriteTest, DeepImagesAreReducedToTheNearestStandardColours)
{
    sprite_settings = SPRITE_DEFAULTS;
    StateOwner state;
    ASSERT_EQ(state_create(4, 1, 24, state.out()), nullptr);
    Image* image = state.state->image;
    image->x_res = image->y_res = 90;
    // Colours of the standard palette itself come out exactly.
    Image standard{};
    standard.bits_per_pixel = 8;
    palette_set_default(&standard);
    uint8_t colours[4][3];
    // Four entries spread across the default palette, including both ends.
    const int entries[4] = {0, 255, 37, 200};
    for (int i = 0; i < 4; ++i) {
        uint32_t word = standard.palette[entries[i]];
        colours[i][0] = static_cast<uint8_t>(palette_red(word));
        colours[i][1] = static_cast<uint8_t>(palette_green(word));
        colours[i][2] = static_cast<uint8_t>(palette_blue(word));
    }
    uint8_t* row = nullptr;
    ASSERT_EQ(image_row_write(image, 0, &row), nullptr);
    // Each pixel's three bytes are copied in red, green, blue order.
    std::memcpy(row, colours, sizeof colours);
    StateOwner back;
    InfoText info;
    ASSERT_EQ(write_and_read(temp_dir() + "/reduced,ff9", state.state, "reduced", back.out(), &info), nullptr);
    EXPECT_EQ(back.state->image->bits_per_pixel, 8);
    Picture picture = picture_of(back.state);
    for (int x = 0; x < 4; ++x) {
        // Each pixel must come back as exactly its palette colour, fully opaque.
        EXPECT_EQ(picture.pixels[static_cast<size_t>(x)], (Rgba{colours[x][0], colours[x][1], colours[x][2], 255})) << x;
    }
}

class SpriteFileTest : public DispatchTest {};

// Damaged sprite files: each gives an error and leaves no document, never a crash or a hang.
TEST_F(SpriteFileTest, DamagedFilesGiveErrors)
{
    // A valid file in mode 28: one word by two rows, with 8 image bytes and 8 mask bytes, 72 bytes
    // in all.
    const std::string good = handmade_sprite(28, 1, 2, 0, 31, "", "abcdefgh", "ABCDEFGH");
    // Overwrites the little-endian word at OFFSET in a copy of the good file.
    auto patched = [&](size_t offset, uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    // The size word at 12 is below 65536, so clearing its two low bytes makes it 0.
    std::string two = good;  // the area says two sprites, and the first one's size is 0
    two[0] = 2;
    two[12] = two[13] = 0;
    struct Case {
        const char* what;
        std::string bytes;
        int error;  // 0: any error
    } cases[] = {
        {"empty", "", TK_ERR_READ},
        {"short area header", good.substr(0, 7), TK_ERR_READ},
        {"area header only", good.substr(0, 12), TK_ERR_READ},
        {"short sprite header", good.substr(0, 40), TK_ERR_READ},
        {"cut in the image", good.substr(0, good.size() - 12), FMT_ERR_CORRUPT},
        {"cut in the mask", good.substr(0, good.size() - 3), FMT_ERR_CORRUPT},
        {"no sprites", patched(0, 0), FMT_ERR_NO_IMAGES},
        {"first sprite before the header", patched(4, 0), FMT_ERR_CORRUPT},
        {"first sprite past the end", patched(4, 0x7FFFFFF0), TK_ERR_READ},
        {"a sprite of size 0 before another", two, FMT_ERR_CORRUPT},
        {"countless sprites", patched(0, 0x7FFFFFFF), 0},
        {"width huge", patched(12 + 16, 0x7FFFFFFF), FMT_ERR_CORRUPT},
        {"width and height huge", patched(12 + 20, 0xFFFFFF00), FMT_ERR_CORRUPT},
        {"first bit past the word", patched(12 + 24, 40), FMT_ERR_CORRUPT},
        {"image inside the header", patched(12 + 32, 8), FMT_ERR_CORRUPT},
        {"image past the end", patched(12 + 32, 0xFFFFFF00), FMT_ERR_CORRUPT},
        {"mask past the end", patched(12 + 36, 0x7FFFFFFF), FMT_ERR_CORRUPT},
        {"mode 255", patched(12 + 40, 255), FMT_ERR_UNKNOWN_MODE},
        {"mode 67", patched(12 + 40, 67), FMT_ERR_UNKNOWN_MODE},
        {"mode 192", patched(12 + 40, 192), FMT_ERR_UNKNOWN_MODE},
        {"new format type 15", patched(12 + 40, 0x781680B5), FMT_ERR_UNKNOWN_MODE},
        {"new format type 9", patched(12 + 40, 0x481680B5), FMT_ERR_UNKNOWN_MODE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/damaged,ff9";
        ASSERT_TRUE(write_file(path, c.bytes));
        tk_err err = nullptr;
        // Each damaged file must give no document and an error.
        EXPECT_EQ(load(path, &err), nullptr);
        EXPECT_NE(err, nullptr);
        if (c.error) {
            EXPECT_EQ(error_number(err), c.error) << error_text(err);
        }
        // A failed load must leave no document open.
        EXPECT_EQ(doc_count(), 0);
    }
    // Larger numbers are the modes 0-127 modulo 128 when those are known: 156 is mode 28, 300 is
    // mode 44 (1 bpp at 90 x 45 dpi).
    struct Larger {
        uint32_t mode;
        int bits, y_res;
    } larger[] = {{156, 8, 90}, {300, 1, 45}, {256 + 28, 8, 90}};
    for (const Larger& c : larger) {
        SCOPED_TRACE(c.mode);
        std::string path = dir + "/mode" + std::to_string(c.mode) + ",ff9";
        ASSERT_TRUE(write_file(path, handmade_sprite(c.mode, 1, 2, 0, 31, "", "abcdefgh", "")));
        Document* doc = load(path);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->frames[0].bits_per_pixel, c.bits);
        EXPECT_EQ(doc->frames[0].y_res, c.y_res);
    }
    tk_err err = nullptr;
    // 356 modulo 128 is 100, which is not a known mode, so this still fails.
    std::string path = dir + "/mode356,ff9";  // 100: unknown
    ASSERT_TRUE(write_file(path, handmade_sprite(356, 1, 2, 0, 31, "", "abcdefgh", "")));
    EXPECT_EQ(load(path, &err), nullptr);
    EXPECT_EQ(error_number(err), FMT_ERR_UNKNOWN_MODE);
}

// A sprite that cannot be decoded is named in the error, and its information is shown all the
// same; the others of its file can still be seen.
TEST_F(SpriteFileTest, SpritesThatCannotBeDecodedAreNamedAndDescribed)
{
    const std::string good = handmade_sprite(28, 1, 2, 0, 31, "", "abcdefgh", "");
    // Two sprites: BAD_FIRST chooses which of them is in mode 67, which nobody knows.
    auto two_sprites = [&good](bool bad_first) {
        // Both sprites are copies of the one in GOOD, taken without its area header.
        std::string first = good.substr(12), second = good.substr(12);
        std::string& bad = bad_first ? first : second;
        // The mode word sits 40 bytes into a sprite; 67 is its new low byte. Changing byte 4, the
        // name's first letter, renames that sprite "xand".
        bad[40] = 67;
        bad[4] = 'x';
        std::string area = good.substr(0, 12);
        area[0] = 2;
        // The free offset is 4 beyond the file length, like the other offsets in the area header.
        const uint32_t free_offset = static_cast<uint32_t>(16 + first.size() + second.size());
        for (int i = 0; i < 4; ++i) area[8 + i] = static_cast<char>(free_offset >> (8 * i));
        return area + first + second;
    };
    for (bool bad_first : {false, true}) {
        SCOPED_TRACE(bad_first ? "first" : "second");
        const std::string path = dir + "/two,ff9";
        ASSERT_TRUE(write_file(path, two_sprites(bad_first)));
        Document* doc = load(path);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->frame_count, 2);
        const int32_t bad = bad_first ? 0 : 1;
        // The other sprite still loads, even though this one cannot.
        EXPECT_EQ(frame_load(doc, nullptr, 1 - bad), nullptr);
        tk_err err = frame_load(doc, nullptr, bad);
        EXPECT_EQ(error_number(err), FMT_ERR_UNKNOWN_MODE);
        EXPECT_EQ(error_text(err), "Image " + std::to_string(bad) + " (\"xand\") of this file cannot be shown: Unknown sprite mode.");
        std::vector<std::string> lines;
        // Lines are read until frame_info_line returns null.
        for (int32_t i = 0; const char* line = frame_info_line(&doc->frames[bad], i); ++i) lines.push_back(line);
        EXPECT_EQ(lines, (std::vector<std::string>{"Acorn sprite file - \"xand\"", "Mode 67. Palette entries 0",
                                                   "Mask No. Palette No.", "Unknown sprite mode."}));
        Document* gone = doc;
        // doc_destroy takes the address of the pointer, so a copy is passed to it.
        doc_destroy(&gone);
    }
    // Alone in its file, the sprite's error ends the load, named the same way.
    std::string alone = good;
    // The single sprite's mode now has 67 as its low byte, and the load is expected to fail naming
    // "hand".
    alone[12 + 40] = 67;
    const std::string path = dir + "/alone,ff9";
    ASSERT_TRUE(write_file(path, alone));
    tk_err err = nullptr;
    EXPECT_EQ(load(path, &err), nullptr);
    EXPECT_EQ(error_text(err), "Image 0 (\"hand\") of this file cannot be shown: Unknown sprite mode.");
}

}  // namespace
