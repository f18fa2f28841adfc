// Fuzzes every registered image reader through the load path of qxconvert: the input is written to
// a file, loaded into a new document as a forced load, every frame decoded and described, and the
// first frame written back by the same format's writer (into memory) unless it is very large.
// Whatever the bytes, there is no crash, no sanitizer report, no leak and no hang, and a failure
// leaves no document behind.
//
// An input is a file type number (two bytes, low byte first, the low 12 bits used) followed by the
// file. The reader is that type's; a number that no format has picks the format at its remainder
// by the number of formats, so every registered reader, those added later included, is reached
// without changing this file. QX_FUZZ_TYPE=<hexadecimal type> aims the run at one format: the
// first two bytes are then ignored.
//
// Build and run (clang, in a tree of its own; see tests/fuzz/CMakeLists.txt):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_FUZZ=ON \
//       -DQX_SANITIZE=ON -DQX_TESTS=OFF
//   cmake --build build-fuzz -t qx_fuzz_formats
//   mkdir -p /tmp/formats-corpus
//   QX_FUZZ_TYPE=ff9 build-fuzz/tests/fuzz/qx_fuzz_formats -max_total_time=600 -timeout=20 \
//       /tmp/formats-corpus tests/fuzz/corpus/formats
// (new inputs go to the first folder; the seeds in tests/fuzz/corpus/formats are small files made
// by the format tests, each behind its type number). Leave QX_FUZZ_TYPE out to fuzz every format.
// A finding is replayed with: build-fuzz/tests/fuzz/qx_fuzz_formats crash-<hash>
// A new seed: { printf '\x9c\x06'; cat picture.bmp; } > tests/fuzz/corpus/formats/bmp-picture
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/core/document.h"
#include "app/formats/format.h"
#include "app/formats/load.h"
#include "app/formats/save.h"
#include "app/image/memory.h"
#include "platform/os_msgbox.h"
#include "toolkit/files/memfile.h"
#include "toolkit/files/reg_paths.h"
#include "tools/qxconvert/headless.h"

extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

std::filesystem::path work;
std::string input_path;
int32_t aimed_type = -1;
// Pixel data beyond this goes to the scrap file, so a header claiming a huge picture costs disk
// traffic, not the fuzzer's memory.
constexpr int64_t memory_limit = int64_t{64} << 20;
// Writing back is for the odd shapes and depths readers make; a frame of more pixels than this
// (a few bytes of run-length data can state millions of rows) would only measure the writer's speed.
constexpr int64_t largest_written = int64_t{1} << 20;

void remove_work()
{
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
}

void write_input(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(input_path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
}

// Errors are what most inputs give: none is shown.
int quiet_box(const char*, const char*, unsigned) { return OS_IDOK; }

const FileFormat* format_for(uint32_t number)
{
    if (aimed_type >= 0) return find_format(aimed_type);
    if (const FileFormat* format = find_format(static_cast<int32_t>(number & 0xFFF))) return format;
    int32_t count = formats_count();
    return count ? format_at(static_cast<int32_t>(number % static_cast<uint32_t>(count))) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    work = std::filesystem::temp_directory_path() / ("qx-fuzz-formats-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    std::atexit(remove_work);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QUORIX_REGISTRY", (work / "registry").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
    if (const char* type = std::getenv("QX_FUZZ_TYPE")) aimed_type = static_cast<int32_t>(std::strtol(type, nullptr, 16));
    // The shipped data files stand in for an installation.
    tk_reg_write_path("HKLM\\Software\\Tarnwick\\Quorix\\", QX_SOURCE_DIR "/resources/data");
    tk_err err = headless_start("qx_fuzz_formats");
    if (!err) err = mem_set_limit(memory_limit);
    if (err) {
        std::fprintf(stderr, "qx_fuzz_formats: start-up failed: %s\n", err->text);
        std::exit(1);
    }
    os_set_message_box_hook(quiet_box);
    if (aimed_type >= 0 && !find_format(aimed_type)) {
        std::fprintf(stderr, "qx_fuzz_formats: no format has the type %x\n", static_cast<unsigned>(aimed_type));
        std::exit(1);
    }
    input_path = (work / "input").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const FileFormat* format = format_for(data[0] | uint32_t{data[1]} << 8);
    if (!format || !format->load) return 0;
    write_input(data + 2, size - 2);

    tk_err err = load_new_document(input_path.c_str(), format->file_type, nullptr, 1);
    if (!err) err = load_new_finish(nullptr);
    Document* doc = load_new_result();
    if (err) {
        if (doc) std::abort();  // a failed load leaves no document
        return 0;
    }
    for (int32_t frame = 0; doc && frame < doc->frame_count; ++frame) {
        if (frame_load(doc, nullptr, frame)) continue;
        for (int32_t line = 0; frame_info_line(&doc->frames[frame], line); ++line) {
        }
    }
    if (doc && doc->frame_count > 0 && format->save &&
        int64_t{doc->frames[0].width} * doc->frames[0].height <= largest_written) {
        char* block = nullptr;
        size_t length = 0;
        tk_memsink_set(input_path.c_str(), &block, &length);
        save_frame(doc, 0, format, input_path.c_str(), format->file_type, false);
        tk_memsink_free();
    }
    doc_destroy(&doc);
    return 0;
}
