// The paper sizes of the page-size menus.
#include "app/print/page_size.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Portrait width x height in millipoints. A7's width and A8's height are 75 mm, as the menus have
// always had them.
const PageSize rows[PAGE_SIZE_ROWS] = {
    {"A0", 2383937, 3370393}, {"A1", 1683779, 2383937}, {"A2", 1190551, 1683779}, {"A3", 841889, 1190551},
    {"A4", 595275, 841889},   {"A5", 419527, 595275},   {"A6", 297637, 419527},   {"A7", 212598, 297637},
    {"A8", 147401, 212598},   {"Letter", 612000, 792000}, {"Legal", 612000, 1008000}, {"Tabloid", 792000, 1224000},
};

bool near(int32_t a, int32_t b, int32_t tolerance) { return std::abs(int64_t{a} - b) <= tolerance; }

}  // namespace

const PageSize& page_size_row(int32_t row) { return rows[row < 0 ? 0 : row >= PAGE_SIZE_ROWS ? PAGE_SIZE_ROWS - 1 : row]; }

int32_t page_size_index(int32_t width, int32_t height, int32_t tolerance)
{
    for (int32_t row = 0; row < PAGE_SIZE_ROWS; ++row) {
        if (near(width, rows[row].width, tolerance) && near(height, rows[row].height, tolerance)) return row + 1;
        if (near(width, rows[row].height, tolerance) && near(height, rows[row].width, tolerance)) return -(row + 1);
    }
    return 0;
}

void page_size_name(int32_t index, int32_t width, int32_t height, char* out, size_t size)
{
    const int32_t row = std::abs(index) - 1;
    if (index == 0 || row >= PAGE_SIZE_ROWS) {
        // 72000 millipoints to the inch, 25.4 mm to the inch.
        std::snprintf(out, size, "%lld x %lld mm", static_cast<long long>((int64_t{width} * 254 + 360000) / 720000),
                      static_cast<long long>((int64_t{height} * 254 + 360000) / 720000));
    } else if (row < 9) {
        std::snprintf(out, size, "A%d %s", row, index < 0 ? "Landscape" : "Portrait");
    } else {
        std::snprintf(out, size, "%s %s", rows[row].name, index < 0 ? "Land" : "Port");
    }
}
