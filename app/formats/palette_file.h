// Reading and writing RISC OS palette files: a sequence of VDU 19 commands (19, colour, 16, red, green, blue).
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"

// What a palette file holds.
struct PaletteFileData {
    uint32_t entries[256];  // 0xBBGGRR00; entries no command set are 0
    bool set[256];          // which entries a command set
    int32_t size;           // the smallest of 2, 4, 16 and 256 above the highest colour set; 0 for none
    int32_t highest;        // the highest colour set, -1 for none
};

// Reads the palette file at PATH (expanded). Reading stops without error at the end of the file or
// at a byte that starts no command; a command whose third byte is not 16 sets nothing and reading
// goes on after that byte. Open and read errors of the file are returned.
tk_err palette_file_read(const char* path, PaletteFileData* out_data);

// Writes the COUNT (at most 256) entries of ENTRIES to PATH as colour commands: 19, i, 16, red,
// green, blue for each entry i. A failed write leaves no file.
tk_err palette_file_write(const uint32_t* entries, int32_t count, const char* path);
