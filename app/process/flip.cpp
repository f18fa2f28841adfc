// Flips in place: every row reversed, or the rows taken in the opposite order; the half turn as
// both.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "app/core/longproc.h"
#include "app/process/geometry.h"
#include "app/process/pixels.h"

namespace {

// Swaps whole pixels of Bytes bytes from both ends towards the middle. For width 5 and Bytes 3,
// right starts at byte 12: pixels at bytes 0 and 12 swap, then 3 and 9, then left and right both
// reach 6 and the middle pixel stays put. For width 1 the loop never runs.
template <size_t Bytes>
void reverse_pixels(uint8_t* row, int32_t width)
{
    uint8_t* left = row;
    uint8_t* right = row + static_cast<size_t>(width - 1) * Bytes;
    uint8_t held[Bytes];
    while (left < right) {
        std::memcpy(held, left, Bytes);
        std::memcpy(left, right, Bytes);
        std::memcpy(right, held, Bytes);
        left += Bytes;
        right -= Bytes;
    }
}

}  // namespace

tk_err flip_rows(Image* image)
{
    const int32_t width = image->width;
    const int32_t depth = image->bits_per_pixel;
    std::vector<uint8_t> indexes;
    try {
        // Only the packed depths need the index buffer, one entry per pixel. It is sized once
        // before the row loop and reused for every row, and a failed allocation is returned as
        // error 2 before any row changes.
        if (depth < 8) indexes.resize(static_cast<size_t>(width));
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    for (int32_t y = 0; y < image->height; ++y) {
        uint8_t* row = nullptr;
        TK_TRY(image_row_write(image, y, &row));
        switch (depth) {
        case 8: std::reverse(row, row + width); break;
        case 16: reverse_pixels<2>(row, width); break;
        case 24: reverse_pixels<3>(row, width); break;
        case 32: reverse_pixels<4>(row, width); break;
        // Every depth other than 8, 16, 24 and 32 takes this route: it unpacks the row to one
        // index per pixel, reverses them and packs them back.
        default:
            // Packed fields: position x trades places with width - 1 - x inside the width.
            pixels_read_indices(row, depth, indexes.data(), width);
            std::reverse(indexes.begin(), indexes.end());
            pixels_pack_indices(indexes.data(), depth, row, width);
            break;
        }
        // Reports progress once per row.
        lp_step();
    }
    return nullptr;
}

tk_err flip_columns(Image* image)
{
    // The stride is the whole row in words, padding included, so the swap moves each row's padding
    // with it.
    const size_t stride = static_cast<size_t>(image->row_words) * 4;
    // Only the top half is walked, and each pass swaps a row with its mirror. For height 5, rows
    // 0↔4 and 1↔3 swap and row 2 is left alone. Walking every row would swap each pair twice and
    // undo the flip.
    for (int32_t y = 0; y < image->height / 2; ++y) {
        uint8_t* top = nullptr;
        uint8_t* bottom = nullptr;
        TK_TRY(image_rows_write_write(image, y, &top, image, image->height - 1 - y, &bottom));
        std::swap_ranges(top, top + stride, bottom);
        lp_step();
    }
    return nullptr;
}

tk_err flip_state_rows(FrameState* state)
{
    TK_TRY(flip_rows(state->image));
    // The mask is optional. When there is one it gets the same flip, only after the picture's flip
    // succeeds, so it stays aligned with the picture.
    return state->mask ? flip_rows(state->mask) : nullptr;
}

tk_err flip_state_columns(FrameState* state)
{
    TK_TRY(flip_columns(state->image));
    return state->mask ? flip_columns(state->mask) : nullptr;
}

tk_err rotate_180(FrameState* state)
{
    TK_TRY(flip_state_rows(state));
    return flip_state_columns(state);
}
