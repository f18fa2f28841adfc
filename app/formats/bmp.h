// Windows and OS/2 bitmaps: BMP files and header-less DIBs.
#pragma once
#include <cstdint>

#include "app/formats/info.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// The configuration of the BMP format (section "BMP").
struct BmpSettings {
    int32_t os2;            // OS/2: write the 12-byte OS/2 header
    int32_t default_x_res;  // DefaultXRes: dpi for files that state none
    int32_t default_y_res;  // DefaultYRes
};
constexpr BmpSettings BMP_DEFAULTS = {0, 90, 45};
extern BmpSettings bmp_settings;

// Reads the bitmap at the start of STREAM (FILE_LENGTH bytes): with FILE_HEADER a BMP file, else a
// DIB (the same data without the 14-byte file header). Gives a new frame state and the information
// text. 32-bit pixels with an alpha field (version 4 and 5 headers) give an 8-bit mask, unless
// every alpha value is 0 (writers that name the field without using it). Sizes and offsets the file cannot hold give error 283 before anything is allocated.
tk_err bmp_read(tk_stream* stream, bool file_header, int64_t file_length, FrameState** out_state, InfoText* out_info);

// Writes IMAGE as a bitmap, with the file header when FILE_HEADER is set. 2-bit images are
// written at 4 bits. An 8-bit MASK (alpha, the image's size) is kept as the alpha byte of 32-bit
// pixels in a version 5 header, the image widened to 32 bits; other masks, or any mask with the
// OS/2 header, are not written. MASK may be null.
tk_err bmp_write(tk_stream* stream, Image* image, Image* mask, bool file_header);

// Start-up: registers the BMP and DIB formats, the BMP configuration section and its choices
// handler.
tk_err bmp_init();
