// TIFF files: libtiff's client procedures on the program's streams, and its messages.
#include "app/formats/tiff_io.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/formats/codec.h"
#include "app/formats/tiff_codec.h"
#include "app/image/memory.h"
#include "toolkit/base/report.h"
#include "toolkit/base/strfmt.h"

namespace {

// "<module>: <text>" into OUT.
void format_message(char* out, size_t capacity, const char* module, const char* format, va_list args)
{
    // The prefix is written only for a non-empty module; used is the length snprintf reports.
    int used = module && *module ? std::snprintf(out, capacity, "%s: ", module) : 0;
    // If the prefix failed or filled the buffer, the text is written from the start over it.
    if (used < 0 || static_cast<size_t>(used) >= capacity) used = 0;
    std::vsnprintf(out + used, capacity - static_cast<size_t>(used), format, args);
}

int on_error(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* file = static_cast<TiffFile*>(user);
    // Each error overwrites the last one, so tiff_io_error reports the last libtiff error of the
    // operation.
    format_message(file->message, sizeof file->message, module, format, args);
    return 1;  // handled: libtiff's own handler stays silent
}

int on_warning(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    // Warnings are shown only when the setting is exactly 1 and the file is not marked quiet.
    if (tiff_settings.warnings == 1 && !static_cast<TiffFile*>(user)->quiet) {
        char text[252];
        format_message(text, sizeof text, module, format, args);
        tk_warn(text);
    }
    return 1;
}

TiffFile* file_of(thandle_t handle) { return static_cast<TiffFile*>(handle); }

tmsize_t proc_read(thandle_t handle, void* buffer, tmsize_t size)
{
    TiffFile* file = file_of(handle);
    size_t count = 0;
    // A short read is passed back as its count; only a stream failure gives -1, and that failure
    // is kept.
    tk_err err = tk_stream_read(file->stream, buffer, static_cast<size_t>(size), &count);
    if (err) {
        file->stream_error = err;
        return -1;
    }
    return static_cast<tmsize_t>(count);
}

tmsize_t proc_write(thandle_t handle, void* buffer, tmsize_t size)
{
    TiffFile* file = file_of(handle);
    tk_err err = tk_stream_write_all(file->stream, buffer, static_cast<size_t>(size));
    if (err) {
        // The first write failure is kept; later ones do not replace it.
        if (!file->stream_error) file->stream_error = err;
        return -1;
    }
    return size;
}

toff_t proc_seek(thandle_t handle, toff_t offset, int whence)
{
    TiffFile* file = file_of(handle);
    int64_t base = 0;
    tk_err err = nullptr;
    // SEEK_SET keeps base 0; SEEK_CUR counts from the current position and SEEK_END from the
    // stream's length.
    if (whence == SEEK_CUR) err = tk_stream_tell(file->stream, &base);
    else if (whence == SEEK_END) err = tk_stream_length(file->stream, &base);
    int64_t target = base + static_cast<int64_t>(offset);
    // A target out of range fails without recording a stream error, so libtiff's own message, if
    // any, becomes the error.
    if (!err && (target < 0 || offset > static_cast<toff_t>(INT64_MAX))) return static_cast<toff_t>(-1);
    if (!err) err = tk_stream_seek(file->stream, target);
    if (err) {
        file->stream_error = err;
        return static_cast<toff_t>(-1);
    }
    // libtiff is given the new absolute position.
    return static_cast<toff_t>(target);
}

// The stream is left open here; whoever opened it closes it.
int proc_close(thandle_t) { return 0; }

toff_t proc_size(thandle_t handle)
{
    int64_t length = 0;
    // A stream whose length cannot be read reports size 0, and no error is kept.
    if (tk_stream_length(file_of(handle)->stream, &length)) return 0;
    return static_cast<toff_t>(length);
}

// Returning 0 refuses mapping, together with the "m" flag added to the mode on open.
int proc_map(thandle_t, void**, toff_t*) { return 0; }
void proc_unmap(thandle_t, void*, toff_t) {}

// Bytes of one value of a TIFF field type (0 for types the check does not know).
uint64_t type_size(uint32_t type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;       // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                       // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4;     // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;  // RATIONAL, SRATIONAL, DOUBLE, LONG8, SLONG8, IFD8
    default: return 0;
    }
}

// Checks start + size <= length without forming the sum, so it cannot overflow: start 90, size 20,
// length 100 gives 20 <= 10, false.
bool within(uint64_t start, uint64_t size, uint64_t length) { return start <= length && size <= length - start; }

// Reads the directory at OFFSET of a file LENGTH bytes long and checks where its values lie.
tk_err check_directory(TiffFile* file, uint64_t offset, uint64_t length)
{
    // BigTIFF has an 8-byte entry count, 20-byte entries and 8-byte value fields; classic TIFF has
    // 2, 12 and 4.
    bool big = TIFFIsBigTIFF(file->tiff) != 0;
    bool swapped = TIFFIsByteSwapped(file->tiff) != 0;
    auto number = [&](const uint8_t* at, int bytes) {
        uint64_t value = 0;
        // Bytes are gathered little-endian, with the index reversed when swapped: bytes 01 02 give
        // 0x0201, or 0x0102 when swapped.
        for (int i = 0; i < bytes; ++i) value |= uint64_t{at[swapped ? bytes - 1 - i : i]} << (8 * i);
        return value;
    };
    // The machine's order is little-endian here, so "swapped" files are big-endian ones.
    uint8_t count_bytes[8];
    int count_size = big ? 8 : 2, entry_size = big ? 20 : 12, value_size = big ? 8 : 4;
    TK_TRY(tk_stream_seek(file->stream, static_cast<int64_t>(offset)));
    TK_TRY(tk_stream_read_all(file->stream, count_bytes, static_cast<size_t>(count_size)));
    uint64_t entries = number(count_bytes, count_size);
    // The count, every entry and the next-directory offset must all lie in the file: a classic
    // directory at offset 8 with 10 entries needs 2 + 120 + 4 bytes, so a length of at least 134.
    if (!within(offset, count_size + entries * entry_size + value_size, length)) return fmt_corrupt();
    for (uint64_t i = 0; i < entries; ++i) {
        uint8_t entry[20];
        TK_TRY(tk_stream_read_all(file->stream, entry, static_cast<size_t>(entry_size)));
        // An entry is the tag (2 bytes), the type at byte 2, the count at byte 4, and the value or
        // offset at byte 8 (classic) or 12 (BigTIFF).
        uint64_t size = type_size(static_cast<uint32_t>(number(entry + 2, 2)));
        uint64_t count = number(entry + 4, big ? 8 : 4);
        // Entries of unknown type, with a byte size that would overflow, or whose values fit
        // inline are passed over: three SHORTs (6 bytes) in a classic file are at an offset and
        // get checked, while two (4 bytes) are inline.
        if (size == 0 || count > UINT64_MAX / size || count * size <= static_cast<uint64_t>(value_size)) continue;
        if (!within(number(entry + (big ? 12 : 8), value_size), count * size, length)) return fmt_corrupt();
    }
    return nullptr;
}

}  // namespace

tk_err tiff_io_check_extent(TiffFile* file)
{
    int64_t length = 0;
    int64_t position = 0;
    TK_TRY(tk_stream_length(file->stream, &length));
    TK_TRY(tk_stream_tell(file->stream, &position));
    TIFF* tiff = file->tiff;
    // Tiled directories are checked tile by tile, the others strip by strip.
    uint32_t pieces = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (uint32_t i = 0; i < pieces; ++i) {
        uint64_t bytes = TIFFGetStrileByteCount(tiff, i);
        // Pieces with a byte count of 0 are not checked.
        if (bytes && !within(TIFFGetStrileOffset(tiff, i), bytes, static_cast<uint64_t>(length))) return fmt_corrupt();
    }
    tk_err err = check_directory(file, TIFFCurrentDirOffset(tiff), static_cast<uint64_t>(length));
    // libtiff finds the stream where it left it.
    tk_err moved = tk_stream_seek(file->stream, position);
    return err ? err : moved;
}

TiffFile::~TiffFile()
{
    // Closes the file when tiff_io_close has not already done so.
    if (tiff) TIFFClose(tiff);
}

tk_err tiff_io_open(TiffFile* file, tk_stream* stream, const char* name, const char* mode)
{
    file->stream = stream;
    // Cleared so that a message from an earlier operation is not reported as this one's.
    file->message[0] = '\0';
    // libtiff reads its header where the stream stands.
    TK_TRY(tk_stream_seek(stream, 0));
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return tk_make_error(TK_ERR_NO_MEMORY);
    TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, file);
    // A damaged directory may ask for absurd arrays; none may be larger than the image memory.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(mem_limit()));
    // "m": no memory mapping (the stream has none to give).
    char full_mode[8];
    // For example "r" becomes "rm".
    std::snprintf(full_mode, sizeof full_mode, "%sm", mode);
    file->tiff = TIFFClientOpenExt(name, full_mode, file, proc_read, proc_write, proc_seek, proc_close, proc_size,
                                   proc_map, proc_unmap, options);
    // Freed as soon as the open returns, whether it succeeded or failed.
    TIFFOpenOptionsFree(options);
    if (file->tiff) return nullptr;
    tk_err err = tiff_io_error(file);
    // If the open failed with neither a stream failure nor a message, the file is taken to be of
    // another type.
    return err ? err : tk_make_error(FMT_ERR_NOT_TYPE);
}

tk_err tiff_io_error(const TiffFile* file)
{
    // The stream's failure comes before libtiff's message.
    if (file->stream_error) return file->stream_error;
    // The message is passed as a "%s" argument, so any % in it is not read as a format.
    if (file->message[0]) return tk_make_error_text(0, "%s", file->message);
    return nullptr;
}

tk_err tiff_io_close(TiffFile* file, tk_err err)
{
    if (file->tiff) {
        // Closing a file being written flushes it through proc_write, so a failed flush is
        // recorded before tiff_io_error is checked below.
        TIFFClose(file->tiff);
        file->tiff = nullptr;
    }
    return err ? err : tiff_io_error(file);
}

void tiff_io_warn(const TiffFile* file, const char* format, ...)
{
    // Same condition as libtiff's own warnings in on_warning.
    if (tiff_settings.warnings != 1 || file->quiet) return;
    char text[252];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    tk_warn(text);
}
