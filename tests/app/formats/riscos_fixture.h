// The real RISC OS files of the shared fixtures and their reference decodes: the index of
// expected pictures, and comparing a decoded sprite with its reference.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/formats/format_fixture.h"

namespace qx_test {

inline std::string riscos_dir() { return shared_fixtures() + "/riscos"; }

// One row of the fixtures' index of reference decodes.
struct Expected {
    std::string fixture, name, png, note;
    int index, width, height, bpp, palette_entries;
    bool mask;
};

inline std::vector<Expected> read_index(const std::string& path)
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

// The greys that the reference decoder gives palette-less 2-bit sprites, as indexes.
inline int reference_grey_index(const Rgba& colour)
{
    switch (colour.r) {
    case 0xFF: return 0;
    case 0xBB: return 1;
    case 0x77: return 2;
    default: return 3;
    }
}

// Compares the decoded STATE with the reference picture of ROW (size, depth, mask and every
// pixel), adding a failure for each difference (the first few pixels named).
inline void expect_reference_pixels(FrameState* state, const Expected& row)
{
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
    // palette entries build their 256 colours with each component's low four bits copied from its
    // high four, which the references leave clear.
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
}

}  // namespace qx_test
