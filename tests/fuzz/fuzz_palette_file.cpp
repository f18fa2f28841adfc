// Fuzzes the palette file reader: whatever the bytes, it returns (an error is fine) with a size and
// highest colour that agree with each other.
//
// Build and run (clang, in a tree of its own; see tests/fuzz/CMakeLists.txt):
//   cmake --build build-fuzz -t qx_fuzz_palette_file
//   build-fuzz/tests/fuzz/qx_fuzz_palette_file -max_total_time=60 /tmp/palette-corpus
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/formats/palette_file.h"

namespace {

std::string input_path;

void remove_input() { unlink(input_path.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    input_path = "/tmp/qx-fuzz-palette-" + std::to_string(getpid()) + ",fed";
    std::atexit(remove_input);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(input_path.c_str(), "wb");
    if (!file || (size && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) std::abort();
    PaletteFileData palette;
    if (palette_file_read(input_path.c_str(), &palette)) return 0;
    const bool none = palette.highest < 0;
    if (none != (palette.size == 0) || (!none && palette.size <= palette.highest) || palette.size > 256) std::abort();
    return 0;
}
