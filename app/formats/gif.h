// GIF files: the header and image blocks, the LZW decoder and encoder, the reader and the writer.
#pragma once
#include <cstdint>

#include "app/formats/info.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// The configuration of the GIF format (section "GIF").
struct GifSettings {
    int32_t interlace;      // Interlace: write interlaced images
    int32_t default_x_res;  // DefaultXRes: dpi of the frames read
    int32_t default_y_res;  // DefaultYRes
};
constexpr GifSettings GIF_DEFAULTS = {0, 90, 45};
extern GifSettings gif_settings;
// The extensions associated with the format (bit n: its nth extension).
extern int32_t gif_association_mask;

// What decoding one image needs, kept with each frame as its extra data so that a frame decodes
// without rereading the blocks before it.
struct GifFrameState {
    int32_t left, top, width, height;  // from the image descriptor
    int32_t packed;                    // the descriptor's packed byte (bit 6: interlaced)
    int32_t palette_entries;           // of the local table, else of the global one
    uint32_t palette[256];             // 0xBBGGRR00
    int32_t transparent;               // 1 when a graphic control extension asked for it
    int32_t transparent_index;
};
static_assert(sizeof(GifFrameState) == 1056);

// The image rows in the order the file holds them: top to bottom, or interlaced in four passes
// (every 8th row from row 0, every 8th from 4, every 4th from 2, every 2nd from 1; a pass whose
// first row lies beyond the image is skipped).
struct GifRowOrder {
    int32_t height;
    bool interlaced;
    int32_t y = 0;  // the current row
    int pass = 0;

    void advance()
    {
        static constexpr int32_t pass_start[4] = {0, 4, 2, 1};
        static constexpr int32_t pass_step[4] = {8, 8, 4, 2};
        if (!interlaced) {
            ++y;
            return;
        }
        y += pass_step[pass];
        while (y >= height && pass < 3) y = pass_start[++pass];
    }
};

// The logical screen's colour table.
struct GifHeader {
    int32_t palette_entries;
    uint32_t palette[256];
};

// Reads the signature, the logical screen descriptor and the global colour table. Error 256 when
// the signature is neither GIF87a nor GIF89a.
tk_err gif_read_header(tk_stream* stream, GifHeader* out_header);
// Reads blocks from the current position up to the next image descriptor and its colour table,
// leaving the stream at the image's LZW minimum code size. *OUT_FOUND is false at the trailer or
// at the end of the file; the end of the file inside a block is error 283.
tk_err gif_next_image(tk_stream* stream, const GifHeader& header, GifFrameState* out_state, bool* out_found);
// Skips the image data at the current position (the code size byte and the data sub-blocks).
tk_err gif_skip_image(tk_stream* stream);
// Bits per pixel that index a palette of ENTRIES colours: 1, 2, 4 or 8.
int32_t gif_depth_of(int32_t entries);

// Decodes the image described by STATE whose data starts at the current position of STREAM
// (FILE_LENGTH bytes long), giving a frame state of X_RES x Y_RES dpi (with a 1-bit mask when
// STATE asks for transparency) and the information text. Error 283 for data that breaks the
// code rules or ends inside the image.
tk_err gif_decode(tk_stream* stream, const GifFrameState& state, int64_t file_length, int32_t x_res, int32_t y_res,
                  FrameState** out_state, InfoText* out_info);

// Writes IMAGE (8 bits or fewer, else error 512) as a GIF file, with a transparent colour for
// the pixels that MASK (1 or 8 bits, or null) leaves clear when a palette index is free for it,
// interlaced when the Interlace setting asks and the image has more than 4 rows.
tk_err gif_write(tk_stream* stream, Image* image, Image* mask);

// Start-up: registers the GIF format, its configuration section and its choices handler.
tk_err gif_init();
