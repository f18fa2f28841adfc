// Windows icon and cursor files: the directory, the bitmap and PNG images it points to, and the
// writer of a one-image file.
#pragma once
#include <cstdint>

#include "app/formats/info.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// The configuration of each of the two formats (sections "ICO" and "CUR").
struct IcoSettings {
    int32_t default_x_res;  // DefaultXRes: dpi of the frames read
    int32_t default_y_res;  // DefaultYRes
};
constexpr IcoSettings ICO_DEFAULTS = {90, 90};
extern IcoSettings ico_settings, cur_settings;
// The extensions associated with each format (bit n: its nth extension).
extern int32_t ico_association_mask, cur_association_mask;

// Error number of the writer's size limit ("{EICO0}").
constexpr int32_t ICO_ERR_TOO_WIDE = 1553;
// The largest width and height the writer takes.
constexpr int32_t ICO_LARGEST_SAVED = 255;

// One directory entry.
struct IcoEntry {
    int32_t width, height;  // from the entry's bytes, 0 standing for 256
    int32_t colours;        // colour count byte
    int32_t bit_count;      // planes and bit count words (cursors: the hotspot)
    uint32_t size, offset;  // of the image data
};

// Reads the 6-byte directory header at the start of STREAM and gives the number of entries. No
// entries, or more than the file holds, is an error.
tk_err ico_read_count(tk_stream* stream, int64_t file_length, int32_t* out_count);
// Reads entry N (from 0) of the directory.
tk_err ico_read_entry(tk_stream* stream, int32_t n, IcoEntry* out_entry);
// The depth a frame is shown with before its entry is decoded.
int32_t ico_entry_depth(const IcoEntry& entry);
// Decodes the image ENTRY points to: a bitmap with its AND mask (a 1-bit mask; 32-bit images whose
// fourth bytes are used give an 8-bit alpha mask instead), or a PNG image, through the PNG reader.
// Sizes the file cannot hold are errors found before anything is allocated.
tk_err ico_decode(tk_stream* stream, int64_t file_length, const IcoEntry& entry, int32_t x_res, int32_t y_res,
                  FrameState** out_state, InfoText* out_info);

// Writes IMAGE and its MASK (1 or 8 bits, or null) as an icon (CURSOR false) or cursor file of one
// image. Images of more than ICO_LARGEST_SAVED pixels either way are refused with
// ICO_ERR_TOO_WIDE before anything is written.
tk_err ico_write(tk_stream* stream, Image* image, Image* mask, bool cursor);

// Start-up: registers the ICO and CUR formats, their configuration sections and choices handler.
tk_err ico_init();
