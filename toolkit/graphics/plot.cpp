// Sprite plotting: only the part of the destination inside the clip box is made, row by row, with
// each destination pixel taking the nearest source pixel; then it is put on the device in one go.
#include "toolkit/graphics/plot.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/os_draw.h"
#include "toolkit/graphics/gc.h"
#include "toolkit/graphics/plot_rows.h"
#include "toolkit/graphics/screen.h"

namespace {

// Source positions of COUNT destination positions from FIRST on, for a destination of LENGTH
// showing SOURCE pixels: position d shows floor(d * SOURCE / LENGTH), counted from the far end
// when MIRRORED. The division is done by stepping an accumulator.
void map_positions(int64_t first, int32_t count, int64_t length, int32_t source, bool mirrored, int32_t* out)
{
    const int64_t start = first * source;
    int64_t position = start / length;
    int64_t remainder = start % length;
    const int64_t step = source / length;
    const int64_t step_remainder = source % length;
    for (int32_t i = 0; i < count; ++i) {
        out[i] = static_cast<int32_t>(mirrored ? source - 1 - position : position);
        position += step;
        remainder += step_remainder;
        if (remainder >= length) {
            remainder -= length;
            ++position;
        }
    }
}

// Puts the sprite on DC in the destination rectangle that runs WIDTH across from X (leftwards for
// a negative width, mirrored) and HEIGHT up from the row BELOW (downwards for a negative height,
// flipped).
void plot(os_dc dc, const tk_sprite_header* sprite, int32_t x, int32_t below, int64_t width, int64_t height,
          const uint32_t* palette, bool shaded)
{
    if (!dc || width == 0 || height == 0) return;
    tk_sprite_source source;
    if (!tk_sprite_source_read(sprite, palette, shaded, &source)) return;
    os_rect clip;
    if (!os_get_clip_box(dc, &clip)) return;
    const int64_t left = width > 0 ? x : x + width;
    const int64_t top = height > 0 ? below - height : below;
    const int64_t across = width > 0 ? width : -width;
    const int64_t down = height > 0 ? height : -height;
    const int64_t shown_left = std::max<int64_t>(left, clip.left);
    const int64_t shown_top = std::max<int64_t>(top, clip.top);
    const int64_t shown_right = std::min<int64_t>(left + across, clip.right);
    const int64_t shown_bottom = std::min<int64_t>(top + down, clip.bottom);
    if (shown_left >= shown_right || shown_top >= shown_bottom) return;
    // The part shown lies inside the clip box, so its size is that of a window at most.
    const auto columns = static_cast<int32_t>(shown_right - shown_left);
    const auto rows = static_cast<int32_t>(shown_bottom - shown_top);

    std::vector<int32_t> source_columns(static_cast<size_t>(columns));
    std::vector<int32_t> source_rows(static_cast<size_t>(rows));
    map_positions(shown_left - left, columns, across, source.width, width < 0, source_columns.data());
    map_positions(shown_top - top, rows, down, source.height, height < 0, source_rows.data());
    const int32_t span_first = std::min(source_columns.front(), source_columns.back());
    const int32_t span = std::max(source_columns.front(), source_columns.back()) - span_first + 1;
    // At the sprite's own size and the right way round, rows convert straight into the output;
    // zoomed out, only the pixels shown are converted; otherwise a row is converted once and each
    // pixel repeated as often as it shows.
    const bool direct = width == source.width;
    const bool sample = !direct && span > columns;

    std::vector<uint32_t> pixels(static_cast<size_t>(columns) * rows);
    std::vector<uint32_t> line(direct || sample ? 0 : static_cast<size_t>(span));
    std::vector<uint8_t> scratch(static_cast<size_t>(std::max(span, columns)) * 2);
    uint8_t* indexes = scratch.data();
    uint8_t* masks = scratch.data() + scratch.size() / 2;
    int32_t previous = -1;
    for (int32_t r = 0; r < rows; ++r) {
        uint32_t* out = pixels.data() + static_cast<size_t>(r) * columns;
        const int32_t source_row = source_rows[r];
        if (source_row == previous) {
            std::memcpy(out, out - columns, static_cast<size_t>(columns) * 4);
            continue;
        }
        previous = source_row;
        if (direct) {
            tk_sprite_row_convert(&source, source_row, source_columns[0], columns, out, indexes, masks);
        } else if (sample) {
            tk_sprite_row_sample(&source, source_row, source_columns.data(), columns, out, indexes, masks);
        } else {
            tk_sprite_row_convert(&source, source_row, span_first, span, line.data(), indexes, masks);
            for (int32_t c = 0; c < columns; ++c) out[c] = line[source_columns[c] - span_first];
        }
    }
    os_draw_pixels(dc, static_cast<int32_t>(shown_left), static_cast<int32_t>(shown_top), columns, rows, pixels.data(),
                   columns, source.mask != nullptr);
}

os_dc current_dc()
{
    const tk_gc* gc = tk_gc_current();
    return gc ? gc->dc : nullptr;
}

}  // namespace

bool tk_sprite_size(const tk_sprite_header* sprite, int32_t* out_width, int32_t* out_height)
{
    tk_sprite_source source;
    if (!tk_sprite_source_read(sprite, nullptr, false, &source)) return false;
    *out_width = source.width;
    *out_height = source.height;
    return true;
}

void tk_sprite_plot(const tk_sprite_area* area, tk_sprite_ref ref, int32_t x, int32_t y)
{
    const tk_sprite_header* sprite = tk_sprite_resolve(area, ref);
    int32_t width, height;
    if (!tk_sprite_size(sprite, &width, &height)) return;
    plot(current_dc(), sprite, x, y + 1, width, height, nullptr, false);
}

void tk_sprite_plot_scaled(const tk_sprite_area* area, tk_sprite_ref ref, int32_t x, int32_t y,
                           const tk_scale_factors* factors, const uint32_t* palette)
{
    const tk_sprite_header* sprite = tk_sprite_resolve(area, ref);
    int32_t width, height;
    if (!tk_sprite_size(sprite, &width, &height)) return;
    if (factors) {
        width = tk_muldiv(width, factors->x_mul, factors->x_div);
        height = tk_muldiv(height, factors->y_mul, factors->y_div);
    }
    plot(current_dc(), sprite, x, y, width, height, palette, false);
}

void tk_sprite_plot_shaded(const tk_sprite_header* sprite, os_dc dc, int32_t x, int32_t y)
{
    int32_t width, height;
    if (!tk_sprite_size(sprite, &width, &height)) return;
    plot(dc, sprite, x, y + 1, width, height, nullptr, true);
}
