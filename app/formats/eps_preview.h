// The EPS writer's previews: the picture sized and reduced by the preview settings, and its EPSI
// comment lines.
#pragma once
#include <cstdint>

#include "app/formats/eps.h"
#include "toolkit/files/stream.h"

// A new image of IMAGE at the preview's size and colour format (at most 8 bits per pixel). An EPSI
// preview of a picture deeper than 8 bits is made from an 8-bit grey copy. On failure nothing is
// made.
tk_err eps_preview_make(Image* image, const EpsSettings& settings, Image** out_preview);
// Writes PREVIEW (8 bits per pixel or fewer) as an EPSI preview: "%%BeginPreview: width height
// depth lines", each row's samples packed most significant first, 0 being white and the highest
// value black, as hexadecimal in comment lines of at most 38 bytes, then "%%EndPreview".
tk_err eps_preview_write_epsi(tk_stream* stream, Image* preview);
