// Reducing deep images to the standard 256 colours, for writers that store at most 8 bits.
#pragma once
#include "app/image/image.h"
#include "toolkit/base/error.h"

// Makes *OUT_IMAGE an 8-bit copy of IMAGE (16, 24 or 32 bits) with the standard 256-colour palette
// of 8-bit sprites, its pixels converted with the remembered settings of Colour > Format (dither and
// options); same size, resolution and colour profile. CMYK pixels are taken to RGB first. The
// caller destroys the copy.
tk_err reduce_to_standard_256(Image* image, Image** out_image);
