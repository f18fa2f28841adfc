// Identifying a file's type from its first bytes.
#include "app/formats/identify.h"

#include <cstring>

#include "toolkit/files/stream.h"

namespace {

constexpr int32_t type_tiff = 0xFF0, type_gif = 0x695, type_bmp = 0x69C, type_png = 0xB60, type_jpeg = 0xC85;
constexpr size_t bytes_examined = 12;

bool starts(const uint8_t* bytes, size_t length, size_t at, const char* text, size_t count)
{
    // Input shorter than at + count never matches.
    return length >= at + count && std::memcmp(bytes + at, text, count) == 0;
}

}  // namespace

tk_err type_from_bytes(const uint8_t* bytes, size_t length, int32_t* out_type)
{
    // Later tests win over earlier ones, as the list was always applied.
    int32_t type = 0;
    if (starts(bytes, length, 0, "II*", 3) || starts(bytes, length, 0, "MM*", 3)) type = type_tiff;
    if (starts(bytes, length, 0, "GIF", 3)) type = type_gif;
    if (starts(bytes, length, 0, "BM", 2)) type = type_bmp;
    // Byte 0 is not checked.
    if (starts(bytes, length, 1, "PNG", 3)) type = type_png;
    // The segment length (bytes 4-5) is not examined.
    if (starts(bytes, length, 0, "\xFF\xD8\xFF\xE0", 4) && starts(bytes, length, 6, "JFIF", 5)) type = type_jpeg;
    if (starts(bytes, length, 0, "\xFF\xD8\xFF\xE1", 4) && starts(bytes, length, 6, "Exif", 5)) type = type_jpeg;
    if (!type) return tk_make_error(TK_ERR_UNKNOWN_FILE_TYPE);
    *out_type = type;
    return nullptr;
}

tk_err type_from_contents(const char* path, int32_t* out_type)
{
    tk_stream stream;
    TK_TRY(tk_stream_open(path, "r", 4096, &stream));
    uint8_t bytes[bytes_examined];
    size_t count = 0;
    // At most 12 bytes are read; a shorter file is tested on what came in, and an empty one gives
    // the unknown type.
    tk_err err = tk_stream_read(&stream, bytes, sizeof bytes, &count);
    // The close comes before the read error is acted on, so the stream is closed either way.
    err = tk_stream_close(&stream, err);
    TK_TRY(err);
    return type_from_bytes(bytes, count, out_type);
}
