// What the image readers' fuzz targets share: a memory manager with a modest limit (so absurd
// sizes in a header are refused rather than allocated), messages loaded, and each input written
// to a file of its own that the reader opens as a stream. Each target includes it once: it defines
// the target's LLVMFuzzerInitialize.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/image/image.h"
#include "app/image/memory.h"
#include "app/image/tempfile.h"
#include "app/formats/codec.h"
#include "app/formats/info.h"
#include "toolkit/base/error.h"
#include "toolkit/base/messages.h"
#include "toolkit/files/stream.h"

namespace fuzz_reader {

inline std::string input_path;
inline std::string scrap_dir;

inline void remove_files()
{
    unlink(input_path.c_str());
    rmdir(scrap_dir.c_str());
}

// Sets up once per process.
inline void start()
{
    std::string base = "/tmp/qx-fuzz-reader-" + std::to_string(getpid());
    input_path = base + ".bin";
    scrap_dir = base + ".scrap";
    mkdir(scrap_dir.c_str(), 0700);
    std::atexit(remove_files);
    tk_register_toolkit_errors();
    tk_msg_load(nullptr, "Messages.txt", nullptr);
    temp_set_scrap_path(scrap_dir.c_str());
    temp_files_init();
    mem_init();
    mem_set_limit(64 << 20);
}

// Writes DATA to the input file and calls READ with a stream on it; every frame state READ makes
// is destroyed here. Whatever the bytes, the reader must return (an error is fine).
template <typename Read>
void run(const uint8_t* data, size_t size, Read&& read)
{
    FILE* file = std::fopen(input_path.c_str(), "wb");
    if (!file) std::abort();
    if (size && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    tk_stream stream;
    if (tk_stream_open(input_path.c_str(), "r", 65536, &stream)) return;
    tk_err err = read(&stream, static_cast<int64_t>(size));
    tk_stream_close(&stream, err);
    if (mem_in_use() != 0) std::abort();  // every block given back, error or not
}

// Runs READ_FILE, a reader that makes one frame state from the whole file, on DATA.
inline void run_whole_file(const uint8_t* data, size_t size,
                           tk_err (*read_file)(tk_stream*, FrameState**, InfoText*))
{
    run(data, size, [read_file](tk_stream* stream, int64_t) -> tk_err {
        return fmt_guarded([&]() -> tk_err {
            FrameState* frame = nullptr;
            InfoText info;
            tk_err err = read_file(stream, &frame, &info);
            state_destroy(&frame);
            return err;
        });
    });
}

}  // namespace fuzz_reader

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_reader::start();
    return 0;
}
