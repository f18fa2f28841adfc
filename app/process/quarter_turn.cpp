// Quarter turns, copied block against block: the destination is made a group of rows at a time,
// and for each group every source row is fetched once and gives the group one pixel each, so every
// band is paged in a bounded number of times and the copy stays within the cache.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/image/memory.h"
#include "app/process/geometry.h"

namespace {

// Destination rows made at a time, and the most bytes they may hold.
constexpr int32_t group_rows = 128;
constexpr int64_t group_bytes = 4 << 20;

// Destination rows held for writing: their bands are pinned so that fetching source rows never
// swaps them out.
class HeldRows {
public:
    ~HeldRows() { release(); }
    tk_err hold(Image* image, int32_t first, int32_t count)
    {
        release();
        try {
            rows_.resize(static_cast<size_t>(count));
            pinned_.reserve(static_cast<size_t>(count));
        } catch (const std::bad_alloc&) {
            return tk_make_error(2);
        }
        for (int32_t r = 0; r < count; ++r) {
            TK_TRY(image_row_write(image, first + r, &rows_[static_cast<size_t>(r)]));
            MemBlock* block = image_band_of_row(image, first + r)->block;
            mem_pin(block);
            pinned_.push_back(block);
        }
        return nullptr;
    }
    void release()
    {
        for (MemBlock* block : pinned_) mem_unpin(block);
        pinned_.clear();
    }
    uint8_t* const* rows() const { return rows_.data(); }

private:
    std::vector<uint8_t*> rows_;
    std::vector<MemBlock*> pinned_;
};

// Moves COUNT pixels of one source row into column X of COUNT destination rows: destination row r
// gets source pixel FIRST + r * STEP (STEP is 1 or -1).
template <size_t Bytes>
void scatter(const uint8_t* source, int32_t first, int32_t step, uint8_t* const* rows, int32_t count, int32_t x)
{
    const uint8_t* from = source + static_cast<ptrdiff_t>(first) * static_cast<ptrdiff_t>(Bytes);
    const ptrdiff_t advance = static_cast<ptrdiff_t>(step) * static_cast<ptrdiff_t>(Bytes);
    const size_t at = static_cast<size_t>(x) * Bytes;
    for (int32_t r = 0; r < count; ++r, from += advance) std::memcpy(rows[r] + at, from, Bytes);
}

void scatter_packed(const uint8_t* source, int depth, int32_t first, int32_t step, uint8_t* const* rows, int32_t count,
                    int32_t x)
{
    for (int32_t r = 0; r < count; ++r) fmt_pixel_put(rows[r], depth, x, fmt_pixel_get(source, depth, first + r * step));
}

// Turns SOURCE into DESTINATION (width and height exchanged). LEFT: destination row y holds source
// column width - 1 - y, column x source row x. Otherwise row y holds source column y, column x
// source row height - 1 - x.
tk_err turn_image(Image* source, Image* destination, bool left, int64_t* done, int64_t total)
{
    const int32_t depth = source->bits_per_pixel;
    const int64_t stride = int64_t{destination->row_words} * 4;
    const auto rows_per_group = static_cast<int32_t>(std::clamp<int64_t>(group_bytes / stride, 1, group_rows));
    HeldRows held;
    for (int32_t top = 0; top < destination->height; top += rows_per_group) {
        const int32_t count = std::min(rows_per_group, destination->height - top);
        TK_TRY(held.hold(destination, top, count));
        // The source columns of destination rows top .. top + count - 1, in destination order.
        const int32_t first = left ? source->width - 1 - top : top;
        const int32_t step = left ? -1 : 1;
        for (int32_t y = 0; y < source->height; ++y) {
            const uint8_t* row = nullptr;
            TK_TRY(image_row_read(source, y, &row));
            const int32_t x = left ? y : source->height - 1 - y;
            switch (depth) {
            case 8: scatter<1>(row, first, step, held.rows(), count, x); break;
            case 16: scatter<2>(row, first, step, held.rows(), count, x); break;
            case 24: scatter<3>(row, first, step, held.rows(), count, x); break;
            case 32: scatter<4>(row, first, step, held.rows(), count, x); break;
            default: scatter_packed(row, depth, first, step, held.rows(), count, x); break;
            }
        }
        held.release();
        *done += count;
        lp_progress(*done, total);
    }
    return nullptr;
}

tk_err turn(FrameState** state, bool left)
{
    FrameState* source = *state;
    const Image* picture = source->image;
    FrameState* turned = nullptr;
    TK_TRY(state_create_masked(picture->height, picture->width, picture->bits_per_pixel,
                               source->mask ? source->mask->bits_per_pixel : 0, &turned));
    image_copy_description(picture, turned->image);
    std::swap(turned->image->x_res, turned->image->y_res);
    if (source->mask) image_copy_description(source->mask, turned->mask);
    int64_t done = 0;
    const int64_t total = int64_t{turned->image->height} * (source->mask ? 2 : 1);
    tk_err err = turn_image(source->image, turned->image, left, &done, total);
    if (!err && source->mask) err = turn_image(source->mask, turned->mask, left, &done, total);
    if (err) {
        state_destroy(&turned);
        return err;
    }
    state_destroy(state);
    *state = turned;
    return nullptr;
}

}  // namespace

tk_err rotate_left(FrameState** state) { return turn(state, true); }

tk_err rotate_right(FrameState** state) { return turn(state, false); }
