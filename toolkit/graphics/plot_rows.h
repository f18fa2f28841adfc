// Sprite rows turned into 32-bit pixels: a sprite checked and read for plotting, and one converter
// per depth, so the plotter's inner loops make no calls per pixel and allocate nothing.
#pragma once
#include <cstdint>

#include "toolkit/graphics/sprites.h"

struct tk_sprite_source {
    const uint8_t* image;      // the top image row
    const uint8_t* mask;       // the top mask row; null without a mask (an alpha mask is not drawn)
    int32_t width, height;     // pixels
    int32_t bpp;               // 1, 2, 4, 8, 16, 24 or 32
    int64_t row_bytes;
    int32_t first_bit;         // where pixel 0 starts in each row
    int32_t mask_bpp;          // 1, or the image's depth for old-format masks
    int64_t mask_row_bytes;
    int32_t mask_first_bit;
    uint32_t transparent;      // the colour number a hidden pixel takes where a mask value is partial
    bool shaded;               // deep pixels are greyed as the colour table is
    uint32_t colours[256];     // 0xFFRRGGBB of each colour number (depths up to 8)
};

// Reads SPRITE for plotting, checked against its own size. PALETTE (palette words, one per colour
// number; null for the sprite's own) replaces its colours; SHADED greys them as for a disabled
// icon. False for a damaged sprite or one of no known depth.
bool tk_sprite_source_read(const tk_sprite_header* sprite, const uint32_t* palette, bool shaded,
                           tk_sprite_source* out_source);

// Converts COUNT pixels of ROW (0 = top) from pixel FIRST to 0xAARRGGBB: alpha 255 for shown
// pixels, and the whole pixel 0 for those the mask hides. INDEXES and MASKS are scratch buffers of
// COUNT bytes each.
void tk_sprite_row_convert(const tk_sprite_source* source, int32_t row, int32_t first, int32_t count, uint32_t* out,
                           uint8_t* indexes, uint8_t* masks);

// The same for the COUNT pixels listed in PIXELS (a zoomed-out row takes only those it shows).
void tk_sprite_row_sample(const tk_sprite_source* source, int32_t row, const int32_t* pixels, int32_t count,
                          uint32_t* out, uint8_t* indexes, uint8_t* masks);

// The grey of a disabled icon for a colour 0x..RRGGBB: 127 to 255 by luminance, as 0xFFGGGGGG.
uint32_t tk_shade_colour(uint32_t rgb);
