// Resizing a 6000 x 4000 24-bit photo in memory: down to 1500 x 1000 and up to 12000 x 8000 with
// each filter, both passes on two threads; and the row kernels alone, with the 256-bit integer
// instructions and with the plain loops.
//
//   build-bench/bench/qx_bench_resize --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Other work on the machine only ever slows a run down, so the "min" figures are the ones to compare.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/core/choices.h"
#include "app/image/image.h"
#include "app/process/resample.h"
#include "app/process/resize.h"
#include "bench/bench_support.h"

namespace {

using qx_bench::fastest;
using qx_bench::photo_height;
using qx_bench::photo_width;

// A photo with detail in every row, resident (the limit holds the photo and both results).
Image* photo()
{
    static Image* image = nullptr;
    if (image) return image;
    qx_bench::set_up_memory(int64_t{3} << 30);
    if (image_create(photo_width, photo_height, 24, &image)) return nullptr;
    image->x_res = image->y_res = 300;
    for (int32_t y = 0; y < photo_height; ++y) {
        uint8_t* row = nullptr;
        if (image_row_write(image, y, &row)) return nullptr;
        for (int32_t x = 0; x < photo_width * 3; ++x) row[x] = static_cast<uint8_t>((x * 7 + y * 3 + (x * y >> 5)) & 255);
    }
    return image;
}

void resize(benchmark::State& state, int32_t scale)
{
    const auto filter = static_cast<int32_t>(state.range(0));
    Image* source = photo();
    if (!source) {
        state.SkipWithError("no photo");
        return;
    }
    for (auto _ : state) {
        Image* result = nullptr;
        if (resize_image(source, scale, scale, filter, &result)) {
            state.SkipWithError("resize failed");
            return;
        }
        image_destroy(&result);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{photo_width} * photo_height);
}

void BM_ResizeDownToQuarter(benchmark::State& state) { resize(state, 16384); }
BENCHMARK(BM_ResizeDownToQuarter)
    ->DenseRange(FILTER_NEAREST, FILTER_LANCZOS)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);

void BM_ResizeUpTwice(benchmark::State& state) { resize(state, 131072); }
BENCHMARK(BM_ResizeUpTwice)
    ->Arg(FILTER_LANCZOS)
    ->Arg(FILTER_LINEAR)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);

// One thread's row kernel over 4000 rows of 6000 pixels to 1500 with Lanczos: the horizontal
// pass without row access or threads. range(0): 1 for the wide instructions, 0 for plain loops.
void BM_RowKernelLanczosQuarter(benchmark::State& state)
{
    resample_kernels_use_wide(state.range(0) != 0);
    ResampleTable table;
    if (resample_table(photo_width, photo_width / 4, 16384, FILTER_LANCZOS, &table)) {
        state.SkipWithError("no table");
        return;
    }
    const size_t padded = static_cast<size_t>(table.pad_before + table.in_count + table.pad_after) * 3;
    std::vector<uint8_t> row(padded + 32);
    for (size_t k = 0; k < row.size(); ++k) row[k] = static_cast<uint8_t>(k * 13);
    std::vector<uint8_t> out(static_cast<size_t>(table.out_count) * 3 + 32);
    for (auto _ : state) {
        for (int32_t y = 0; y < photo_height; ++y) resample_row_kernel(row.data(), 3, &table, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    resample_kernels_use_wide(true);
    state.SetItemsProcessed(state.iterations() * int64_t{photo_width} * photo_height);
}
BENCHMARK(BM_RowKernelLanczosQuarter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The vertical accumulation of 8000 rows of 12000 pixels, 3.5 taps each (Lanczos doubling).
void BM_ColumnKernel(benchmark::State& state)
{
    resample_kernels_use_wide(state.range(0) != 0);
    const size_t count = 12000 * 3;
    std::vector<uint8_t> row(count, 200);
    std::vector<int32_t> sums(count);
    std::vector<uint8_t> out(count);
    for (auto _ : state) {
        for (int32_t y = 0; y < 8000; ++y) {
            std::fill(sums.begin(), sums.end(), 0);
            for (int32_t tap = 0; tap < 7; tap += 2) resample_accumulate(sums.data(), row.data(), count, 16384 + tap);
            resample_finish(sums.data(), count, out.data());
        }
        benchmark::DoNotOptimize(out.data());
    }
    resample_kernels_use_wide(true);
    state.SetItemsProcessed(state.iterations() * int64_t{12000} * 8000);
}
BENCHMARK(BM_ColumnKernel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
