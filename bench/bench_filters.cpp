// The Filter menu's operations on a 6000 x 4000 24-bit photo, each a whole recorded edit (with
// UndoSteps 0, so no history is kept): the 3 x 3 median, maximum and mean of eight, the 5 x 5 box
// of Filters.txt (summed across and down) beside a 5 x 5 kernel that is not a product, noise on
// one and two threads, Equalise with 256 bins; and the median's row kernel alone.
//
//   build-bench/bench/qx_bench_filters --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Other work on the machine only ever slows a run down, so the "min" figures are the ones to compare.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/core/choices.h"
#include "app/core/document.h"
#include "app/core/longproc.h"
#include "app/image/image.h"
#include "app/process/filters.h"
#include "bench/bench_support.h"
#include "toolkit/events/handlers.h"

namespace {

using qx_bench::fastest;
using qx_bench::photo_height;
using qx_bench::photo_stride;
using qx_bench::photo_width;

// One document with a photo that has detail in every row, made once.
Document* photo_document()
{
    static Document* doc = nullptr;
    if (doc) return doc;
    qx_bench::set_up_memory(int64_t{3} << 30);
    tk_handlers_init();
    lp_set_style(LP_FAST);
    choices.undo_steps = 0;
    int32_t index = 0;
    FrameState* state = nullptr;
    if (doc_new(&doc) || doc_add_frame(doc, &index, 0) || state_create(photo_width, photo_height, 24, &state)) return nullptr;
    for (int32_t y = 0; y < photo_height; ++y) {
        uint8_t* row = nullptr;
        if (image_row_write(state->image, y, &row)) return nullptr;
        for (int64_t x = 0; x < photo_stride; ++x) row[x] = static_cast<uint8_t>((x * 7 + y * 3 + (x * y >> 5)) & 255);
    }
    doc->frames[0].state = state;
    return doc;
}

template <class Run>
void edit(benchmark::State& state, Run run)
{
    Document* doc = photo_document();
    if (!doc) {
        state.SkipWithError("no photo");
        return;
    }
    for (auto _ : state) {
        if (run(doc)) {
            state.SkipWithError("the edit failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t{photo_width} * photo_height);
}

void BM_Rank(benchmark::State& state)
{
    const auto kind = static_cast<int32_t>(state.range(0));
    edit(state, [&](Document* doc) { return rank_filter(doc, 0, nullptr, kind); });
}
BENCHMARK(BM_Rank)
    ->Arg(RANK_MEDIAN)
    ->Arg(RANK_MAXIMUM)
    ->Arg(RANK_AVERAGE)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);

UserFilter kernel(std::initializer_list<int32_t> weights, int32_t scale)
{
    UserFilter filter{};
    std::strcpy(filter.name, "Bench");
    std::copy(weights.begin(), weights.end(), filter.kernel);
    filter.scale = scale;
    return filter;
}

void BM_UserBox5(benchmark::State& state)
{
    const UserFilter box = kernel({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 25);
    edit(state, [&](Document* doc) { return apply_user_filter(doc, 0, nullptr, &box); });
}
BENCHMARK(BM_UserBox5)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

void BM_UserGeneral5(benchmark::State& state)
{
    const UserFilter general = kernel({0, 1, 2, 1, 0, 1, -2, 3, 1, 1, 2, 3, 9, 3, 2, 1, 1, 3, -2, 1, 0, 1, 2, 1, 0}, 24);
    edit(state, [&](Document* doc) { return apply_user_filter(doc, 0, nullptr, &general); });
}
BENCHMARK(BM_UserGeneral5)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

void BM_Noise(benchmark::State& state)
{
    noise_set_threads(static_cast<int32_t>(state.range(0)));
    const NoiseSettings settings = {32, 0};
    edit(state, [&](Document* doc) { return apply_noise(doc, 0, nullptr, &settings); });
}
BENCHMARK(BM_Noise)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

void BM_Equalise(benchmark::State& state)
{
    edit(state, [&](Document* doc) { return histogram_equalise(doc, 0, nullptr, 256, 7); });
}
BENCHMARK(BM_Equalise)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

// The median of one row triple of the photo's width, without rows to fetch or write.
void BM_MedianRow(benchmark::State& state)
{
    std::vector<uint8_t> rows(3 * static_cast<size_t>(photo_stride + 6));
    std::vector<uint8_t> out(static_cast<size_t>(photo_stride));
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 37 >> 3);
    const size_t span = size_t(photo_stride + 6);
    for (auto _ : state) {
        rank_filter_row(RANK_MEDIAN, rows.data(), rows.data() + span, rows.data() + 2 * span, out.data(),
                        static_cast<int32_t>(photo_stride));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{photo_width});
}
BENCHMARK(BM_MedianRow)->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
