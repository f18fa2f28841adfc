// The default palettes of images and sprites of 8 bits per pixel or fewer, as palette words
// (0xBBGGRR00), and the 256-colour palette built from 16 base colours.
#pragma once
#include <cstdint>

// Writes the default palette of BPP (1, 2, 4 or 8) into OUT_WORDS (room for 256) and returns the
// number of entries (2, 4, 16 or 256); 0 for other depths.
int32_t tk_default_palette(int32_t bpp, uint32_t* out_words);

// The 256-colour palette built from 16 base entries: entry i is base entry (i mod 16) with red bit
// 7 from bit 4 of i, green bits 6 and 7 from bits 5 and 6, blue bit 7 from bit 7, and then the low
// four bits of each component equal to its high four bits.
void tk_palette_expand(const uint32_t* base16, uint32_t* out_words);
