// Fuzzes the JPEG reader on libjpeg-turbo (profiles from APP2 markers included).
#include "app/formats/jpeg_codec.h"
#include "tests/fuzz/fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reader::run_whole_file(data, size, jpeg_read_file);
    return 0;
}
