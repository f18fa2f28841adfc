// RISC OS screen modes of old-format sprites: the list read from modes.txt and the built-in table.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"

// What a screen mode says about the sprites made in it.
struct SpriteMode {
    int32_t mode;          // the mode number
    int32_t x_units;       // OS units per pixel, horizontally (180 / units gives dpi)
    int32_t y_units;       // OS units per pixel, vertically
    int32_t bits_per_pixel;
    uint32_t extra;        // modes.txt's fifth (hexadecimal) value; the highest colour number for
                           // the built-in modes
};

// Reads the mode list from the file PATH (path references are expanded). A missing file leaves the
// list empty and is not an error; a file that exists but cannot be read is. Lines that are empty or
// start with "/" are skipped, as are lines that do not give five numbers ("%d %d %d %d %x") and
// lines whose units or depth could not describe a mode (units below 1, a depth other than 1, 2, 4,
// 8, 16 or 32). Replaces any list read before.
tk_err sprite_modes_load(const char* path);
// Forgets the list read from modes.txt.
void sprite_modes_clear();
// Number of modes in the list read from modes.txt.
int32_t sprite_modes_count();

// Looks MODE (an old-format mode word with bit 31 cleared) up: first in the modes.txt list, then
// among the standard modes of the built-in table (0-49 and 82; larger numbers stand for the same
// modes as their value modulo 128). False, with *OUT_MODE untouched, when neither knows it.
bool sprite_mode_find(int32_t mode, SpriteMode* out_mode);
