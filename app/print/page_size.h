// The paper sizes of the page-size menus: the table of twelve sizes, the index of a page among
// them and its name.
#pragma once
#include <cstddef>
#include <cstdint>

// Rows of the table: A0 ... A8, Letter, Legal, Tabloid.
constexpr int32_t PAGE_SIZE_ROWS = 12;

struct PageSize {
    const char* name;  // "A4"
    int32_t width;     // portrait, millipoints
    int32_t height;
};

// Row ROW (0-based) of the table.
const PageSize& page_size_row(int32_t row);
// The page size index of WIDTH x HEIGHT (millipoints): row + 1 when it is that row upright,
// -(row + 1) when it is that row on its side, 0 when it is none. Sizes within TOLERANCE
// millipoints of a row count as that row.
int32_t page_size_index(int32_t width, int32_t height, int32_t tolerance = 0);
// The name of index N into OUT: "A4 Portrait", "A4 Landscape", "Letter Port", "Letter Land"; for
// index 0 the size in millimetres, "210 x 297 mm".
void page_size_name(int32_t index, int32_t width, int32_t height, char* out, size_t size);
