// Fuzzes the GIF reader: the header, every block up to each image, and the LZW decoding of every
// image, as loading a file and showing each of its frames does.
#include "app/formats/gif.h"
#include "tests/fuzz/fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_reader::run(data, size, [](tk_stream* stream, int64_t length) -> tk_err {
        return fmt_guarded([&]() -> tk_err {
            GifHeader header;
            TK_TRY(gif_read_header(stream, &header));
            for (;;) {
                GifFrameState state;
                bool found = false;
                TK_TRY(gif_next_image(stream, header, &state, &found));
                if (!found) return nullptr;
                int64_t position = 0;
                TK_TRY(tk_stream_tell(stream, &position));
                FrameState* frame = nullptr;
                InfoText info;
                tk_err err = gif_decode(stream, state, length, 90, 90, &frame, &info);
                state_destroy(&frame);
                if (err) return err;
                TK_TRY(tk_stream_seek(stream, position));
                TK_TRY(gif_skip_image(stream));
            }
        });
    });
    return 0;
}
