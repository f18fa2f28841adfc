// Mode information of sprite mode words: the pixel shape and depth of an old screen mode number,
// or the resolution and type of a new-format word.
#pragma once
#include <cstdint>

struct tk_mode_info {
    int32_t os_per_pixel_x;   // OS units per pixel across (180 / dpi, at least 1)
    int32_t os_per_pixel_y;
    int32_t dpi_x, dpi_y;
    int32_t log2_bpp;         // 0-5
    int32_t bpp;              // 1, 2, 4, 8, 16, 24 or 32
    int32_t max_colour;       // the highest colour number (old modes; 2^bpp - 1 for new ones)
    int32_t type;             // the sprite type of a new-format word, 0 for an old mode
    bool cmyk;                // type 7
    bool alpha_mask;          // bit 31: the mask is 8-bit alpha
};

// Mode word bits.
constexpr uint32_t TK_MODE_ALPHA = 0x80000000u;
constexpr uint32_t TK_MODE_TYPE_SHIFT = 27;

// Fills OUT for MODE. False for new-format types that have no depth (9 to 15). Old mode numbers
// the built-in table does not describe plot as 1 x 1 at 1 bpp.
bool tk_mode_read(uint32_t mode, tk_mode_info* out_info);

// Fills OUT for an old screen mode NUMBER from the built-in table, indexed by the number modulo 128:
// the standard modes 0-49 and 82 (so 128-255, 256 and up stand for the same modes as their value
// modulo 128). False for any other number.
bool tk_mode_builtin(int32_t number, tk_mode_info* out_info);
