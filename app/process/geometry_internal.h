// What the geometric edits share among their files.
#pragma once
#include <cstdint>

#include "app/process/geometry.h"

namespace geometry {

// Refuses (with "{GEOBIG}") a picture of WIDTH x HEIGHT at BITS_PER_PIXEL that no image can hold:
// a side below 1 or beyond 32 bits, or a row longer than an image's band can take. Checked before
// anything is allocated.
tk_err check_size(int64_t width, int64_t height, int32_t bits_per_pixel);

// A new state of WIDTH x HEIGHT with SOURCE's depths, and what SOURCE's headers say about the
// pixels (resolution, palette, colour space, placement, profile) for picture and mask.
tk_err make_like(const FrameState* source, int32_t width, int32_t height, FrameState** out_state);

// Replaces *STATE by RESULT (destroying the old state) .
void replace(FrameState** state, FrameState* result);

// Moves the placement of IMAGE by COLUMNS pixels across and ROWS down, in millipoints at its
// resolution, rounded to the nearest.
void move_placement(Image* image, int64_t columns, int64_t rows);

}  // namespace geometry
