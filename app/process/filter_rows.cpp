// Reading picture rows as channel bytes and writing them back, for the spatial filters.
#include "app/process/filter_rows.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/formats/codec.h"
#include "app/process/colour_maps.h"

tk_err filter_rows_prepare(const Image* image, FilterRows* rows)
{
    rows->depth = image->bits_per_pixel;
    rows->width = image->width;
    // Pictures deeper than 8 bits need only depth and width, because their channels are read
    // straight from the row.
    if (rows->depth > 8) return nullptr;
    // The palette size is held to 1 .. 2^depth: 300 on an 8-bit picture gives 256, and 0 gives 1.
    const int32_t count = std::clamp(image->palette_size, 1, 1 << rows->depth);
    bool all_grey = true;
    // All 256 entries are converted so that any index a pixel holds reads a colour, but only the
    // first COUNT entries decide whether the palette is grey.
    for (int32_t i = 0; i < 256; ++i) {
        const uint32_t word = image->palette[i];
        // The palette word keeps red in bits 8..15, green in bits 16..23 and blue in bits 24..31.
        rows->palette_rgb[i][0] = static_cast<uint8_t>(word >> 8);
        rows->palette_rgb[i][1] = static_cast<uint8_t>(word >> 16);
        rows->palette_rgb[i][2] = static_cast<uint8_t>(word >> 24);
        if (i < count && (rows->palette_rgb[i][0] != rows->palette_rgb[i][1] || rows->palette_rgb[i][0] != rows->palette_rgb[i][2]))
            all_grey = false;
    }
    // The grey route also needs grey_level_map to return at least 2; otherwise the inverse colour
    // map is built, as it is for colour palettes.
    rows->grey = all_grey && grey_level_map(image->palette, count, rows->grey_map) >= 2;
    if (rows->grey) return nullptr;
    try {
        const uint8_t* map = inverse_colour_map(image->palette, count);
        // The cells are copied into rows->inverse, so FilterRows holds its own map.
        rows->inverse.assign(map, map + INVERSE_MAP_CELLS);
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    return nullptr;
}

// Channel bytes of the real columns FROM .. TO - 1 of ROW into OUT.
static void unpack_real(const FilterRows* rows, const uint8_t* row, int32_t from, int32_t to, uint8_t* p)
{
    switch (rows->depth) {
    case 24: std::memcpy(p, row + 3 * size_t(from), 3 * size_t(to - from)); break;
    case 32:
        for (int32_t x = from; x < to; ++x, p += 3) {
            const uint8_t* q = row + 4 * size_t(x);
            p[0] = q[0], p[1] = q[1], p[2] = q[2];
        }
        break;
    case 16:
        for (int32_t x = from; x < to; ++x, p += 3) {
            uint16_t v;
            std::memcpy(&v, row + 2 * size_t(x), 2);
            // Each 5-bit field moves to the top of its byte, so field 31 reads as 248; byte 0
            // takes the low five bits.
            p[0] = static_cast<uint8_t>((v & 31) << 3);
            p[1] = static_cast<uint8_t>(((v >> 5) & 31) << 3);
            p[2] = static_cast<uint8_t>(((v >> 10) & 31) << 3);
        }
        break;
    default:
        // Other depths read the pixel's index, cut to 8 bits, and look up its palette colour.
        for (int32_t x = from; x < to; ++x, p += 3) std::memcpy(p, rows->palette_rgb[fmt_pixel_get(row, rows->depth, x) & 255], 3);
        break;
    }
}

void filter_rows_unpack(const FilterRows* rows, const uint8_t* row, int32_t first, int32_t last, int32_t lowest,
                        uint8_t* out)
{
    // The real columns asked for; the others repeat the nearest of them.
    const int32_t from = std::max(first, lowest);
    // With first -2, last 3, lowest 0 and width 10, from is 0 and to is 3, and columns -2 and -1
    // copy column 0.
    const int32_t to = std::min(last, rows->width);
    if (from >= to) {
        // Every column asked for lies outside: all take the one edge column they are beyond.
        const int32_t column = first >= rows->width ? rows->width - 1 : lowest;
        uint8_t edge[3];
        unpack_real(rows, row, column, column + 1, edge);
        for (int32_t x = first; x < last; ++x) std::memcpy(out + 3 * size_t(x - first), edge, 3);
        return;
    }
    unpack_real(rows, row, from, to, out + 3 * size_t(from - first));
    // The edge bytes are read back from OUT, so the real columns must be unpacked before the fill
    // loops run.
    const uint8_t* left_edge = out + 3 * size_t(from - first);
    for (int32_t x = first; x < from; ++x) std::memcpy(out + 3 * size_t(x - first), left_edge, 3);
    const uint8_t* right_edge = out + 3 * size_t(to - 1 - first);
    for (int32_t x = to; x < last; ++x) std::memcpy(out + 3 * size_t(x - first), right_edge, 3);
}

void filter_rows_pack(const FilterRows* rows, uint8_t* row, int32_t left, int32_t right, const uint8_t* rgb)
{
    switch (rows->depth) {
    case 24: std::memcpy(row + 3 * size_t(left), rgb, 3 * size_t(right - left)); return;
    case 32:
        for (int32_t x = left; x < right; ++x, rgb += 3) {
            uint8_t* q = row + 4 * size_t(x);
            q[0] = rgb[0], q[1] = rgb[1], q[2] = rgb[2], q[3] = 0;
        }
        return;
    case 16:
        for (int32_t x = left; x < right; ++x, rgb += 3) {
            const auto v = static_cast<uint16_t>((rgb[0] >> 3) | (rgb[1] >> 3) << 5 | (rgb[2] >> 3) << 10);
            std::memcpy(row + 2 * size_t(x), &v, 2);
        }
        return;
    default:
        for (int32_t x = left; x < right; ++x, rgb += 3) {
            // Grey palettes map the red byte alone through grey_map; colour palettes look up the
            // cell of all three bytes in the inverse map.
            const uint32_t index = rows->grey ? rows->grey_map[rgb[0]] : rows->inverse[inverse_map_cell(rgb[0], rgb[1], rgb[2])];
            fmt_pixel_put(row, rows->depth, x, index);
        }
        return;
    }
}
