// Out-of-core traffic: a 16000 x 16000 24-bit image (768 MB) written row by row under a 64 MB
// limit and read back top to bottom twice, or, for comparison, the same bytes written to a plain
// file in the same directory and read back twice. Prints the seconds taken and the peak resident
// set; out_of_core.sh runs both side by side.
//
//   qx_run_out_of_core image DIR      (the memory manager and its scrap file under DIR)
//   qx_run_out_of_core memory DIR     (the same with room for the whole image: no scrap traffic)
//   qx_run_out_of_core plain DIR      (a plain sequential file under DIR, through one row buffer)
//   qx_run_out_of_core plain64 DIR    (the same through 64 MB of row buffers)
// The scrap traffic is the time of "image" less that of "memory".
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/image/image.h"
#include "app/image/memory.h"
#include "app/image/scrap.h"
#include "app/image/tempfile.h"
#include "toolkit/base/error.h"
#include "toolkit/base/messages.h"

namespace {

constexpr int32_t side = 16000;
constexpr int64_t stride = side * 3;

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peak_rss_kb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

uint8_t pattern(int32_t row, int64_t i) { return static_cast<uint8_t>(row * 31 + i); }

int fail(tk_err err)
{
    std::fprintf(stderr, "error: %s\n", err->text);
    return 1;
}

int run_image(const char* dir, int64_t max_memory, const char* label)
{
    tk_register_toolkit_errors();
    tk_msg_load(nullptr, "Messages.txt", nullptr);
    temp_set_scrap_path(dir);
    temp_files_init();
    mem_init();
    mem_set_max_memory(max_memory);
    if (tk_err err = mem_limit_from_choices_with(0)) return fail(err);

    auto start = std::chrono::steady_clock::now();
    Image* image = nullptr;
    if (tk_err err = image_create(side, side, 24, &image)) return fail(err);
    for (int32_t row = 0; row < side; ++row) {
        uint8_t* bytes = nullptr;
        if (tk_err err = image_row_write(image, row, &bytes)) return fail(err);
        for (int64_t i = 0; i < stride; i += 4096) bytes[i] = pattern(row, i);
    }
    double write_time = seconds_since(start);
    int64_t scrap_peak = scrap_length();
    long checksum_errors = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t row = 0; row < side; ++row) {
            const uint8_t* bytes = nullptr;
            if (tk_err err = image_row_read(image, row, &bytes)) return fail(err);
            for (int64_t i = 0; i < stride; i += 4096) checksum_errors += bytes[i] != pattern(row, i);
        }
    double total = seconds_since(start);
    std::printf("%s: write %.2f s, total %.2f s, peak RSS %ld MB, scrap file %lld MB, in memory %lld MB, "
                "mismatches %ld\n",
                label, write_time, total, peak_rss_kb() / 1024, static_cast<long long>(scrap_peak >> 20),
                static_cast<long long>(mem_in_use() >> 20), checksum_errors);
    image_destroy(&image);
    mem_quit();
    temp_files_shutdown();
    return checksum_errors ? 1 : 0;
}

// The same bytes through a plain file, row by row, with the rows held in RING_ROWS row buffers:
// one buffer (always hot in the cache) or as many as fill 64 MB, like the memory manager's.
int run_plain(const char* dir, int32_t ring_rows, const char* label)
{
    std::string path = std::string(dir) + "/plain-traffic";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return 1;
    std::vector<uint8_t> ring(static_cast<size_t>(stride) * static_cast<size_t>(ring_rows));
    auto row_at = [&](int32_t y) { return ring.data() + static_cast<size_t>(y % ring_rows) * stride; };
    auto start = std::chrono::steady_clock::now();
    for (int32_t y = 0; y < side; ++y) {
        uint8_t* row = row_at(y);
        for (int64_t i = 0; i < stride; i += 4096) row[i] = pattern(y, i);
        if (pwrite(fd, row, stride, y * stride) != stride) return 1;
    }
    double write_time = seconds_since(start);
    long checksum_errors = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t y = 0; y < side; ++y) {
            uint8_t* row = row_at(y);
            if (pread(fd, row, stride, y * stride) != stride) return 1;
            for (int64_t i = 0; i < stride; i += 4096) checksum_errors += row[i] != pattern(y, i);
        }
    double total = seconds_since(start);
    std::printf("%s: write %.2f s, total %.2f s, peak RSS %ld MB, mismatches %ld\n", label, write_time, total,
                peak_rss_kb() / 1024, checksum_errors);
    close(fd);
    unlink(path.c_str());
    return checksum_errors ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s image|memory|plain|plain64 DIR\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "image") == 0) return run_image(argv[2], int64_t{64} << 20, "image");
    if (std::strcmp(argv[1], "memory") == 0) return run_image(argv[2], int64_t{1} << 30, "memory");
    if (std::strcmp(argv[1], "plain") == 0) return run_plain(argv[2], 1, "plain");
    if (std::strcmp(argv[1], "plain64") == 0) return run_plain(argv[2], (64 << 20) / stride, "plain64");
    return 2;
}
