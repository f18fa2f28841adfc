// JPEG files: the reader and the writer on libjpeg, with ICC profiles in APP2 markers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/formats/info.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// The configuration of the JPEG format (section "JPEG").
struct JpegSettings {
    int32_t quality;  // Quality: jpeg_set_quality's value for every file written
};
constexpr JpegSettings JPEG_DEFAULTS = {75};
extern JpegSettings jpeg_settings;
// The extensions associated with the format (bit n: its nth extension).
extern int32_t jpeg_association_mask;
// The qualities the options offer.
constexpr int32_t JPEG_LOWEST_QUALITY = 1;
constexpr int32_t JPEG_HIGHEST_QUALITY = 100;

// Reads the JPEG file at the current position of STREAM into a new frame state and its
// information text: grey files give 8 bits with a grey palette, colour files 24-bit RGB, CMYK and
// YCCK files 32-bit CMYK (Adobe's inverted samples turned back). An embedded ICC profile is
// attached to the image. Every libjpeg error, a file that ends early and damaged data among them,
// is the read's error with libjpeg's text.
tk_err jpeg_read_file(tk_stream* stream, FrameState** out_state, InfoText* out_info);

// Writes IMAGE as a baseline JPEG file at the Quality setting: CMYK images as Adobe CMYK,
// palette images whose colours are all grey as greyscale, everything else as colour; the
// resolution in dots per inch and the image's embedded profile in APP2 markers.
tk_err jpeg_write_file(tk_stream* stream, Image* image);

// The ICC profile carried by the APP2 markers MARKERS (each the marker's data): their pieces in
// sequence when every marker names the same count and each number from 1 to that count appears
// exactly once; empty otherwise. Markers too short for their signature are passed over.
std::vector<uint8_t> jpeg_icc_assemble(const std::vector<std::vector<uint8_t>>& markers);
// The APP2 markers' data for PROFILE (SIZE bytes): pieces of at most 65519 bytes, each behind
// "ICC_PROFILE", a NUL, its number from 1 and the count. Empty for an empty profile or one that
// needs more than 255 markers.
std::vector<std::vector<uint8_t>> jpeg_icc_split(const void* profile, size_t size);

// Start-up: registers the JPEG format, its configuration section and its choices handler.
tk_err jpeg_init();
