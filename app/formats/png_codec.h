// PNG files: the reader and the writer on libpng.
#pragma once
#include <cstdint>

#include "app/formats/info.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// The configuration of the PNG format (section "PNG").
struct PngSettings {
    int32_t interlace;      // Interlace: write Adam7-interlaced files
    int32_t default_x_res;  // DefaultXRes: dpi of files that state none in pixels per metre
    int32_t default_y_res;  // DefaultYRes
};
constexpr PngSettings PNG_DEFAULTS = {0, 90, 90};
extern PngSettings png_settings;
// The extensions associated with the format (bit n: its nth extension).
extern int32_t png_association_mask;

// Error number of every libpng failure ("PNG:<libpng's text>").
constexpr int32_t PNG_ERR = 1536;

// Reads the PNG file at the current position of STREAM into a new frame state and its
// information text. Palette and grey files of 1, 2, 4 and 8 bits keep their depth (grey with a
// grey palette); 16-bit samples are scaled to 8 bits; RGB gives 24 bits, RGB with alpha 32 bits
// (the alpha in the fourth byte). Transparency (an alpha channel, or a tRNS chunk) gives a mask:
// none when everything is opaque, 1 bit when every pixel is either clear or opaque, else 8 bits.
// Grey with alpha gives an 8-bit grey image with the alpha as its mask.
tk_err png_read_file(tk_stream* stream, FrameState** out_state, InfoText* out_info);

// Writes IMAGE as a PNG file: 8 bits or fewer as a palette file, deeper images as 8-bit RGB, with
// the resolution in pixels per metre and Adam7 interlacing when the Interlace setting asks. With
// a MASK (1 or 8 bits, or null): a palette image whose mask is clear or opaque at every pixel
// keeps its palette, a free index becoming transparent through a tRNS chunk; any other masked
// image is written as RGB with alpha.
tk_err png_write_file(tk_stream* stream, Image* image, Image* mask);

// Pixels per metre of DPI, and dpi of PIXELS_PER_METRE (0 when below 40 per metre, which no
// real resolution gives), both rounded so that every dpi survives any number of round trips.
uint32_t png_pixels_per_metre(int32_t dpi);
int32_t png_dpi_of(uint32_t pixels_per_metre);

// Start-up: registers the PNG format, its configuration section and its choices handler.
tk_err png_init();
