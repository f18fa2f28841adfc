// The three ways of filling a converted image, each walking rows top to bottom with progress per
// row. Internal to the format change: callers use dither_image (app/process/format.h).
#pragma once
#include "app/image/image.h"
#include "app/process/format.h"
#include "toolkit/base/error.h"

// The entries of DESTINATION's palette a conversion may store: the count, at most 2^depth.
int32_t dither_usable_entries(const Image* destination);

// No dither: palette to palette through a map of the palettes, colours to a palette through the
// inverse colour map, colours to colours by keeping the top bits.
tk_err dither_plain(Image* source, Image* destination);
// Ordered dither into DESTINATION (8 bits or fewer) with the 16 x 16 threshold matrix. The
// destination's first entries become the grey ramp or colour cube the dither uses; its count grows
// to cover them.
tk_err dither_ordered(Image* source, Image* destination);
// Error diffusion into DESTINATION (16 bits or fewer), with the options of SETTINGS.
tk_err dither_fs(const FormatSettings* settings, Image* source, Image* destination);
