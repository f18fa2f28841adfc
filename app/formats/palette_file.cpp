// Reading and writing RISC OS palette files.
#include "app/formats/palette_file.h"

#include "app/formats/frames.h"
#include "app/image/palette.h"
#include "toolkit/files/stream.h"

namespace {

// Stream buffer size, in bytes, used both for reading and for writing palette files.
constexpr int64_t stream_buffer = 4096;
constexpr int vdu_palette = 19;
constexpr int palette_colour = 16;

// Reads commands until a byte other than 19 starts one. The end of the file stops the loop the
// same way, so reaching it is not an error. Only stream errors are passed on.
tk_err read_commands(tk_stream* stream, PaletteFileData* data)
{
    for (;;) {
        int byte = -1;
        TK_TRY(tk_stream_getc(stream, &byte));
        if (byte != vdu_palette) return nullptr;
        int colour = -1;
        TK_TRY(tk_stream_getc(stream, &colour));
        if (colour < 0) return nullptr;
        int kind = -1;
        TK_TRY(tk_stream_getc(stream, &kind));
        if (kind < 0) return nullptr;
        // A command of another kind has used only its first three bytes, so the next byte is read
        // as the start of a new command.
        if (kind != palette_colour) continue;
        int rgb[3] = {-1, -1, -1};
        for (int& channel : rgb) {
            TK_TRY(tk_stream_getc(stream, &channel));
            if (channel < 0) return nullptr;
        }
        // Packs the colour as 0xBBGGRR00. For example, red 0x12, green 0x34 and blue 0x56 give
        // 0x56341200.
        data->entries[colour] = static_cast<uint32_t>(rgb[2]) << 24 | static_cast<uint32_t>(rgb[1]) << 16 |
                                static_cast<uint32_t>(rgb[0]) << 8;
        data->set[colour] = true;
        if (colour > data->highest) data->highest = colour;
    }
}

}  // namespace

// Clears the result first, so every entry that no command sets stays 0 and unset.
tk_err palette_file_read(const char* path, PaletteFileData* out_data)
{
    *out_data = PaletteFileData{};
    out_data->highest = -1;
    tk_stream stream;
    TK_TRY(tk_stream_open(path, "r", stream_buffer, &stream));
    // The read's error is handed to the close, so the stream is closed whether or not reading
    // failed.
    TK_TRY(tk_stream_close(&stream, read_commands(&stream, out_data)));
    // Picks the first size strictly above the highest colour. Highest 3 gives 4, highest 16 gives
    // 256, and with none set the size stays 0.
    static const int32_t sizes[] = {2, 4, 16, 256};
    for (int32_t size : sizes) {
        if (out_data->highest >= 0 && size > out_data->highest) {
            out_data->size = size;
            break;
        }
    }
    return nullptr;
}

tk_err palette_file_write(const uint32_t* entries, int32_t count, const char* path)
{
    // Counts outside 0 to 256 give error 5 before any file is opened.
    if (count < 0 || count > 256) return tk_make_error(5);
    return fmt_write_to(path, stream_buffer, [&](tk_stream* stream) -> tk_err {
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t word = entries[i];
            // The cast of i cannot lose data, because i stays at most 255 once count is limited to
            // 256.
            const uint8_t command[6] = {vdu_palette,
                                        static_cast<uint8_t>(i),
                                        palette_colour,
                                        static_cast<uint8_t>(palette_red(word)),
                                        static_cast<uint8_t>(palette_green(word)),
                                        static_cast<uint8_t>(palette_blue(word))};
            TK_TRY(tk_stream_write_all(stream, command, sizeof command));
        }
        return nullptr;
    });
}
