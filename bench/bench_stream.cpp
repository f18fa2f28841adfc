// The buffered stream against C stdio, the peer every format library reads through: byte by
// byte (how the decoders of the simple formats read), in rows, and in blocks larger than the
// buffer (which bypass it, so a large read costs one system call). Writing likewise.
//
//   build-bench/bench/qx_bench_stream --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit/files/stream.h"

namespace {

// 32 << 20 is 33,554,432 bytes (32 MiB), the size of the test file; every benchmark reports this
// many bytes per iteration, so the figures come out as throughput.
constexpr size_t file_bytes = 32u << 20;
constexpr int64_t buffer_size = 128 * 1024;  // what the PNG reader and writer ask for

// Writes the test file on the first call only and returns the same path afterwards; the process id
// in the name keeps the files of two concurrent runs apart.
const std::string& test_file()
{
    static std::string path;
    if (path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp ? tmp : "/tmp") + "/quorix-bench-stream-" + std::to_string(getpid());
        std::vector<char> data(file_bytes);
        // Each byte is the low byte of i * 31, so the content varies: for example, i = 9 gives
        // 279, stored as 23.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31);
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);
        // A lambda with no captures converts to the plain function pointer atexit needs; it can
        // name path because path is static and still alive when the process exits.
        std::atexit([] { std::remove(path.c_str()); });
    }
    return path;
}

void BM_StreamGetc(benchmark::State& state)
{
    for (auto _ : state) {
        tk_stream stream;
        tk_stream_open(test_file().c_str(), "r", buffer_size, &stream);
        // The sum goes to DoNotOptimize, so the compiler cannot drop the reading loop as unused
        // work.
        unsigned sum = 0;
        // The loop below stops at the first nonzero return from tk_stream_getc or the first
        // negative byte.
        int byte;
        while (!tk_stream_getc(&stream, &byte) && byte >= 0) sum += static_cast<unsigned>(byte);
        tk_stream_close(&stream, nullptr);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file_bytes));
}
BENCHMARK(BM_StreamGetc)->Unit(benchmark::kMillisecond);

void BM_StdioGetc(benchmark::State& state)
{
    for (auto _ : state) {
        FILE* file = std::fopen(test_file().c_str(), "rb");
        // The same 128 KiB buffer as the stream gets, so both sides are compared on equal terms;
        // setvbuf must come before the first read on the file.
        std::setvbuf(file, nullptr, _IOFBF, buffer_size);
        unsigned sum = 0;
        int byte;
        while ((byte = std::getc(file)) != EOF) sum += static_cast<unsigned>(byte);
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file_bytes));
}
BENCHMARK(BM_StdioGetc)->Unit(benchmark::kMillisecond);

// Reads in pieces of state.range(0) bytes: a row of a wide image, or a block beyond the buffer.
void BM_StreamRead(benchmark::State& state)
{
    // The arguments are 18000 (a 6000-pixel 24-bit row) and 4 << 20 = 4 MiB, which is larger than
    // the 128 KiB buffer.
    std::vector<char> piece(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        tk_stream stream;
        tk_stream_open(test_file().c_str(), "r", buffer_size, &stream);
        size_t count = 0;
        // The loop ends at the first short read: 18000-byte pieces give 1864 full reads and then a
        // last one of 2432 bytes, while 4 MiB pieces give 8 full reads and then one of 0.
        do tk_stream_read(&stream, piece.data(), piece.size(), &count);
        while (count == piece.size());
        tk_stream_close(&stream, nullptr);
        benchmark::DoNotOptimize(piece.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file_bytes));
}
BENCHMARK(BM_StreamRead)->Arg(18000)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_StdioRead(benchmark::State& state)
{
    std::vector<char> piece(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        FILE* file = std::fopen(test_file().c_str(), "rb");
        std::setvbuf(file, nullptr, _IOFBF, buffer_size);
        // The end test is the same as in BM_StreamRead: fread returns fewer items than
        // piece.size() once the file runs out.
        while (std::fread(piece.data(), 1, piece.size(), file) == piece.size()) {
        }
        std::fclose(file);
        benchmark::DoNotOptimize(piece.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file_bytes));
}
BENCHMARK(BM_StdioRead)->Arg(18000)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_StreamPutc(benchmark::State& state)
{
    std::string path = test_file() + "-out";
    for (auto _ : state) {
        tk_stream stream;
        tk_stream_open(path.c_str(), "w", buffer_size, &stream);
        for (size_t i = 0; i < file_bytes; ++i) tk_stream_putc(&stream, static_cast<int>(i));
        tk_stream_close(&stream, nullptr);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file_bytes));
}
BENCHMARK(BM_StreamPutc)->Unit(benchmark::kMillisecond);

void BM_StdioPutc(benchmark::State& state)
{
    std::string path = test_file() + "-out";
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "wb");
        std::setvbuf(file, nullptr, _IOFBF, buffer_size);
        // putc converts i to unsigned char, so the bytes written repeat 0 to 255; each fopen with
        // "wb" truncates the file, so every iteration writes it from empty.
        for (size_t i = 0; i < file_bytes; ++i) std::putc(static_cast<int>(i), file);
        // fclose flushes whatever is still buffered, so the last write is timed along with the
        // rest.
        std::fclose(file);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file_bytes));
}
BENCHMARK(BM_StdioPutc)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which parses the --benchmark_ flags and runs every BENCHMARK registered above.
BENCHMARK_MAIN();
