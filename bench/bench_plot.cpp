// Sprite plotting, the path of every image view's redraw: a display image plotted over a whole
// 1024 x 768 window at 1:1, zoomed in 2:1 and out 1:3, from 32-, 8- and 1-bit sprites, against
// the yardstick of putting an already converted window of pixels on the window (the blit alone).
//
//   QT_QPA_PLATFORM=offscreen build-bench/bench/qx_bench_plot --benchmark_counters_tabular=true
//
// Times are the process's processor time (the window system may blend on threads of its own); the
// pixel rate counts window pixels made per second of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os_app.h"
#include "platform/os_dc.h"
#include "platform/os_draw.h"
#include "platform/os_window.h"
#include "toolkit/graphics/gc.h"
#include "toolkit/graphics/plot.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/graphics/sprites.h"
#include "toolkit/windows/wndproc.h"

namespace {

constexpr int32_t window_width = 1024;
constexpr int32_t window_height = 768;

// A one-sprite area of WIDTH x HEIGHT pixels at BPP (new format, no mask), with a full palette for
// depths up to 8 and a pattern of pixels.
std::vector<uint32_t> display_image(int32_t width, int32_t height, int32_t bpp)
{
    const int32_t words = (width * bpp + 31) / 32;
    const int32_t palette = bpp <= 8 ? (1 << bpp) : 0;
    const int64_t image = 44 + palette * 8;
    const int64_t bytes = 16 + image + int64_t{words} * 4 * height;
    std::vector<uint32_t> area(static_cast<size_t>((bytes + 3) / 4), 0);
    area[0] = static_cast<uint32_t>(bytes);
    area[1] = 1;
    area[2] = 16;
    area[3] = static_cast<uint32_t>(bytes);
    uint32_t* sprite = area.data() + 4;
    sprite[0] = static_cast<uint32_t>(bytes - 16);
    std::memcpy(&sprite[1], "plot", 4);
    sprite[4] = static_cast<uint32_t>(words - 1);
    sprite[5] = static_cast<uint32_t>(height - 1);
    sprite[7] = static_cast<uint32_t>((width * bpp - 1) % 32);
    sprite[8] = sprite[9] = static_cast<uint32_t>(image);
    const uint32_t type = bpp == 1 ? 1 : bpp == 8 ? 4 : 6;
    sprite[10] = 0x001680B5u | (type << 27);
    for (int32_t i = 0; i < palette; ++i) sprite[11 + 2 * i] = sprite[12 + 2 * i] = static_cast<uint32_t>(i) * 0x01010100u;
    auto* pixels = reinterpret_cast<uint8_t*>(sprite) + image;
    for (int64_t i = 0; i < int64_t{words} * 4 * height; ++i) pixels[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
    return area;
}

struct Window {
    os_hwnd window = nullptr;
    Window()
    {
        os_app_start(0, nullptr);
        tk_read_screen_info();
        tk_register_window_classes(nullptr);
        window = os_create_window(0, "Task", "bench", WS_POPUP | WS_VISIBLE, 0, 0, window_width, window_height, nullptr,
                                  0, nullptr);
    }
};

Window& bench_window()
{
    static Window window;
    return window;
}

// Plots the sprite of AREA over the whole window through a context, as a view's redraw does.
void plot_window(benchmark::State& state, int32_t width, int32_t height, int32_t bpp, tk_scale_factors factors)
{
    os_hwnd window = bench_window().window;
    std::vector<uint32_t> area = display_image(width, height, bpp);
    const auto* sprites = reinterpret_cast<const tk_sprite_area*>(area.data());
    for (auto _ : state) {
        os_dc dc = os_get_dc(window);
        tk_gc* gc = tk_gc_create();
        gc->dc = dc;
        tk_gc_set_origin(gc, 0, 0);
        tk_gc_select(gc);
        tk_sprite_plot_scaled(sprites, tk_sprite_named("plot"), 0, window_height, &factors, nullptr);
        tk_gc_deselect();
        tk_gc_free(gc);
        os_release_dc(window, dc);
    }
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * window_width * window_height / 1e6,
                                                    benchmark::Counter::kIsRate);
}

// The yardstick: a window of pixels already in the window's own form, put on it.
void BM_BlitOnly(benchmark::State& state)
{
    os_hwnd window = bench_window().window;
    std::vector<uint32_t> pixels(static_cast<size_t>(window_width) * window_height, 0xFF336699);
    for (auto _ : state) {
        os_dc dc = os_get_dc(window);
        os_draw_pixels(dc, 0, 0, window_width, window_height, pixels.data(), window_width, false);
        os_release_dc(window, dc);
    }
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * window_width * window_height / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlitOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_Plot32At1To1(benchmark::State& state) { plot_window(state, window_width, window_height, 32, {1, 1, 1, 1}); }
BENCHMARK(BM_Plot32At1To1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Zoomed in: a 4000 x 3000 image at 2:1, of which the window shows a 512 x 384 corner.
void BM_Plot32At2To1(benchmark::State& state) { plot_window(state, 4000, 3000, 32, {2, 2, 1, 1}); }
BENCHMARK(BM_Plot32At2To1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Zoomed out: a 3072 x 2304 image at 1:3 fills the window.
void BM_Plot32At1To3(benchmark::State& state) { plot_window(state, 3072, 2304, 32, {1, 1, 3, 3}); }
BENCHMARK(BM_Plot32At1To3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_Plot8At1To1(benchmark::State& state) { plot_window(state, window_width, window_height, 8, {1, 1, 1, 1}); }
BENCHMARK(BM_Plot8At1To1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_Plot1At1To1(benchmark::State& state) { plot_window(state, window_width, window_height, 1, {1, 1, 1, 1}); }
BENCHMARK(BM_Plot1At1To1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
