// Quarter turns, copied block against block: the destination is made a group of rows at a time,
// and for each group the source rows are fetched a block at a time, once each; a tile of the group
// and the block is then copied destination row by destination row, so that both the writes (a run
// of pixels per row) and the reads (one column of the block's rows, moving along) stay within the
// cache, and every band is paged in a bounded number of times.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/image/memory.h"
#include "app/process/geometry.h"

namespace {

// Destination rows made at a time, and the most bytes they may hold; source rows read at a time.
constexpr int32_t group_rows = 256;
constexpr int64_t group_bytes = 4 << 20;
constexpr int32_t block_rows = 64;

// Rows held for reading or writing: their bands are pinned so that fetching other rows never swaps
// them out.
class HeldRows {
public:
    ~HeldRows() { release(); }
    tk_err hold(Image* image, int32_t first, int32_t count, bool writing = true)
    {
        release();
        try {
            rows_.resize(static_cast<size_t>(count));
            pinned_.reserve(static_cast<size_t>(count));
        } catch (const std::bad_alloc&) {
            return tk_make_error(2);
        }
        for (int32_t r = 0; r < count; ++r) {
            uint8_t** row = &rows_[static_cast<size_t>(r)];
            if (writing)
                TK_TRY(image_row_write(image, first + r, row));
            else
                TK_TRY(image_row_read(image, first + r, const_cast<const uint8_t**>(row)));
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

// Copies a tile: destination row r (0 .. COUNT - 1) gets, from column X on (X + b * DIRECTION for
// source row b of the block), pixel FIRST + r * STEP of each of the BLOCK source rows.
template <size_t Bytes>
void copy_tile(const uint8_t* const* sources, int32_t block, int32_t first, int32_t step, uint8_t* const* rows,
               int32_t count, int32_t x, int32_t direction)
{
    for (int32_t r = 0; r < count; ++r) {
        const size_t from = static_cast<size_t>(first + r * step) * Bytes;
        uint8_t* to = rows[r] + static_cast<ptrdiff_t>(x) * static_cast<ptrdiff_t>(Bytes);
        const ptrdiff_t advance = static_cast<ptrdiff_t>(direction) * static_cast<ptrdiff_t>(Bytes);
        for (int32_t b = 0; b < block; ++b, to += advance) std::memcpy(to, sources[b] + from, Bytes);
    }
}

void copy_tile_packed(const uint8_t* const* sources, int depth, int32_t block, int32_t first, int32_t step,
                      uint8_t* const* rows, int32_t count, int32_t x, int32_t direction)
{
    for (int32_t r = 0; r < count; ++r)
        for (int32_t b = 0; b < block; ++b)
            fmt_pixel_put(rows[r], depth, x + b * direction, fmt_pixel_get(sources[b], depth, first + r * step));
}

// Turns SOURCE into DESTINATION (width and height exchanged). LEFT: destination row y holds source
// column width - 1 - y, column x source row x. Otherwise row y holds source column y, column x
// source row height - 1 - x.
tk_err turn_image(Image* source, Image* destination, bool left, int64_t* done, int64_t total)
{
    const int32_t depth = source->bits_per_pixel;
    const int64_t stride = int64_t{destination->row_words} * 4;
    const auto rows_per_group = static_cast<int32_t>(std::clamp<int64_t>(group_bytes / stride, 1, group_rows));
    HeldRows held, sources;
    for (int32_t top = 0; top < destination->height; top += rows_per_group) {
        const int32_t count = std::min(rows_per_group, destination->height - top);
        TK_TRY(held.hold(destination, top, count));
        // The source columns of destination rows top .. top + count - 1, in destination order.
        const int32_t first = left ? source->width - 1 - top : top;
        const int32_t step = left ? -1 : 1;
        for (int32_t y = 0; y < source->height; y += block_rows) {
            const int32_t block = std::min(block_rows, source->height - y);
            TK_TRY(sources.hold(source, y, block, false));
            const uint8_t* const* rows = sources.rows();
            // Source row y + b goes to column y + b (left), or height - 1 - y - b.
            const int32_t x = left ? y : source->height - 1 - y;
            const int32_t direction = left ? 1 : -1;
            switch (depth) {
            case 8: copy_tile<1>(rows, block, first, step, held.rows(), count, x, direction); break;
            case 16: copy_tile<2>(rows, block, first, step, held.rows(), count, x, direction); break;
            case 24: copy_tile<3>(rows, block, first, step, held.rows(), count, x, direction); break;
            case 32: copy_tile<4>(rows, block, first, step, held.rows(), count, x, direction); break;
            default: copy_tile_packed(rows, depth, block, first, step, held.rows(), count, x, direction); break;
            }
            sources.release();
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
