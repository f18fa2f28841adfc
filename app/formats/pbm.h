// The portable bitmap family: bit, grey and pixel maps, plain and raw (P1 to P6), and PAM (P7).
#pragma once
#include <cstdint>

#include "app/formats/info.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// The configuration of the format (section "PBM").
struct PbmSettings {
    int32_t rawbits;        // Rawbits: write P4, P5, P6 instead of P1, P2, P3
    int32_t default_x_res;  // DefaultXRes: dpi of the frames read
    int32_t default_y_res;  // DefaultYRes
};
constexpr PbmSettings PBM_DEFAULTS = {0, 90, 45};
extern PbmSettings pbm_settings;
// The extensions associated with the format (bit n: its nth extension).
extern int32_t pbm_association_mask;

// Reads the file at the start of STREAM (FILE_LENGTH bytes) into a new frame state and its
// information text. Bit maps give 1 bpp (palette black, white), grey maps 8 bpp with the grey
// ramp, pixel maps 24 bpp; samples are scaled from the file's maximum value to 0-255 (two
// big-endian bytes each above 255), values beyond the maximum counting as the maximum. PAM files
// give the same by their depth, an alpha channel becoming an 8-bit mask (none when every pixel is
// opaque). A bad magic, a maximum value of 0 or above 65535, or a size the file cannot hold is an
// error, found before anything is allocated; a plain file that ends early keeps the rows read.
tk_err pbm_read(tk_stream* stream, int64_t file_length, const PbmSettings& settings, FrameState** out_state,
                InfoText* out_info);

// The kinds the writer chooses between.
enum PbmKind : int32_t { PBM_BIT_MAP = 1, PBM_GREY_MAP = 2, PBM_PIXEL_MAP = 3 };
// The kind IMAGE is written as: a bit map for 1 bpp with a black and a white entry, a grey map for
// 8 bpp or less with only grey entries, else a pixel map.
PbmKind pbm_kind_of(const Image* image);

// Writes IMAGE as the kind pbm_kind_of chooses, raw when RAW is set. With PAM set, writes a PAM
// file instead (raw always), with MASK (1 or 8 bits, may be null) as its alpha channel.
tk_err pbm_write(tk_stream* stream, Image* image, Image* mask, bool raw, bool pam);

// Start-up: registers the format, its configuration section and its choices handler.
tk_err pbm_init();
