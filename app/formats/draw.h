// RISC OS Draw files: the sprites they hold (sprite and transformed sprite objects at the top
// level) as frames, and a frame written as a Draw file holding one sprite object.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"

// Draw units per inch (1/640 of a point).
constexpr int64_t DRAW_UNITS_PER_INCH = 46080;

// The Draw extensions associated with the program (bit n: the n-th extension).
extern int32_t draw_association_mask;

// The resolution a sprite of LENGTH pixels drawn across a box from LOW to HIGH (Draw units) has:
// LENGTH x 46080 / (HIGH - LOW), or FALLBACK when the box is empty or reversed or the result is
// below 1 dpi or beyond 32 bits.
int32_t draw_box_resolution(int32_t length, int32_t low, int32_t high, int32_t fallback);

// Start-up: registers the Draw format, its (empty) configuration section and its choices handler.
tk_err draw_init();
