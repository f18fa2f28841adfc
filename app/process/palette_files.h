// The palette files of the installation's Palettes folder, offered as palette kinds
// PALETTE_FILE + n by the format change.
#pragma once
#include <cstdint>
#include <string>

#include "app/image/image.h"
#include "toolkit/base/error.h"

// The Palettes folder of the installation.
constexpr const char* PALETTES_FOLDER = "<HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix\\>/Palettes/";

// Lists the regular files of the Palettes folder (every name, with or without a dot; hidden files
// left out), sorted by name so that a palette kind means the same file from run to run. A missing
// folder lists nothing. Names are kept whole, whatever their length.
tk_err scan_palette_files();
// The same for FOLDER (expanded), for tests.
tk_err scan_palette_files_in(const char* folder);
// Number of palette files listed.
int32_t palette_file_count();
// The file name of palette file N, or null.
const char* palette_file_name(int32_t n);
// The palette file called NAME, by its whole file name or by the name the dialog shows (without
// its extension); exact matches first, then ignoring case. -1 when there is none.
int32_t palette_file_find(const char* name);
// The name shown for palette kind KIND: "None", "RGB", "RISC OS", "Optimal", "Linear GS", or the
// palette file's name without its extension (the last "." and what follows; a name without a dot
// whole). Empty for a kind that does not exist.
std::string palette_kind_name(int32_t kind);
// Reads palette file N into IMAGE's palette (depth 8 or less). The count becomes the number of the
// highest colour the file sets plus one, so that every index the conversion stores is a colour of
// the file: colours the file leaves out below that take the colour of the nearest colour it sets
// before them (after them at the start). Entries above stay as they were. A file that cannot be
// read fails with the reader's error; one that sets no colour is an error naming it.
tk_err load_palette_kind_file(int32_t n, Image* image);
