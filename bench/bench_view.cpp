// An image view's display image: the first paint of a 6000 x 4000 24-bit photo (and of a CMYK one,
// shown through its profile) at 100 % in a
// 1024 x 768 view, and of a 3000 x 3000 24-bit print scan at 300 dpi (a 960 x 960 display image on a
// 96 dpi screen) (an empty display image made, the bands on show filled from the photo and
// plotted), a repaint after scrolling back over bands already filled, a scroll onto rows never
// shown, and the yardstick of a repaint that fills nothing.
//
//   QT_QPA_PLATFORM=offscreen build-bench/bench/qx_bench_view --benchmark_counters_tabular=true
//
// Counters: "bands" is the number of display bands filled per iteration; "width" and "height" the
// display image's size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "app/core/choices.h"
#include "app/core/core_tables.h"
#include "app/core/document.h"
#include "app/image/image.h"
#include "app/process/cms.h"
#include "app/views/view.h"
#include "app/views/views_init.h"
#include "bench/bench_support.h"
#include "platform/os_app.h"
#include "platform/os_message.h"
#include "toolkit/base/messages.h"
#include "toolkit/events/handlers.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/winops.h"
#include "toolkit/windows/wndproc.h"

namespace {

constexpr int32_t photo_res = 90;

// Delivers everything queued, the redraws included.
void drain()
{
    os_msg message;
    while (os_peek_message(&message, true)) os_dispatch_message(&message);
}

int32_t bands_filled(const View* view)
{
    int32_t filled = 0;
    for (int32_t i = 0; view->display && i < view->display->band_count; ++i) filled += view->display->bands[i].block != nullptr;
    return filled;
}

// The program's start-up as far as views need it, once.
void start_up()
{
    static bool done = false;
    if (done) return;
    done = true;
    os_app_start(0, nullptr);
    tk_handlers_init();
    tk_msg_load(nullptr, "Messages.txt", nullptr);
    tk_read_screen_info();
    tk_register_window_classes(nullptr);
    // The program's templates and menus: a view is the main window with its menu bar.
    app_register_templates();
    app_register_menus();
    qx_bench::set_up_memory(int64_t{1} << 30);
    choices_set_defaults();
    // A 1024 x 768 window.
    choices.window_x0 = 0;
    choices.window_x1 = 1024 * 180 / tk_screen_info()->dpi_x;
    choices.window_y0 = 0;
    choices.window_y1 = 768 * 180 / tk_screen_info()->dpi_y;
    views_init();
}

// A document of one WIDTH x HEIGHT 24-bit picture at RES dpi, shown in a view of its own; with
// CMYK a 32-bit CMYK picture in the system's CMYK profile, shown through it.
struct Photo {
    Document* doc = nullptr;
    View* view = nullptr;
    Photo(int32_t width, int32_t height, int32_t res, bool cmyk = false)
    {
        start_up();
        if (cmyk) {
            cms_scan(cms_folders(), nullptr);
            cms_resolve_choices();
            if (cms_choices.cmyk < 0) std::fprintf(stderr, "no CMYK profile: the plain conversion is measured\n");
        }
        doc_new(&doc);
        int32_t index = 0;
        doc_add_frame(doc, &index, 0);
        FrameState* state = nullptr;
        const int32_t bytes = cmyk ? 4 : 3;
        state_create(width, height, bytes * 8, &state);
        state->image->x_res = state->image->y_res = res;
        if (cmyk) state->image->colour_space = IMAGE_CMYK;
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* row = nullptr;
            image_row_write(state->image, y, &row);
            for (int64_t i = 0; i < int64_t{width} * bytes; ++i) row[i] = static_cast<uint8_t>(i * 7 + y * 3);
        }
        doc->frames[index].state = state;
        // Pages as large as the photo, so that the whole of it can be scrolled to.
        doc->default_width = static_cast<int32_t>(int64_t{width} * 72000 / res);
        doc->default_height = static_cast<int32_t>(int64_t{height} * 72000 / res);
        if (tk_err err = view_open(doc, nullptr, &view)) {
            std::fprintf(stderr, "no view: %s\n", err->text);
            std::exit(1);
        }
        drain();
    }
};

Photo& photo()
{
    static Photo shared(qx_bench::photo_width, qx_bench::photo_height, photo_res);
    return shared;
}

Photo& cmyk_photo()
{
    static Photo shared(qx_bench::photo_width, qx_bench::photo_height, photo_res, true);
    return shared;
}

Photo& print_scan()
{
    static Photo shared(3000, 3000, 300);
    return shared;
}

void scroll_to(View* view, int32_t y_os)
{
    tk_set_scroll(view->window, view->extent[0], y_os);
    drain();
}

// A display image made afresh and painted: what a view does when it opens or its frame changes.
void first_paint(benchmark::State& state, View* view)
{
    scroll_to(view, 0);
    int32_t bands = 0;
    for (auto _ : state) {
        view_build_display(view);
        view_redraw(view);
        drain();
        bands = bands_filled(view);
    }
    state.counters["bands"] = bands;
    state.counters["width"] = view->display ? view->display->width : 0;
    state.counters["height"] = view->display ? view->display->height : 0;
}
void BM_FirstPaint(benchmark::State& state) { first_paint(state, photo().view); }
void BM_FirstPaint300Dpi(benchmark::State& state) { first_paint(state, print_scan().view); }
void BM_FirstPaintCmyk(benchmark::State& state) { first_paint(state, cmyk_photo().view); }
BENCHMARK(BM_FirstPaintCmyk)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", qx_bench::fastest)->ReportAggregatesOnly();
BENCHMARK(BM_FirstPaint300Dpi)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", qx_bench::fastest)->ReportAggregatesOnly();
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", qx_bench::fastest)->ReportAggregatesOnly();

// Scrolling down a screenful and back over bands already filled: nothing is computed again.
void BM_ScrollOverFilledBands(benchmark::State& state)
{
    View* view = photo().view;
    view_build_display(view);
    scroll_to(view, 0);
    scroll_to(view, -1440);
    scroll_to(view, 0);
    const int32_t before = bands_filled(view);
    for (auto _ : state) {
        scroll_to(view, -1440);
        scroll_to(view, 0);
    }
    state.counters["bands"] = static_cast<double>(bands_filled(view) - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScrollOverFilledBands)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", qx_bench::fastest)->ReportAggregatesOnly();

// Scrolling a screenful down onto rows never shown: their bands are filled on the way.
void BM_ScrollOntoNewRows(benchmark::State& state)
{
    View* view = photo().view;
    int32_t bands = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view_build_display(view);
        scroll_to(view, 0);
        const int32_t before = bands_filled(view);
        state.ResumeTiming();
        scroll_to(view, -1440);
        bands = bands_filled(view) - before;
    }
    state.counters["bands"] = bands;
}
BENCHMARK(BM_ScrollOntoNewRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", qx_bench::fastest)->ReportAggregatesOnly();

// The yardstick: a forced repaint of the whole window from filled bands.
void BM_RepaintFilled(benchmark::State& state)
{
    View* view = photo().view;
    scroll_to(view, 0);
    for (auto _ : state) {
        view_redraw(view);
        drain();
    }
}
BENCHMARK(BM_RepaintFilled)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", qx_bench::fastest)->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
