// Row access and row passes: image_row_read against the machine's memcpy bandwidth, and the
// two-thread row pass against one thread.
//
//   build-bench/bench/qx_bench_image --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
// Other work on the machine only ever slows a run down, so the "min" figures are the ones to compare.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/core/longproc.h"
#include "app/image/image.h"
#include "app/image/memory.h"
#include "app/image/tempfile.h"
#include "bench/bench_support.h"

namespace {

using qx_bench::fastest;
using qx_bench::photo_bytes;
using qx_bench::photo_height;
using qx_bench::photo_stride;
using qx_bench::photo_width;

void set_up_memory() { qx_bench::set_up_memory(int64_t{2} << 30); }

// The yardstick: the same bytes copied row by row out of one contiguous buffer into a row buffer.
void BM_MemcpyRows(benchmark::State& state)
{
    std::vector<uint8_t> source(photo_bytes, 1);
    std::vector<uint8_t> row(photo_stride);
    for (auto _ : state) {
        for (int64_t y = 0; y < photo_height; ++y) std::memcpy(row.data(), source.data() + y * photo_stride, photo_stride);
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * photo_bytes);
}
BENCHMARK(BM_MemcpyRows)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The same bytes copied as one block: the plain memcpy bandwidth of the machine.
void BM_MemcpyWhole(benchmark::State& state)
{
    qx_bench::copy_whole_photo(state);
    state.SetBytesProcessed(state.iterations() * photo_bytes);
}
BENCHMARK(BM_MemcpyWhole)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// Every row of a resident 6000 x 4000 24-bit image through image_row_read, copied out the same way.
void BM_ImageRowRead(benchmark::State& state)
{
    set_up_memory();
    Image* image = nullptr;
    if (image_create(photo_width, photo_height, 24, &image)) {
        state.SkipWithError("image_create failed");
        return;
    }
    for (int32_t y = 0; y < photo_height; ++y) {
        uint8_t* bytes = nullptr;
        image_row_write(image, y, &bytes);
        std::memset(bytes, 1, photo_stride);
    }
    std::vector<uint8_t> row(photo_stride);
    for (auto _ : state) {
        for (int32_t y = 0; y < photo_height; ++y) {
            const uint8_t* bytes = nullptr;
            image_row_read(image, y, &bytes);
            std::memcpy(row.data(), bytes, photo_stride);
        }
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * photo_bytes);
    image_destroy(&image);
}
BENCHMARK(BM_ImageRowRead)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// A processor-bound row function: a 5-tap vertical filter with a little arithmetic per byte.
struct Filter {
    Image* source;
    Image* destination;
};

// The arithmetic of one output row from its five source rows.
void filter_kernel(const uint8_t* const taps[5], uint8_t* out, int32_t count)
{
    static thread_local uint32_t sums[2000 * 3];
    std::memset(sums, 0, sizeof(uint32_t) * static_cast<size_t>(count));
    for (int32_t tap = 0; tap < 5; ++tap) {
        const uint8_t* bytes = taps[tap];
        uint32_t weight = static_cast<uint32_t>(3 - (tap < 2 ? 2 - tap : tap - 2));
        for (int32_t i = 0; i < count; ++i) {
            uint32_t value = bytes[i];
            sums[i] += weight * ((value * value) % 251 + (value >> 1));
        }
    }
    for (int32_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(sums[i] / 9);
}

int32_t clamp_row(int32_t row, int32_t height) { return row < 0 ? 0 : row >= height ? height - 1 : row; }

// Through the row pass: the five source rows are fetched (and kept) through the pass, then the
// output row.
tk_err filter_row(LpPass* pass, void* context, int32_t row)
{
    Filter* filter = static_cast<Filter*>(context);
    const uint8_t* taps[5];
    for (int32_t tap = 0; tap < 5; ++tap)
        TK_TRY(lp_row_read(pass, filter->source, clamp_row(row + tap - 2, filter->source->height), &taps[tap]));
    uint8_t* out = nullptr;
    TK_TRY(lp_row_write(pass, filter->destination, row, &out));
    filter_kernel(taps, out, filter->source->width * 3);
    return nullptr;
}

void row_pass(benchmark::State& state, bool two_threads)
{
    set_up_memory();
    const int32_t rows = static_cast<int32_t>(state.range(0));
    Filter filter{};
    image_create(2000, rows, 24, &filter.source);
    image_create(2000, rows, 24, &filter.destination);
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* bytes = nullptr;
        image_row_write(filter.source, y, &bytes);
        for (int32_t i = 0; i < 6000; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + y);
        // The output's bands too are in memory before the clock starts, as the plain buffers are.
        image_row_write(filter.destination, y, &bytes);
    }
    for (auto _ : state) {
        tk_err err = two_threads ? lp_rows_two_threads(rows, filter_row, &filter)
                                 : lp_rows_one_thread(rows, filter_row, &filter);
        if (err) state.SkipWithError(err->text);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    image_destroy(&filter.source);
    image_destroy(&filter.destination);
}

void BM_RowPassOneThread(benchmark::State& state) { row_pass(state, false); }
void BM_RowPassTwoThreads(benchmark::State& state) { row_pass(state, true); }
// The yardstick of what two threads can gain on this machine at this moment: the same kernel over
// plain buffers, the rows shared out the same way, with nothing else (no images, no lock, no pins,
// the worker joined at once).
void plain_pass(benchmark::State& state, bool two_threads)
{
    const int32_t rows = static_cast<int32_t>(state.range(0));
    const int32_t count = 6000;
    std::vector<uint8_t> source(static_cast<size_t>(rows) * count), target(source.size());
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7);
    auto run = [&](int32_t first, int32_t step) {
        for (int32_t row = first; row < rows; row += step) {
            const uint8_t* taps[5];
            for (int32_t tap = 0; tap < 5; ++tap)
                taps[tap] = source.data() + static_cast<size_t>(clamp_row(row + tap - 2, rows)) * count;
            filter_kernel(taps, target.data() + static_cast<size_t>(row) * count, count);
        }
    };
    for (auto _ : state) {
        if (two_threads) {
            std::thread worker(run, 0, 2);
            run(1, 2);
            worker.join();
        } else {
            run(0, 1);
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_PlainPassOneThread(benchmark::State& state) { plain_pass(state, false); }
void BM_PlainPassTwoThreads(benchmark::State& state) { plain_pass(state, true); }
BENCHMARK(BM_PlainPassOneThread)
    ->Arg(1500)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_PlainPassTwoThreads)
    ->Arg(1500)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

// 1500 rows: a short pass, where the 2 ms wait for the worker shows; 6000 rows: a large image.
BENCHMARK(BM_RowPassOneThread)
    ->Arg(1500)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_RowPassTwoThreads)
    ->Arg(1500)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
