// What the kernel benchmarks share: the "min" statistic, the photo-sized test picture and a
// memory manager set up once per program.
#pragma once
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/image/memory.h"
#include "app/image/tempfile.h"

namespace qx_bench {

// Other work on the machine only ever slows a run down, so the fastest repetition is the figure.
inline double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

// A 6000 x 4000 24-bit photo.
constexpr int32_t photo_width = 6000;
constexpr int32_t photo_height = 4000;
constexpr int64_t photo_stride = photo_width * 3;
constexpr int64_t photo_bytes = photo_stride * photo_height;

// Copies the whole photo as one block on every iteration: the plain memcpy cost of the picture.
inline void copy_whole_photo(benchmark::State& state)
{
    std::vector<uint8_t> source(photo_bytes, 1);
    std::vector<uint8_t> target(photo_bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), photo_bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

// The scrap directory under $TMPDIR (or /tmp) and the memory manager with a limit of LIMIT bytes;
// only the first call does anything.
inline void set_up_memory(int64_t limit)
{
    static bool done = false;
    if (done) return;
    done = true;
    std::string scrap = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/quorix-bench";
    temp_set_scrap_path(scrap.c_str());
    temp_files_init();
    mem_init();
    mem_set_limit(limit);
}

}  // namespace qx_bench
