// Sprite files: real RISC OS files against reference decodes, the writer's choices, round trips,
// and damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "app/formats/codec.h"
#include "app/formats/sprite.h"
#include "app/formats/sprite_modes.h"
#include "app/image/palette.h"
#include "tests/app/formats/format_fixture.h"

using namespace qx_test;

namespace {

std::string riscos_dir() { return shared_fixtures() + "/riscos"; }

// One row of the fixtures' index of reference decodes.
struct Expected {
    std::string fixture, name, png, note;
    int index, width, height, bpp, palette_entries;
    bool mask;
};

std::vector<Expected> read_index(const std::string& path)
{
    std::vector<Expected> rows;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        std::string cell;
        while (std::getline(split, cell, '\t')) cells.push_back(cell);
        if (cells.size() < 10) continue;
        Expected row;
        row.fixture = cells[0];
        row.index = std::stoi(cells[1]);
        row.name = cells[2];
        row.width = cells[3].empty() ? 0 : std::stoi(cells[3]);
        row.height = cells[4].empty() ? 0 : std::stoi(cells[4]);
        row.bpp = cells[6].empty() ? 0 : std::stoi(cells[6]);
        row.mask = cells[7] == "yes";
        row.palette_entries = cells[8].empty() ? 0 : std::stoi(cells[8]);
        row.png = cells[9];
        row.note = cells.size() > 11 ? cells[11] : "";
        rows.push_back(row);
    }
    return rows;
}

// File positions of the sprites of a sprite file, following the area header and the sizes.
std::vector<int64_t> sprite_positions(Stream& stream)
{
    uint32_t count = 0, first = 0, free_offset = 0;
    EXPECT_EQ(tk_stream_read_word(stream.get(), &count), nullptr);
    EXPECT_EQ(tk_stream_read_word(stream.get(), &first), nullptr);
    EXPECT_EQ(tk_stream_read_word(stream.get(), &free_offset), nullptr);
    std::vector<int64_t> positions;
    int64_t position = int64_t{first} - 4;
    for (uint32_t i = 0; i < count; ++i) {
        positions.push_back(position);
        SpriteHeader header;
        EXPECT_EQ(tk_stream_seek(stream.get(), position), nullptr);
        EXPECT_EQ(sprite_header_read(stream.get(), &header), nullptr);
        position += header.next;
    }
    return positions;
}

// The greys that the reference decoder gives palette-less 2-bit sprites, as indexes.
int reference_grey_index(const Rgba& colour)
{
    switch (colour.r) {
    case 0xFF: return 0;
    case 0xBB: return 1;
    case 0x77: return 2;
    default: return 3;
    }
}

class SpriteTest : public FormatTest {};

TEST_F(SpriteTest, RealFilesDecodeAsTheReferencesDo)
{
    QX_REQUIRE_FILE(riscos_dir() + "/expected/index.tsv");
    std::map<std::string, std::vector<Expected>> by_file;
    for (const Expected& row : read_index(riscos_dir() + "/expected/index.tsv"))
        if (row.fixture.ends_with(",ff9")) by_file[row.fixture].push_back(row);
    ASSERT_GT(by_file.size(), 30u);
    int compared = 0, unknown = 0;
    for (const auto& [fixture, rows] : by_file) {
        Stream stream(riscos_dir() + "/" + fixture);
        ASSERT_EQ(stream.open_error(), nullptr) << fixture;
        int64_t length = stream.length();
        std::vector<int64_t> positions = sprite_positions(stream);
        ASSERT_EQ(positions.size(), rows.size()) << fixture;
        for (const Expected& row : rows) {
            SCOPED_TRACE(fixture + " sprite " + std::to_string(row.index) + " " + row.name);
            StateOwner owner;
            InfoText info;
            tk_err err = sprite_decode(stream.get(), positions[static_cast<size_t>(row.index)], length, owner.out(), &info);
            FrameState* state = owner.state;
            if (row.png.empty()) {
                EXPECT_EQ(error_number(err), FMT_ERR_UNKNOWN_MODE);
                EXPECT_EQ(error_text(err), "Unknown sprite mode.");
                ++unknown;
                continue;
            }
            ASSERT_EQ(err, nullptr) << error_text(err);
            Picture expected;
            ASSERT_TRUE(png_read(riscos_dir() + "/expected/" + row.png, &expected));
            Image* image = state->image;
            EXPECT_EQ(image->width, row.width);
            EXPECT_EQ(image->height, row.height);
            EXPECT_EQ(image->bits_per_pixel, row.bpp);
            EXPECT_EQ(state->mask != nullptr, row.mask);
            bool default_greys = image->bits_per_pixel == 2 && row.palette_entries == 0;
            std::vector<int> indexes = default_greys ? indexes_of(image) : std::vector<int>{};
            // 5-bit components: the references differ by one in rounding. 8-bit sprites with 16 or 64
            // palette entries build their 256 colours with each component's low four bits copied
            // from its high four, which the references leave clear.
            bool five_bit = image->bits_per_pixel == 16;
            bool nibbles = image->bits_per_pixel == 8 && (row.palette_entries == 16 || row.palette_entries == 64);
            auto close = [&](int got, int want) {
                if (five_bit) return got - want <= 1 && want - got <= 1;
                if (nibbles) return got == ((want & 0xF0) | want >> 4);
                return got == want;
            };
            Picture ours = picture_of(state);
            ASSERT_EQ(ours.width, expected.width);
            ASSERT_EQ(ours.height, expected.height);
            int mismatches = 0;
            for (int y = 0; y < ours.height; ++y) {
                for (int x = 0; x < ours.width; ++x) {
                    const Rgba& want = expected.at(x, y);
                    const Rgba& got = ours.at(x, y);
                    bool alpha_ok = state->mask && state->mask->bits_per_pixel == 8 ? got.a == want.a
                                                                                     : (got.a == 0) == (want.a == 0);
                    bool colour_ok = want.a == 0 ||
                                     (default_greys ? indexes[static_cast<size_t>(y) * ours.width + x] == reference_grey_index(want)
                                                    : close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b));
                    if ((!alpha_ok || !colour_ok) && mismatches++ < 3)
                        ADD_FAILURE() << "at " << x << "," << y << " got " << int(got.r) << " " << int(got.g) << " "
                                      << int(got.b) << " " << int(got.a) << " want " << int(want.r) << " " << int(want.g)
                                      << " " << int(want.b) << " " << int(want.a);
                }
            }
            EXPECT_EQ(mismatches, 0);
            EXPECT_NE(std::string(info.text).find("Acorn sprite file - \"" + row.name + "\""), std::string::npos) << info.text;
            ++compared;
        }
    }
    EXPECT_GT(compared, 400);
    EXPECT_EQ(unknown, 15);
}
}  // namespace
