// Fuzzes the PNG reader on libpng.
#include "app/formats/png_codec.h"
#include "tests/fuzz/fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reader::run_whole_file(data, size, png_read_file);
    return 0;
}
