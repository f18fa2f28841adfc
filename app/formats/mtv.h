// MTV ray tracer pictures: a line "width height", then red, green, blue bytes row by row.
#pragma once
#include <cstdint>

#include "app/formats/default_res.h"
#include "app/formats/info.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// The configuration of the MTV format (section "MTV").
constexpr DefaultRes MTV_DEFAULTS = {90, 45};
extern DefaultRes mtv_settings;
// The MTV extensions associated with the program (bit n: the n-th extension).
extern int32_t mtv_association_mask;

// Reads the MTV file on STREAM into a new 24-bit frame state at the resolution RES, and its
// information text. A first line that is longer than 63 characters or does not hold two positive
// numbers gives error 256 ("Unidentified file type."); pixels the file cannot hold give error 283
// before anything is allocated.
tk_err mtv_read(tk_stream* stream, const DefaultRes& res, FrameState** out_state, InfoText* out_info);
// Writes IMAGE as an MTV file.
tk_err mtv_write(tk_stream* stream, Image* image);

// Start-up: registers the MTV format, its configuration section and its choices handler.
tk_err mtv_init();
