// Turning and colouring a 6000 x 4000 24-bit photo in memory: rotation by 13.5 degrees (three
// shears on two threads, and on one), a quarter turn and a half turn beside one copy of the
// picture, and Invert, Grey Scale and a gamma curve as whole edits of a frame (no undo steps, so in
// place) beside the same one copy.
//
//   build-bench/bench/qx_bench_geometry --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Other work on the machine only ever slows a run down, so the "min" figures are the ones to compare.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/core/choices.h"
#include "app/core/document.h"
#include "app/image/image.h"
#include "app/process/colour.h"
#include "app/process/geometry.h"
#include "bench/bench_support.h"

namespace {

using qx_bench::fastest;
using qx_bench::photo_height;
using qx_bench::photo_width;

constexpr int64_t photo_pixels = int64_t{photo_width} * photo_height;

// A photo with detail in every row, resident (the limit holds several copies of it).
FrameState* photo()
{
    static FrameState* state = nullptr;
    if (state) return state;
    qx_bench::set_up_memory(int64_t{6} << 30);
    if (state_create(photo_width, photo_height, 24, &state)) return nullptr;
    state->image->x_res = state->image->y_res = 300;
    for (int32_t y = 0; y < photo_height; ++y) {
        uint8_t* row = nullptr;
        if (image_row_write(state->image, y, &row)) return nullptr;
        for (int32_t x = 0; x < photo_width * 3; ++x) row[x] = static_cast<uint8_t>((x * 7 + y * 3 + (x * y >> 5)) & 255);
    }
    return state;
}

// Runs TURN on a fresh copy of the photo each iteration; the copy shares the photo's bands, so
// making it costs nothing and the turn's own copying is what is measured.
template <typename Turn>
void turned(benchmark::State& state, Turn turn)
{
    FrameState* source = photo();
    if (!source) {
        state.SkipWithError("no photo");
        return;
    }
    for (auto _ : state) {
        FrameState* work = nullptr;
        if (state_copy(source, &work) || turn(&work)) {
            state.SkipWithError("the turn failed");
            state_destroy(&work);
            return;
        }
        benchmark::DoNotOptimize(work);
        state_destroy(&work);
    }
    state.SetItemsProcessed(state.iterations() * photo_pixels);
}

void BM_Rotate13_5(benchmark::State& state)
{
    geometry_set_threads(static_cast<int32_t>(state.range(0)));
    const GeometryFill fill{255, 255, 255, 0};
    turned(state, [&](FrameState** work) { return rotate_by(work, static_cast<int32_t>(13.5 * 65536), &fill); });
    geometry_set_threads(2);
}
BENCHMARK(BM_Rotate13_5)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

void BM_QuarterTurn(benchmark::State& state) { turned(state, [](FrameState** work) { return rotate_right(work); }); }
BENCHMARK(BM_QuarterTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

void BM_HalfTurn(benchmark::State& state) { turned(state, [](FrameState** work) { return rotate_180(*work); }); }
BENCHMARK(BM_HalfTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

// The picture copied once as one block: one pass over its bytes, what the quarter turn and the
// colour edits are held against.
void BM_CopyPhoto(benchmark::State& state)
{
    qx_bench::copy_whole_photo(state);
    state.SetItemsProcessed(state.iterations() * photo_pixels);
}
BENCHMARK(BM_CopyPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

// --- colour edits ---------------------------------------------------------------------------------------

// A document holding a private copy of the photo as its one frame, kept between iterations (the
// edits work in place; what they make of the pixels does not change their cost).
Document* photo_document()
{
    static Document* doc = nullptr;
    if (doc) return doc;
    FrameState* source = photo();
    FrameState* copy = nullptr;
    int32_t index = 0;
    if (!source || doc_new(&doc) || doc_add_frame(doc, &index, 0) || state_copy(source, &copy)) return nullptr;
    for (int32_t y = 0; y < photo_height; ++y) {
        uint8_t* row = nullptr;
        if (image_row_write(copy->image, y, &row)) return nullptr;  // every band made its own
    }
    doc->frames[index].state = copy;
    return doc;
}

template <typename Edit>
void edited(benchmark::State& state, Edit edit)
{
    choices.undo_steps = 0;
    Document* doc = photo_document();
    if (!doc) {
        state.SkipWithError("no document");
        return;
    }
    for (auto _ : state) {
        if (edit(doc)) {
            state.SkipWithError("the edit failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * photo_pixels);
}

void BM_Invert(benchmark::State& state)
{
    ColourOp op{};
    op.code = COLOUR_INVERT;
    edited(state, [&](Document* doc) { return apply_colour_op(doc, 0, nullptr, &op); });
}
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

void BM_GammaCurve(benchmark::State& state)
{
    CurveSettings curve;
    curve_defaults(&curve);
    curve.type = CURVE_GAMMA;
    curve.gamma = 220;
    curve_make_points(&curve);
    ColourTables tables;
    curve_tables(&curve, &tables);
    edited(state, [&](Document* doc) { return apply_colour_tables(doc, 0, nullptr, &tables); });
}
BENCHMARK(BM_GammaCurve)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

// Grey Scale makes a new 8-bit frame: each iteration starts again from the 24-bit photo, which the
// frame takes over by a copy that shares its bands.
void BM_GreyScale(benchmark::State& state)
{
    choices.undo_steps = 0;
    Document* doc = photo_document();
    if (!doc) {
        state.SkipWithError("no document");
        return;
    }
    FrameState* colour = doc->frames[0].state;
    for (auto _ : state) {
        state.PauseTiming();
        FrameState* work = nullptr;
        if (state_copy(colour, &work)) {
            state.SkipWithError("no copy");
            return;
        }
        doc->frames[0].state = work;
        state.ResumeTiming();
        if (grey_scale(doc, 0, nullptr)) {
            state.SkipWithError("the edit failed");
            return;
        }
        state.PauseTiming();
        state_destroy(&doc->frames[0].state);
        state.ResumeTiming();
    }
    doc->frames[0].state = colour;
    state.SetItemsProcessed(state.iterations() * photo_pixels);
}
BENCHMARK(BM_GreyScale)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
