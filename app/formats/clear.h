// RISC OS Clear files: a creator name, the size and depth, a palette for depths of 8 or less, and
// uncompressed pixels of one byte (palette index) or three (red, green, blue).
#pragma once
#include <cstdint>

#include "app/formats/default_res.h"
#include "app/formats/info.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// The configuration of the Clear format (section "Clear").
constexpr DefaultRes CLEAR_DEFAULTS = {90, 90};
extern DefaultRes clear_settings;
// The Clear extensions associated with the program (bit n: the n-th extension).
extern int32_t clear_association_mask;

// The creator version written into Clear files, in hundredths.
constexpr uint32_t CLEAR_WRITER_VERSION = 124;

// Reads the Clear file on STREAM into a new frame state at the resolution RES, and its
// information text. Depths 1, 2 and 4 give images of that depth, 3 a 4-bit image, 5 to 8 an
// 8-bit one (pixel values cut to the file's depth), 9 to 32 a 24-bit one. A width, height or depth
// outside those, or pixels the file cannot hold, give error 283 before anything is allocated.
tk_err clear_read(tk_stream* stream, const DefaultRes& res, FrameState** out_state, InfoText* out_info);
// Writes IMAGE as a Clear file: depth 15 for 16-bit images (three bytes per pixel), 24 for 32-bit
// ones, else the image's depth.
tk_err clear_write(tk_stream* stream, Image* image);

// Start-up: registers the Clear format, its configuration section and its choices handler.
tk_err clear_init();
