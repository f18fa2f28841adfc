// Converting a 6000 x 4000 24-bit photo from sRGB to an Adobe RGB (1998)-compatible profile,
// perceptual, as one recorded edit (the pass over the image included: rows fetched, transformed
// on two threads with a transform each, written), against the bare engine on the same bytes in one
// block on one thread, and the row transform alone in its two forms (24-bit rows fed directly,
// and through a 32-bit working row).
//
//   QUORIX_ICC_PATH=/usr/share/color/icc/ghostscript build-bench/bench/qx_bench_cms
// Other work on the machine only ever slows a run down, so the "min" figures are the ones to compare.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/core/choices.h"
#include "app/core/document.h"
#include "app/core/longproc.h"
#include "app/process/cms.h"
#include "bench/bench_support.h"
#include "toolkit/events/handlers.h"

namespace {

using qx_bench::photo_height;
using qx_bench::photo_stride;
using qx_bench::photo_width;

int32_t srgb = -1, wide = -1;

bool set_up(benchmark::State& state)
{
    static bool done = false;
    if (!done) {
        done = true;
        qx_bench::set_up_memory(int64_t{4} << 30);
        tk_handlers_init();
        lp_set_style(LP_FAST);
        choices_set_defaults();
        choices.undo_steps = 0;
        cms_scan(cms_folders(), nullptr);
        srgb = cms_find_profile("srgb.icc");
        wide = cms_find_profile("a98.icc");
    }
    if (srgb < 0 || wide < 0) state.SkipWithError("srgb.icc and a98.icc not found (QUORIX_ICC_PATH)");
    return srgb >= 0 && wide >= 0;
}

uint8_t photo_byte(int64_t i, int32_t y) { return static_cast<uint8_t>(i * 7 + (i >> 3) + y * 5); }

void BM_ConvertFrame(benchmark::State& state)
{
    if (!set_up(state)) return;
    Document* doc = nullptr;
    int32_t index = 0;
    FrameState* frame_state = nullptr;
    if (doc_new(&doc) || doc_add_frame(doc, &index, 0) || state_create(photo_width, photo_height, 24, &frame_state)) {
        state.SkipWithError("could not make the document");
        return;
    }
    doc->frames[index].state = frame_state;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t y = 0; y < photo_height; ++y) {
            uint8_t* row = nullptr;
            image_row_write(doc->frames[index].state->image, y, &row);
            for (int64_t i = 0; i < photo_stride; ++i) row[i] = photo_byte(i, y);
        }
        doc->frames[index].state->image->profile.index = srgb;
        const CmsCommand command = {CMS_CONVERT, wide, CMS_PERCEPTUAL};
        state.ResumeTiming();
        if (tk_err err = cms_apply(doc, index, nullptr, &command)) state.SkipWithError(err->text);
    }
    doc_destroy(&doc);
}
BENCHMARK(BM_ConvertFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", qx_bench::fastest)->ReportAggregatesOnly();

// The engine alone over the photo's bytes in one block, on one thread.
void BM_EngineWholeBlock(benchmark::State& state)
{
    if (!set_up(state)) return;
    std::vector<uint8_t> pixels(static_cast<size_t>(photo_stride) * photo_height);
    const ColourProfileRef from = {srgb, 0, 0, 0, -1}, to = {wide, CMS_PERCEPTUAL, 1, 0, -1};
    void* transform = nullptr;
    cms_make_transform(&from, CMS_PIXEL_RGB, &to, CMS_PIXEL_RGB, &transform);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = photo_byte(static_cast<int64_t>(i % photo_stride), 0);
        state.ResumeTiming();
        cms_run_transform(transform, pixels.data(), pixels.data(), pixels.size() / 3);
        benchmark::DoNotOptimize(pixels.data());
    }
    cms_free_transform(transform);
}
BENCHMARK(BM_EngineWholeBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", qx_bench::fastest)->ReportAggregatesOnly();

// One 6000-pixel row through transform_row: 24-bit rows as they are, and as 32-bit words.
void BM_TransformRow(benchmark::State& state)
{
    if (!set_up(state)) return;
    const bool words = state.range(0) == 4;
    std::vector<uint8_t> row(static_cast<size_t>(photo_width) * 4);
    for (size_t i = 0; i < row.size(); ++i) row[i] = photo_byte(static_cast<int64_t>(i), 0);
    const ColourProfileRef from = {srgb, 0, 0, 0, -1}, to = {wide, CMS_PERCEPTUAL, 1, 0, -1};
    const int32_t format = words ? CMS_PIXEL_WORD : CMS_PIXEL_RGB;
    for (auto _ : state) {
        transform_row(row.data(), row.data(), photo_width, &from, format, &to, format);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * photo_width);
}
BENCHMARK(BM_TransformRow)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
