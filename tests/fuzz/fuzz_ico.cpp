// Fuzzes the icon and cursor reader: the directory and the first few of its images (bitmaps with
// their masks, or PNG images).
#include "app/formats/ico.h"
#include "tests/fuzz/fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reader::run(data, size, [](tk_stream* stream, int64_t length) -> tk_err {
        return fmt_guarded([&]() -> tk_err {
            int32_t count = 0;
            TK_TRY(ico_read_count(stream, length, &count));
            tk_err first = nullptr;
            for (int32_t n = 0; n < count && n < 4; ++n) {
                IcoEntry entry{};
                TK_TRY(ico_read_entry(stream, n, &entry));
                FrameState* frame = nullptr;
                InfoText info;
                tk_err err = ico_decode(stream, length, entry, 90, 90, &frame, &info);
                state_destroy(&frame);
                if (!first) first = err;
            }
            return first;
        });
    });
    return 0;
}
