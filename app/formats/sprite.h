// Sprites: reading sprite headers and decoding sprites (shared with the Draw reader), and writing a
// frame as a sprite file or as a Draw file around one sprite.
#pragma once
#include <cstdint>

#include "app/formats/info.h"
#include "app/image/image.h"
#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// A sprite header as stored (all values as in the file).
struct SpriteHeader {
    uint32_t next;         // offset to the next sprite: the sprite's size
    char name[13];         // up to 12 characters, ended at the first character below 32
    uint32_t width_words;  // words per row, minus 1
    uint32_t height_rows;  // rows, minus 1
    uint32_t first_bit;    // left-hand wastage
    uint32_t last_bit;     // last bit used in the last word of each row
    uint32_t image_offset;
    uint32_t mask_offset;  // equal to image_offset when there is no mask
    uint32_t mode;         // old mode number or new-format mode word; bit 31: 8-bit alpha mask
};
constexpr int32_t SPRITE_HEADER_SIZE = 44;

// What a header works out to.
struct SpriteLayout {
    bool new_format;
    bool alpha_mask;         // bit 31 of the mode word
    int32_t type;            // new-format sprite type (0 for old format)
    int32_t mode;            // old-format mode number (bit 31 cleared)
    int32_t bits_per_pixel;  // of the image in memory (24 for packed 24-bit sprites)
    int32_t width, height;
    int32_t x_res, y_res;    // dpi
    int32_t first_bit;       // bits dropped from the start of each row (0 for new format)
    int64_t row_bytes;       // stored bytes per row of the image
    int32_t mask_bits;       // stored bits per mask pixel: 0 (no mask), 1, the image's depth or 8
    int64_t mask_row_bytes;  // stored bytes per mask row
    int32_t frame_mask_bits; // depth of the mask in memory: 0, 1, or 8 for alpha masks
    int32_t palette_entries; // palette entries in the file
    int32_t colour_space;    // IMAGE_RGB or IMAGE_CMYK
};

// Reads the 44-byte header at the stream's position.
tk_err sprite_header_read(tk_stream* stream, SpriteHeader* out_header);
// Works out the layout of a sprite from its header. Error 1280 ("Unknown sprite mode.") for an
// old mode number that neither modes.txt nor the standard modes describe, or a new-format type
// without a depth; error 283 for geometry that no sprite can have.
tk_err sprite_layout(const SpriteHeader& header, SpriteLayout* out_layout);
// Decodes the sprite whose header starts at SPRITE_START in a file of FILE_LENGTH bytes into a new
// frame state (image, and mask when the sprite has one), and writes its information text into
// INFO. Offsets and sizes the file cannot hold give error 283 before anything is allocated. Once
// the header has been read INFO is written even when decoding fails (with what the header says).
tk_err sprite_decode(tk_stream* stream, int64_t sprite_start, int64_t file_length, FrameState** out_state,
                     InfoText* out_info);

// The configuration of the sprite writer (section "Sprite").
struct SpriteSettings {
    int32_t square_modes[4];  // Sq1bpp, Sq2bpp, Sq4bpp, Sq8bpp
    int32_t rect_modes[4];    // Rc1bpp, Rc2bpp, Rc4bpp, Rc8bpp
    int32_t deep_sprites;     // DeepSprites
    int32_t new_format;       // NewFormat
};
constexpr SpriteSettings SPRITE_DEFAULTS = {{25, 26, 27, 28}, {0, 8, 12, 15}, 0, 0};
extern SpriteSettings sprite_settings;

// Writes IMAGE (and MASK when not null) as a sprite named NAME (lower-cased, cut to 12
// characters), after a sprite area header, or with DRAW after a Draw file header and sprite object
// header. Images deeper than 8 bits are reduced to the standard 256 colours first unless
// DeepSprites is set. Error 512 before anything is written for a depth the format cannot hold.
tk_err sprite_write(tk_stream* stream, Image* image, Image* mask, const char* name, bool draw);

// The mode word the writer gives an image of BITS_PER_PIXEL bits at the resolution X_RES x Y_RES
// (COLOUR_SPACE chooses between types 6 and 7 at 32 bits); ALPHA adds an 8-bit mask.
uint32_t sprite_mode_word(int32_t bits_per_pixel, int32_t x_res, int32_t y_res, int32_t colour_space, bool alpha);
