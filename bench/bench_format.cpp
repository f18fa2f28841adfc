// Format change kernels on a 6000 x 4000 24-bit photograph held in memory: the optimal palette,
// error diffusion to 256 and to 2 colours, exact colour, ordered dither and plain mapping. File
// reading and writing are left out (bench/qxconvert_format.sh times whole commands against peers).
//
//   build-bench/bench/qx_bench_format --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Other work on the machine only ever slows a run down, so the "min" figures are the ones to compare.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/image/image.h"
#include "app/process/format.h"
#include "app/process/palettes.h"
#include "bench/bench_support.h"

namespace {

using qx_bench::fastest;
using qx_bench::photo_height;
using qx_bench::photo_width;

// Smooth gradients with a fine texture, as a photograph has: many distinct colours.
Image* photo()
{
    static Image* image = nullptr;
    if (image) return image;
    qx_bench::set_up_memory(int64_t{2} << 30);
    if (image_create(photo_width, photo_height, 24, &image)) std::abort();
    uint32_t noise = 12345;
    for (int32_t y = 0; y < photo_height; ++y) {
        uint8_t* row = nullptr;
        if (image_row_write(image, y, &row)) std::abort();
        for (int32_t x = 0; x < photo_width; ++x) {
            noise = noise * 1103515245 + 12345;
            int32_t grain = static_cast<int32_t>((noise >> 16) & 15) - 8;
            auto channel = [grain](int32_t value) { return static_cast<uint8_t>(std::clamp(value + grain, 0, 255)); };
            row[3 * x] = channel(x * 255 / photo_width);
            row[3 * x + 1] = channel(y * 255 / photo_height);
            row[3 * x + 2] = channel(((x + y) / 40) % 256);
        }
    }
    return image;
}

// One conversion of the photo per iteration with SETTINGS; PALETTE 0 builds nothing beforehand.
void convert_photo(benchmark::State& state, int32_t depth, int32_t palette, int32_t dither, int32_t exact = 0)
{
    Image* source = photo();
    FormatSettings settings{};
    settings.depth = depth;
    settings.palette_kind = palette;
    settings.dither = dither;
    settings.exact_colour = exact;
    for (auto _ : state) {
        Image* converted = nullptr;
        if (convert_image_format(source, &settings, &converted)) std::abort();
        image_destroy(&converted);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{photo_width} * photo_height);
}

void BM_OptimalPalette(benchmark::State& state)
{
    Image* source = photo();
    Image* target = nullptr;
    if (image_create(1, 1, 8, &target)) std::abort();
    for (auto _ : state) {
        if (make_optimal_palette(source, target, 5)) std::abort();
        benchmark::DoNotOptimize(target->palette);
    }
    image_destroy(&target);
}
BENCHMARK(BM_OptimalPalette)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_OptimalDiffused256(benchmark::State& state) { convert_photo(state, 8, PALETTE_OPTIMAL, FORMAT_DITHER_FS); }
BENCHMARK(BM_OptimalDiffused256)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_Diffused1Bit(benchmark::State& state) { convert_photo(state, 1, PALETTE_RISCOS, FORMAT_DITHER_FS); }
BENCHMARK(BM_Diffused1Bit)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_DiffusedExact256(benchmark::State& state) { convert_photo(state, 8, PALETTE_RISCOS, FORMAT_DITHER_FS, 1); }
BENCHMARK(BM_DiffusedExact256)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_Ordered256(benchmark::State& state) { convert_photo(state, 8, PALETTE_RISCOS, FORMAT_DITHER_ORDERED); }
BENCHMARK(BM_Ordered256)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_Plain256(benchmark::State& state) { convert_photo(state, 8, PALETTE_RISCOS, FORMAT_DITHER_NONE); }
BENCHMARK(BM_Plain256)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
