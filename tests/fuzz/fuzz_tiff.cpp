// Fuzzes the TIFF reader on libtiff: the directory list, then the decoding of each directory (the
// first few, as a user showing the pages would).
#include "app/formats/tiff_codec.h"
#include "tests/fuzz/fuzz_reader.h"

namespace {

tk_err listed(void*, int32_t, const TiffFrameInfo&) { return nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reader::run(data, size, [](tk_stream* stream, int64_t) -> tk_err {
        return fmt_guarded([&]() -> tk_err {
            int32_t count = 0;
            TK_TRY(tiff_list(stream, &count, listed, nullptr));
            for (int32_t directory = 0; directory < count && directory < 4; ++directory) {
                FrameState* frame = nullptr;
                InfoText info;
                tk_err err = tiff_decode(stream, directory, &frame, &info);
                state_destroy(&frame);
                if (err) return err;
            }
            return nullptr;
        });
    });
    return 0;
}
