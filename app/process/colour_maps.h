// Lookups from colours to palette indexes: the 4096-cell inverse colour map, kept for the last
// palette it was built for; the grey-level map; and the map from one palette to another.
#pragma once
#include <cstdint>

// Cells of the inverse colour map, 16 levels per channel.
constexpr int32_t INVERSE_MAP_CELLS = 4096;

// The cell of a colour of 8-bit channels: (red >> 4) << 8 | (green >> 4) << 4 | blue >> 4.
inline uint32_t inverse_map_cell(uint32_t red, uint32_t green, uint32_t blue)
{
    return (red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4);
}

// The inverse colour map of the COUNT entries of PALETTE: for every cell, the entry nearest to
// the cell's centre colour (16 i + 8 per channel). Built only when the palette differs from the one
// the kept map was made for; the result is valid until the next call.
const uint8_t* inverse_colour_map(const uint32_t* palette, int32_t count);

// Fills MAP[level] with the index of the grey entry of PALETTE (COUNT entries) whose level is
// nearest to each level 0..255 (the lower on ties; of entries of the same level, the first).
// Returns the number of distinct grey levels the palette has; with none, MAP is all 0.
int32_t grey_level_map(const uint32_t* palette, int32_t count, uint8_t map[256]);

// Fills MAP[i] for every entry i of the 256-entry SOURCE table with the destination entry it
// becomes: when every one of the SOURCE_COUNT valid source entries is grey and the destination has
// at least two grey levels, by grey level through grey_level_map; otherwise (and for entries past
// the count) the nearest colour among the DESTINATION_COUNT destination entries.
void map_palette(const uint32_t source[256], int32_t source_count, const uint32_t* destination,
                 int32_t destination_count, uint8_t map[256]);
