// Fuzzes the reader of the portable bitmap family (P1 to P7).
#include "app/formats/pbm.h"
#include "tests/fuzz/fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reader::run(data, size, [](tk_stream* stream, int64_t length) -> tk_err {
        return fmt_guarded([&]() -> tk_err {
            FrameState* frame = nullptr;
            InfoText info;
            tk_err err = pbm_read(stream, length, PBM_DEFAULTS, &frame, &info);
            state_destroy(&frame);
            return err;
        });
    });
    return 0;
}
