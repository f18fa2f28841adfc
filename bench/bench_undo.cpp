// Recording edits for undo: what a step costs against copying the picture, what undo and redo
// cost, and what editing through a working copy costs against writing the current state in place.
//
//   build-bench/bench/qx_bench_undo --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
// Other work on the machine only ever slows a run down, so the "min" figures are the ones to compare.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/core/choices.h"
#include "app/core/document.h"
#include "app/core/edit.h"
#include "app/core/longproc.h"
#include "app/core/undo.h"
#include "app/image/image.h"
#include "bench/bench_support.h"
#include "toolkit/events/handlers.h"

namespace {

using qx_bench::fastest;
using qx_bench::photo_bytes;
using qx_bench::photo_height;
using qx_bench::photo_stride;
using qx_bench::photo_width;

void set_up()
{
    static bool done = false;
    if (done) return;
    done = true;
    qx_bench::set_up_memory(int64_t{4} << 30);
    tk_handlers_init();
    lp_set_style(LP_FAST);  // the protocol itself, not the feedback
}

// A document holding one filled 6000 x 4000 24-bit frame.
Document* photo_document(benchmark::State& state)
{
    set_up();
    Document* doc = nullptr;
    int32_t index = 0;
    FrameState* frame_state = nullptr;
    if (doc_new(&doc) || doc_add_frame(doc, &index, 0) ||
        state_create(photo_width, photo_height, 24, &frame_state)) {
        state.SkipWithError("could not make the document");
        return doc;
    }
    for (int32_t y = 0; y < photo_height; ++y) {
        uint8_t* bytes = nullptr;
        if (image_row_write(frame_state->image, y, &bytes)) break;
        std::memset(bytes, y & 0xFF, photo_stride);
    }
    doc->frames[0].state = frame_state;
    return doc;
}

void free_document(Document* doc)
{
    if (doc) doc_destroy(&doc);
}

struct Rows {
    int32_t first;
    int32_t end;
};

// Inverts rows [first, end) of the working state.
tk_err invert_rows(void* context, FrameState*, FrameState* work)
{
    auto* rows = static_cast<Rows*>(context);
    for (int32_t y = rows->first; y < rows->end; ++y) {
        uint8_t* bytes = nullptr;
        TK_TRY(image_row_write(work->image, y, &bytes));
        // A copy whose address never escapes, so the loop can be vectorised.
        uint8_t* const row = bytes;
        for (int64_t i = 0; i < photo_stride; ++i) row[i] = static_cast<uint8_t>(~row[i]);
    }
    return nullptr;
}

// A whole copy of the picture: what an undo step would cost if it copied the pixels.
void BM_CopyWholePicture(benchmark::State& state)
{
    qx_bench::copy_whole_photo(state);
}
BENCHMARK(BM_CopyWholePicture)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// Recording an edit of one row with three undo steps: headers, band references and one band copy.
void BM_RecordOneRowEdit(benchmark::State& state)
{
    Document* doc = photo_document(state);
    choices.undo_steps = 3;
    Rows rows = {photo_height / 2, photo_height / 2 + 1};
    for (auto _ : state) {
        if (edit_frame(doc, 0, nullptr, nullptr, invert_rows, &rows)) state.SkipWithError("edit failed");
    }
    free_document(doc);
}
BENCHMARK(BM_RecordOneRowEdit)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// One undo and one redo: only the current-state pointer moves.
void BM_UndoRedo(benchmark::State& state)
{
    Document* doc = photo_document(state);
    choices.undo_steps = 3;
    Rows rows = {0, 1};
    edit_frame(doc, 0, nullptr, nullptr, invert_rows, &rows);
    for (auto _ : state) {
        undo_step(doc, 0, nullptr, false);
        undo_step(doc, 0, nullptr, true);
    }
    free_document(doc);
}
BENCHMARK(BM_UndoRedo)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

// Inverting every row straight into the current state: an edit with no working copy.
void BM_WholeEditInPlace(benchmark::State& state)
{
    Document* doc = photo_document(state);
    Rows rows = {0, photo_height};
    for (auto _ : state) {
        if (invert_rows(&rows, nullptr, doc->frames[0].state)) state.SkipWithError("edit failed");
    }
    free_document(doc);
}
BENCHMARK(BM_WholeEditInPlace)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The same edit recorded with UndoSteps 0: through a working copy that replaces the current state.
void BM_WholeEditRecordedNoHistory(benchmark::State& state)
{
    Document* doc = photo_document(state);
    choices.undo_steps = 0;
    Rows rows = {0, photo_height};
    for (auto _ : state) {
        if (edit_frame(doc, 0, nullptr, nullptr, invert_rows, &rows)) state.SkipWithError("edit failed");
    }
    free_document(doc);
}
BENCHMARK(BM_WholeEditRecordedNoHistory)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
