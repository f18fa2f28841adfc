// PNG files: how libpng meets the program's streams and error blocks.
#pragma once
#include <png.h>

#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// The stream a read or write goes through and the first error met on the way.
struct PngIo {
    tk_stream* stream = nullptr;
    tk_err error = nullptr;
};

// Makes the read or write structures with the program's error handling: every libpng error
// becomes error 1536 ("PNG:<libpng's text>") in IO and jumps back to the setjmp of the caller's
// png_jmpbuf; warnings are dropped. Error 2 when they cannot be made.
tk_err png_io_create_read(PngIo* io, png_structp* out_png, png_infop* out_info);
tk_err png_io_create_write(PngIo* io, png_structp* out_png, png_infop* out_info);

// libpng's read and write callbacks on IO's stream. A short read is a libpng error.
void png_io_read(png_structp png, png_bytep data, size_t length);
void png_io_write(png_structp png, png_bytep data, size_t length);
void png_io_flush(png_structp png);

// The error that ended an operation by a long jump.
tk_err png_io_error(const PngIo* io);
