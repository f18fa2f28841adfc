// PNG files: libpng's callbacks on the program's streams and error blocks.
#include "app/formats/png_io.h"

#include "app/formats/png_codec.h"

namespace {

[[noreturn]] void on_error(png_structp png, png_const_charp message)
{
    // The error pointer is the PngIo given when the structures were made.
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    // A stream's own failure, already recorded, says more than libpng's summary of it.
    if (io && !io->error) io->error = tk_make_error_text(PNG_ERR, "PNG:%s", message);
    // Never returns: control goes back to the setjmp of the call in progress, so anything created
    // since must be owned outside that function.
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

}  // namespace

// The info structure is made only when the read structure is; if it fails, the read structure
// stays in OUT_PNG for the caller to destroy.
tk_err png_io_create_read(PngIo* io, png_structp* out_png, png_infop* out_info)
{
    *out_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, io, on_error, on_warning);
    if (*out_png) *out_info = png_create_info_struct(*out_png);
    return *out_png && *out_info ? nullptr : tk_make_error(TK_ERR_NO_MEMORY);
}

tk_err png_io_create_write(PngIo* io, png_structp* out_png, png_infop* out_info)
{
    *out_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, io, on_error, on_warning);
    if (*out_png) *out_info = png_create_info_struct(*out_png);
    return *out_png && *out_info ? nullptr : tk_make_error(TK_ERR_NO_MEMORY);
}

void png_io_read(png_structp png, png_bytep data, size_t length)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    size_t count = 0;
    tk_err err = tk_stream_read(io->stream, data, length, &count);
    // The stream's error is recorded first, so on_error keeps it rather than libpng's text.
    if (err) {
        io->error = err;
        png_error(png, "Read Error");
    }
    // A short read records nothing, so the error becomes "PNG:Read Error: the file ends early".
    if (count < length) png_error(png, "Read Error: the file ends early");
}

void png_io_write(png_structp png, png_bytep data, size_t length)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    tk_err err = tk_stream_write_all(io->stream, data, length);
    if (err) {
        io->error = err;
        png_error(png, "Write Error");
    }
}

void png_io_flush(png_structp) {}

// When nothing was recorded, a plain "PNG:failed".
tk_err png_io_error(const PngIo* io)
{
    return io->error ? io->error : tk_make_error_text(PNG_ERR, "PNG:%s", "failed");
}
