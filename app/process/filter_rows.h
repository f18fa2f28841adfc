// Rows as the spatial filters see them: any picture read as interleaved 8-bit red, green and blue
// (three bytes a pixel), and written back in its own depth, palette pictures through their palette.
#pragma once
#include <cstdint>
#include <vector>

#include "app/image/image.h"
#include "toolkit/base/error.h"

// What a picture needs for reading and writing its rows; made once per operation.
struct FilterRows {
    int32_t depth = 0;
    int32_t width = 0;
    uint8_t palette_rgb[256][3] = {};   // the palette's channels (pictures of 8 bits or fewer)
    bool grey = false;                   // write through the grey-level map
    uint8_t grey_map[256] = {};
    std::vector<uint8_t> inverse;        // otherwise the inverse colour map (4096 cells)
};

// Prepares ROWS for IMAGE.
tk_err filter_rows_prepare(const Image* image, FilterRows* rows);
// Channel bytes of columns FIRST .. LAST - 1 of ROW (a row of the picture) into OUT: columns
// below LOWEST repeat column LOWEST, columns at or past the width repeat the last column.
void filter_rows_unpack(const FilterRows* rows, const uint8_t* row, int32_t first, int32_t last, int32_t lowest,
                        uint8_t* out);
// Writes columns LEFT .. RIGHT - 1 of ROW from RGB (three bytes a pixel); the other columns keep
// their values. 32-bit pixels get a zero top byte; 16-bit ones the top five bits of each channel.
void filter_rows_pack(const FilterRows* rows, uint8_t* row, int32_t left, int32_t right, const uint8_t* rgb);
