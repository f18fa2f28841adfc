// Plotting sprites on a device: at their own pixel size, scaled or mirrored with an optional
// palette of the caller's, or greyed for disabled gadgets. Positions are device pixels. A sprite
// that cannot be found or read, or a destination outside the clip box, draws nothing.
#pragma once
#include <cstdint>

#include "platform/os_dc.h"
#include "toolkit/graphics/sprites.h"

// Plots the sprite at its own pixel size on the current context: X is the left column and Y the
// row of its bottom row (its top row lands on Y - height + 1).
void tk_sprite_plot(const tk_sprite_area* area, tk_sprite_ref sprite, int32_t x, int32_t y);

// Scale factors: the destination size is the sprite's size times x_mul / x_div across and y_mul /
// y_div down (through tk_muldiv). A negative size mirrors the sprite on that axis.
struct tk_scale_factors {
    int32_t x_mul, y_mul, x_div, y_div;
};
// Plots the sprite scaled on the current context, nearest pixel: X is the left column (the right
// end for a negative width) and Y the row just below it (its top row lands on Y - height; with a
// negative height it runs down from Y). PALETTE, when given, holds one palette word (0xBBGGRR00)
// per colour number and replaces the sprite's own colours.
void tk_sprite_plot_scaled(const tk_sprite_area* area, tk_sprite_ref sprite, int32_t x, int32_t y,
                           const tk_scale_factors* factors, const uint32_t* palette);

// As tk_sprite_plot on DC, in the grey of a disabled icon.
void tk_sprite_plot_shaded(const tk_sprite_header* sprite, os_dc dc, int32_t x, int32_t y);

// The sprite's size in pixels; false when it cannot be read.
bool tk_sprite_size(const tk_sprite_header* sprite, int32_t* out_width, int32_t* out_height);
