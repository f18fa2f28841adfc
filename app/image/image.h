// Images in memory: the header, its band table, row access with copy on write, and frame states.
//
// Pixel layout (rows padded to whole 32-bit words, leftmost pixel in the least significant bits):
//   1, 2, 4 bpp  packed palette indexes, leftmost pixel in the low bits of each byte
//   8 bpp        one palette index per byte
//   16 bpp       two pixels per word, the left one in the low half; red bits 0-4, green 5-9,
//                blue 10-14, bit 15 unused
//   24 bpp       three bytes per pixel: red, green, blue
//   32 bpp       one little-endian word per pixel: red bits 0-7, green 8-15, blue 16-23; with
//                IMAGE_CMYK the bytes from the lowest are cyan, magenta, yellow, black
// Palette words are 0xBBGGRR00 (red in bits 8-15). Row 0 is the top row.
//
// Row pointers stay valid until the next call that may make another band resident or allocate
// memory (any row access, image creation or copy). Code that needs two rows at once uses the pair
// forms, which make both resident first.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"

struct MemBlock;

enum : int32_t {
    IMAGE_RGB = 0,
    IMAGE_CMYK = 1,
};

// Bytes of room for a sprite header in front of the rows of every band block, and spare bytes
// behind them.
constexpr int32_t IMAGE_BAND_HEADER = 44;
constexpr int32_t IMAGE_BAND_SPARE = 16;

// A colour reference: the entry of the colour profile table an image's pixels are in (index -1
// for none) and how they are rendered where they are shown or printed.
struct ColourProfileRef {
    int32_t index;
    int32_t intent;       // 0 perceptual, 1 relative colourimetric, 2 saturation, 3 absolute
    int32_t active;       // colour-managed (the destination of a transform)
    int32_t proofing;     // soft-proof through proof_index first
    int32_t proof_index;  // the proofing profile's entry, or -1
};
static_assert(sizeof(ColourProfileRef) == 20);

// One horizontal strip of rows, held in one memory-manager block.
struct ImageBand {
    MemBlock* block;    // null until the band is first touched
    int32_t stride;     // bytes per row
    int32_t first_row;  // index of the band's first row
    int32_t end_row;    // one past its last row
    int64_t size;       // bytes of the block: rows * stride + 60
};

// An image header and its band table, allocated together as one heap block.
struct Image {
    int32_t bits_per_pixel;  // 1, 2, 4, 8, 16, 24 or 32
    int32_t width;
    int32_t height;
    int32_t x_res;  // dpi
    int32_t y_res;  // dpi
    uint32_t palette[256];
    int32_t palette_size;  // valid palette entries; 0 for images deeper than 8 bits
    int32_t colour_space;  // IMAGE_RGB or IMAGE_CMYK
    int32_t transform[6];  // a, b, c, d in 16.16 fixed point; e, f the origin in millipoints
    ColourProfileRef profile;
    int32_t row_words;   // row stride / 4
    int32_t band_count;
    ImageBand* bands;    // band_count entries, in row order (stored behind the header)
};

// A frame's picture and optional mask, linked into its undo history.
struct FrameState {
    FrameState* next;      // the newer state (redo direction) or null
    FrameState* previous;  // the older state (undo direction) or null
    Image* image;
    Image* mask;           // 1-bit (1 opaque) or 8-bit alpha, same size as the image; or null
};

// --- geometry ---------------------------------------------------------------------------------

// Target band size in bytes (the ChunkSize choice, default 32768). Read when an image is created.
int32_t image_chunk_size();
// Sets the band size for images created from now on; values below 1 are taken as 1.
void image_set_chunk_size(int32_t bytes);

// Row stride in bytes of an image WIDTH pixels wide at BITS_PER_PIXEL: whole 32-bit words.
// 64-bit so that absurd widths can be checked before use.
int64_t image_stride(int64_t width, int32_t bits_per_pixel);

// --- images -------------------------------------------------------------------------------------

// Makes a new image: header and band table zeroed, geometry set from the size and depth and the
// band size in force, transform identity, no colour profile, no pixel memory yet (every row reads
// as zero). Resolution, palette and colour space are 0 for the caller to set. Error 2 ("Not enough
// memory.") when the header cannot be allocated or the size or depth cannot be held (width or
// height below 1, a depth other than 1, 2, 4, 8, 16, 24, 32, a row longer than 2 GB).
tk_err image_create(int32_t width, int32_t height, int32_t bits_per_pixel, Image** out_image);
// Drops the colour profile reference, releases every band block, frees the header and clears
// *IMAGE. Null is accepted.
void image_destroy(Image** image);
// A new image of the same size and depth sharing every band block of SOURCE (each gains one
// reference); resolution, palette, palette size, colour space and transform are copied and a
// colour profile reference is added. A null SOURCE makes nothing (*OUT_COPY null) and succeeds.
tk_err image_copy(const Image* source, Image** out_copy);
// Copies what SOURCE's header says about its pixels beyond their size and depth into DESTINATION:
// resolution, the palette table (entries, count, colour space), transform and colour profile (whose
// reference moves from DESTINATION's old profile to SOURCE's). For an operation that builds a new
// image from an old one.
void image_copy_description(const Image* source, Image* destination);
// Writes zero to every byte of every row (through image_row_write).
tk_err image_clear(Image* image);

// --- rows -----------------------------------------------------------------------------------------

// The band holding ROW (0 <= ROW < height), found by bisection.
ImageBand* image_band_of_row(Image* image, int32_t row);
// Makes the row's band resident and gives the row's address. The row may be shared with other
// images: never write through it. A row outside the image is error 5 ("Memory is corrupt!").
tk_err image_row_read(Image* image, int32_t row, const uint8_t** out_row);
// As image_row_read, but the band is first made private to this image (copied when shared), so
// the row may be written.
tk_err image_row_write(Image* image, int32_t row, uint8_t** out_row);
// Two rows at once, both valid on return (the images may be the same image).
tk_err image_rows_read_read(Image* image_a, int32_t row_a, const uint8_t** out_a, Image* image_b, int32_t row_b,
                            const uint8_t** out_b);
tk_err image_rows_read_write(Image* image_a, int32_t row_a, const uint8_t** out_a, Image* image_b, int32_t row_b,
                             uint8_t** out_b);
tk_err image_rows_write_write(Image* image_a, int32_t row_a, uint8_t** out_a, Image* image_b, int32_t row_b,
                              uint8_t** out_b);

// --- frame states -----------------------------------------------------------------------------------

// A zeroed state holding a new image and no mask.
tk_err state_create(int32_t width, int32_t height, int32_t bits_per_pixel, FrameState** out_state);
// As state_create; when MASK_BITS_PER_PIXEL is above 0 (1 or 8), also a mask of that depth. On
// failure nothing is left allocated and *OUT_STATE is null (so state_destroy on it is harmless).
tk_err state_create_masked(int32_t width, int32_t height, int32_t bits_per_pixel, int32_t mask_bits_per_pixel,
                           FrameState** out_state);
// A new unlinked state whose image and mask share all bands of SOURCE's. On failure nothing is
// left allocated and *OUT_COPY is null.
tk_err state_copy(const FrameState* source, FrameState** out_copy);
// Destroys the image and mask and frees the record; clears *STATE. Null is accepted. The undo
// links are not followed.
void state_destroy(FrameState** state);
// When SOURCE has a mask, DESTINATION gets a copy of it (replacing any mask it had).
tk_err image_copy_mask(const FrameState* source, FrameState* destination);

// --- colour profile references ------------------------------------------------------------------

// IMAGE TO takes FROM's colour profile reference (one more reference to it), letting go of its own:
// a picture made from another (a reduced copy, the result of an edit) keeps its profile.
void image_share_profile(Image* to, const Image* from);

// The functions that count references to the entries of the colour profile table: by default the
// table of app/image/profile_table.h; null restores it.
using image_profile_hook = void (*)(ColourProfileRef* profile);
void image_set_profile_hooks(image_profile_hook add_reference, image_profile_hook drop_reference);
