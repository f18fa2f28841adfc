// The two resampling passes: rows (the width changes) and columns (the height changes), each
// splitting its output rows between the calling thread and one worker. Rows are fetched through
// the pass's row calls, which pin their bands while a thread uses them.
#include <algorithm>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "app/core/longproc.h"
#include "app/process/resample.h"

namespace {

// Between slices of this many rows (or more, for tall images) progress is shown; no worker runs
// then, so a multitasking poll is safe.
constexpr int32_t slice_rows_least = 32;
constexpr int32_t slices_most = 64;
// Room for the unpacked source rows of the column pass that each thread keeps.
constexpr int64_t ring_bytes_most = 16 << 20;
// Bytes the kernels may read or write beyond the end of their rows.
constexpr size_t slack = 32;

// What one thread works in. Allocated before the pass starts: nothing is allocated per row.
struct ThreadRows {
    std::vector<uint8_t> padded;    // rows pass: the source row as channels, reflected at both ends
    std::vector<uint8_t> channels;  // the output row as channels
    std::vector<int32_t> sums;      // columns pass: one accumulator per channel value
    std::vector<int64_t> wide_sums; // the same when the weights may overflow 32 bits
    std::vector<uint8_t> ring;      // columns pass: unpacked source rows
    std::vector<int32_t> ring_rows; // the source row each ring slot holds, -1 for none
};

struct Pass {
    Image* destination;
    Image* source;
    const ResampleTable* table;
    const ResampleFormat* format;
    int32_t first_row;  // of the slice running
    int32_t table_row;  // the output row of the table that destination row 0 is
    std::thread::id calling_thread;
    ThreadRows threads[2];  // the calling thread's, the worker's
};

ThreadRows& rows_of(Pass* pass) { return pass->threads[std::this_thread::get_id() == pass->calling_thread ? 0 : 1]; }

size_t channel_bytes(int32_t width, const ResampleFormat* format)
{
    return static_cast<size_t>(width) * static_cast<size_t>(format->channels);
}

// --- the rows pass ----------------------------------------------------------------------------------

tk_err row_of_rows(LpPass* lp, void* context, int32_t slice_row)
{
    Pass* pass = static_cast<Pass*>(context);
    const int32_t row = pass->first_row + slice_row;
    const ResampleTable* table = pass->table;
    const ResampleFormat* format = pass->format;
    const uint8_t* in = nullptr;
    uint8_t* out = nullptr;
    TK_TRY(lp_rows_read_write(lp, pass->source, row, &in, pass->destination, row, &out));
    ThreadRows& rows = rows_of(pass);
    const size_t c = static_cast<size_t>(format->channels);
    const int64_t n = table->in_count;
    uint8_t* padded = rows.padded.data();
    uint8_t* pixels = padded + static_cast<size_t>(table->pad_before) * c;
    resample_unpack(format, in, table->in_count, pixels);
    for (int64_t k = 0; k < table->pad_before; ++k)
        std::memcpy(padded + static_cast<size_t>(k) * c, pixels + resample_reflect(k - table->pad_before, n) * c, c);
    for (int64_t k = 0; k < table->pad_after; ++k)
        std::memcpy(pixels + static_cast<size_t>(n + k) * c, pixels + resample_reflect(n + k, n) * c, c);
    resample_row_kernel(padded, format->channels, table, rows.channels.data());
    resample_pack(format, rows.channels.data(), table->out_count, out);
    return nullptr;
}

// --- the columns pass ---------------------------------------------------------------------------------

// Source row SOURCE_ROW as channels: the row itself when it is one, else unpacked into the ring
// (where a row the thread unpacked for an earlier output usually still is).
tk_err channel_row(LpPass* lp, Pass* pass, ThreadRows& rows, int32_t source_row, const uint8_t** out_channels)
{
    const ResampleFormat* format = pass->format;
    if (format->direct) return lp_row_read(lp, pass->source, source_row, out_channels);
    const size_t bytes = channel_bytes(pass->source->width, format);
    const size_t slot = static_cast<size_t>(source_row) % rows.ring_rows.size();
    uint8_t* held = rows.ring.data() + slot * bytes;
    if (rows.ring_rows[slot] != source_row) {
        const uint8_t* bytes_in = nullptr;
        TK_TRY(lp_row_read(lp, pass->source, source_row, &bytes_in));
        resample_unpack(format, bytes_in, pass->source->width, held);
        rows.ring_rows[slot] = source_row;
    }
    *out_channels = held;
    return nullptr;
}

tk_err row_of_columns(LpPass* lp, void* context, int32_t slice_row)
{
    Pass* pass = static_cast<Pass*>(context);
    const int32_t row = pass->first_row + slice_row;
    const ResampleTable* table = pass->table;
    ThreadRows& rows = rows_of(pass);
    const size_t count = channel_bytes(pass->destination->width, pass->format);
    const bool narrow = table->narrow;
    if (narrow)
        std::fill(rows.sums.begin(), rows.sums.end(), 0);
    else
        std::fill(rows.wide_sums.begin(), rows.wide_sums.end(), 0);
    const auto entry = static_cast<size_t>(row + pass->table_row);
    const size_t start = static_cast<size_t>(table->start[entry]);
    const int32_t taps = table->count[entry];
    for (int32_t t = 0; t < taps; ++t) {
        const int32_t weight = table->weights[start + static_cast<size_t>(t)];
        if (weight == 0) continue;
        const uint8_t* channels = nullptr;
        TK_TRY(channel_row(lp, pass, rows, table->sources[start + static_cast<size_t>(t)], &channels));
        if (narrow) {
            resample_accumulate(rows.sums.data(), channels, count, weight);
        } else {
            for (size_t k = 0; k < count; ++k) rows.wide_sums[k] += int64_t{channels[k]} * weight;
        }
        // Each source row is let go at once, so that a thread holds at most two bands.
        lp_rows_release(lp);
    }
    uint8_t* out = nullptr;
    TK_TRY(lp_row_write(lp, pass->destination, row, &out));
    uint8_t* channels = rows.channels.data();
    if (narrow) {
        resample_finish(rows.sums.data(), count, channels);
    } else {
        for (size_t k = 0; k < count; ++k) {
            const int64_t value = rows.wide_sums[k] >> 16;
            channels[k] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    }
    resample_pack(pass->format, channels, pass->destination->width, out);
    return nullptr;
}

// --- running a pass ---------------------------------------------------------------------------------

tk_err run_slices(Pass* pass, int32_t rows, lp_row_function fn, ResampleProgress* progress)
{
    pass->calling_thread = std::this_thread::get_id();
    int32_t slice = std::max(slice_rows_least, rows / slices_most + 1);
    slice += slice & 1;  // even, so that the worker always has the even rows
    for (int32_t first = 0; first < rows; first += slice) {
        const int32_t n = std::min(slice, rows - first);
        pass->first_row = first;
        TK_TRY(lp_rows_two_threads(n, fn, pass));
        if (progress) {
            progress->done += n;
            lp_progress(progress->done, progress->total);
        }
    }
    return nullptr;
}

tk_err prepare(Pass* pass, Image* destination, Image* source, const ResampleTable* table,
               const ResampleFormat* format, bool columns)
{
    pass->destination = destination;
    pass->source = source;
    pass->table = table;
    pass->format = format;
    const size_t c = static_cast<size_t>(format->channels);
    try {
        for (ThreadRows& rows : pass->threads) {
            if (!columns) {
                const size_t padded = static_cast<size_t>(table->pad_before) + static_cast<size_t>(table->in_count) +
                                      static_cast<size_t>(table->pad_after);
                rows.padded.assign(padded * c + slack, 0);
                rows.channels.assign(static_cast<size_t>(table->out_count) * c + slack, 0);
                continue;
            }
            const size_t count = channel_bytes(destination->width, format);
            rows.channels.assign(count + slack, 0);
            if (table->narrow)
                rows.sums.assign(count, 0);
            else
                rows.wide_sums.assign(count, 0);
            if (format->direct) continue;
            int32_t most_taps = 1;
            for (int32_t taps : table->count) most_taps = std::max(most_taps, taps);
            const int64_t fit = std::max<int64_t>(2, ring_bytes_most / static_cast<int64_t>(count + 1));
            const auto slots = static_cast<size_t>(std::min<int64_t>(int64_t{most_taps} + 2, fit));
            rows.ring.assign(slots * count, 0);
            rows.ring_rows.assign(slots, -1);
        }
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    return nullptr;
}

bool same_shape(const Image* a, const Image* b)
{
    return a->bits_per_pixel == b->bits_per_pixel && a->colour_space == b->colour_space;
}

}  // namespace

tk_err resample_rows(Image* destination, Image* source, int32_t scale, int32_t filter, bool as_mask,
                     ResampleProgress* progress)
{
    if (!same_shape(destination, source) || destination->height != source->height) return tk_make_error(5);
    ResampleTable table;
    TK_TRY(resample_table(source->width, destination->width, scale, filter, &table));
    ResampleFormat format;
    resample_format(destination, as_mask, &format);
    Pass pass{};
    TK_TRY(prepare(&pass, destination, source, &table, &format, false));
    return run_slices(&pass, destination->height, row_of_rows, progress);
}

tk_err resample_columns(Image* destination, Image* source, int32_t scale, int32_t filter, bool as_mask,
                        ResampleProgress* progress)
{
    return resample_columns_part(destination, source, destination->height, 0, scale, filter, as_mask, progress);
}

tk_err resample_columns_part(Image* destination, Image* source, int32_t out_height, int32_t first_row, int32_t scale,
                             int32_t filter, bool as_mask, ResampleProgress* progress)
{
    if (!same_shape(destination, source) || destination->width != source->width || first_row < 0 ||
        first_row > out_height - destination->height)
        return tk_make_error(5);
    ResampleTable table;
    TK_TRY(resample_table(source->height, out_height, scale, filter, &table));
    ResampleFormat format;
    resample_format(destination, as_mask, &format);
    Pass pass{};
    pass.table_row = first_row;
    TK_TRY(prepare(&pass, destination, source, &table, &format, true));
    return run_slices(&pass, destination->height, row_of_columns, progress);
}
