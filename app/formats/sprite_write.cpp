// Sprites: writing one image (and its mask) as a sprite file, or as a Draw file holding it.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/reduce.h"
#include "app/formats/sprite.h"
#include "app/image/palette.h"

// The writer's settings, starting from the defaults; the Sprite section's keys point into this
// object.
SpriteSettings sprite_settings = SPRITE_DEFAULTS;

namespace {

// Pixels are converted to Draw units through the resolution: 90 pixels at 90 dpi make 90 * 46080 /
// 90 = 46080 units.
constexpr int32_t draw_units_per_inch = 46080;
// Four magic bytes, two words, 12 creator bytes and four box words: 4 + 8 + 12 + 16 = 40.
constexpr int32_t draw_header_size = 40;
// Six words: the type, the size, two zero words and the two corner words of the box.
constexpr int32_t draw_object_header_size = 24;

// Index into the square and rectangular mode arrays. Depths other than 1, 2 and 4 map to the 8-bit
// slot; callers pass only depths up to 8.
int depth_index(int32_t bits) { return bits == 1 ? 0 : bits == 2 ? 1 : bits == 4 ? 2 : 3; }

// Sprite type numbers of new-format mode words for the depths the writer stores.
int32_t sprite_type_for(int32_t bits, int32_t colour_space)
{
    switch (bits) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 4;
    case 16: return 5;
    default: return colour_space == IMAGE_CMYK ? 7 : 6;  // 24-bit images are stored at 32 bits
    }
}

// Little-endian store, the inverse of the reader's word_at.
void put_word(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

tk_err write_words(tk_stream* stream, std::initializer_list<uint32_t> words)
{
    for (uint32_t word : words) TK_TRY(tk_stream_write_word(stream, word));
    return nullptr;
}

// The sizes of the sprite to write.
struct Plan {
    int32_t depth;         // bits per pixel of the image written
    int32_t stored_depth;  // 32 for 24-bit images
    int64_t palette_bytes;
    int64_t row_words;
    int64_t image_bytes;
    int32_t mask_bits;     // 0, 1, the depth, or 8 for an alpha mask
    bool alpha;            // the mask is an alpha mask (not an 8 bpp image's own-depth mask)
    int64_t mask_row_bytes;
    int64_t mask_bytes;
    int64_t sprite_bytes;
};

// The palette is 2^depth entries of 8 bytes for depths up to 8, so 8 bpp gives 2048 bytes; deeper
// images have none. Rows are padded to whole words: 10 pixels at 4 bpp make 40 bits, so 2 words,
// while 10 pixels at 24 bpp are stored at 32 bits, so 10 words.
tk_err plan_sprite(const Image* image, const Image* mask, Plan* out)
{
    Plan plan{};
    plan.depth = image->bits_per_pixel;
    plan.stored_depth = plan.depth == 24 ? 32 : plan.depth;
    if (plan.depth > 32) return tk_make_error(FMT_ERR_BAD_BITS);
    plan.palette_bytes = plan.depth <= 8 ? (int64_t{1} << plan.depth) * 8 : 0;
    plan.row_words = (int64_t{image->width} * plan.stored_depth + 31) / 32;
    plan.image_bytes = plan.row_words * image->height * 4;
    // An 8-bit mask is written as an alpha mask: one byte per pixel, with rows padded to words.
    if (mask && mask->bits_per_pixel == 8) {
        plan.alpha = true;
        plan.mask_bits = 8;
        plan.mask_row_bytes = (int64_t{image->width} + 3) / 4 * 4;
    } else if (mask) {
        // Deep images and new-format output get a 1-bit mask; otherwise the mask has the image's
        // depth and row size, matching what the reader expects of old-format masks.
        bool one_bit = plan.depth > 8 || sprite_settings.new_format;
        plan.mask_bits = one_bit ? 1 : plan.depth;
        plan.mask_row_bytes = one_bit ? (int64_t{image->width} + 31) / 32 * 4 : plan.row_words * 4;
    }
    // Without a mask, mask_row_bytes is still 0, so the mask takes no bytes.
    plan.mask_bytes = plan.mask_row_bytes * image->height;
    plan.sprite_bytes = SPRITE_HEADER_SIZE + plan.palette_bytes + plan.image_bytes + plan.mask_bytes;
    // Every offset of the file is a 32-bit word.
    if (plan.sprite_bytes + draw_header_size + draw_object_header_size > UINT32_MAX)
        return tk_make_error_text(0, "Image is too large for a sprite file.");
    *out = plan;
    return nullptr;
}

tk_err write_draw_header(tk_stream* stream, const Image* image, const Plan& plan)
{
    // A resolution of 0 or less is taken as 90 dpi, so the divisions below never divide by zero.
    int32_t x_res = image->x_res > 0 ? image->x_res : 90;
    int32_t y_res = image->y_res > 0 ? image->y_res : 90;
    // Draw coordinates are signed words: a picture whose box would not fit one is refused rather
    // than given a box that wraps.
    int64_t x1 = int64_t{image->width} * draw_units_per_inch / x_res;
    int64_t y1 = int64_t{image->height} * draw_units_per_inch / y_res;
    if (x1 > INT32_MAX || y1 > INT32_MAX) return tk_make_error_text(0, "Image is too large for a Draw file at its resolution.");
    TK_TRY(tk_stream_write_all(stream, "Draw", 4));
    // After the magic come two words, a 12-byte creator field and the bounding box from 0,0 to
    // x1,y1.
    TK_TRY(write_words(stream, {201, 0}));
    TK_TRY(tk_stream_write_all(stream, "Quorix      ", 12));
    const auto box_x = static_cast<uint32_t>(x1), box_y = static_cast<uint32_t>(y1);
    TK_TRY(write_words(stream, {0, 0, box_x, box_y}));
    // The object's size covers the sprite plus this 24-byte object header, and it repeats the
    // file's box.
    return write_words(stream, {5, static_cast<uint32_t>(plan.sprite_bytes + draw_object_header_size), 0, 0, box_x, box_y});
}

tk_err write_sprite_header(tk_stream* stream, const Image* image, const Plan& plan, const char* name)
{
    uint8_t header[SPRITE_HEADER_SIZE] = {};
    put_word(header, static_cast<uint32_t>(plan.sprite_bytes));
    char stored_name[13];
    fmt_utf8_to_latin1(name, stored_name, sizeof stored_name);
    // The name is lower-cased; bytes after it stay zero from the initialiser.
    for (int i = 0; i < 12 && stored_name[i]; ++i)
        header[4 + i] = static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(stored_name[i])));
    put_word(header + 16, static_cast<uint32_t>(plan.row_words - 1));
    put_word(header + 20, static_cast<uint32_t>(image->height - 1));
    put_word(header + 24, 0);
    // Bits used in the last word minus 1: 10 pixels at 4 bpp give (40 - 1) % 32 = 7. The left-hand
    // wastage is always written as 0.
    put_word(header + 28, static_cast<uint32_t>((int64_t{image->width} * plan.stored_depth - 1) % 32));
    uint32_t image_offset = static_cast<uint32_t>(SPRITE_HEADER_SIZE + plan.palette_bytes);
    put_word(header + 32, image_offset);
    // The mask follows the image directly; equal offsets tell readers there is no mask.
    put_word(header + 36, plan.mask_bits ? static_cast<uint32_t>(image_offset + plan.image_bytes) : image_offset);
    uint32_t mode;
    // Old mode numbers from the settings are used only for depths up to 8 without NewFormat or an
    // alpha mask. A 90 x 45 dpi image counts as rectangular and takes its mode from rect_modes.
    if (plan.depth <= 8 && !sprite_settings.new_format && !plan.alpha) {
        bool rectangular = image->y_res < image->x_res;
        int index = depth_index(plan.depth);
        mode = static_cast<uint32_t>(rectangular ? sprite_settings.rect_modes[index] : sprite_settings.square_modes[index]);
    } else {
        mode = sprite_mode_word(plan.depth, image->x_res, image->y_res, image->colour_space, plan.alpha);
    }
    put_word(header + 40, mode);
    return tk_stream_write_all(stream, header, sizeof header);
}

// Every entry is written as two identical words. Entries past the image's palette_size are written
// as 0.
tk_err write_palette(tk_stream* stream, const Image* image, const Plan& plan)
{
    int32_t entries = static_cast<int32_t>(plan.palette_bytes / 8);
    std::vector<uint8_t> bytes(static_cast<size_t>(plan.palette_bytes));
    for (int32_t i = 0; i < entries; ++i) {
        uint32_t colour = i < image->palette_size ? image->palette[i] : 0;
        put_word(&bytes[static_cast<size_t>(i) * 8], colour);
        put_word(&bytes[static_cast<size_t>(i) * 8 + 4], colour);
    }
    return tk_stream_write_all(stream, bytes.data(), bytes.size());
}

tk_err write_image_rows(tk_stream* stream, Image* image, const Plan& plan)
{
    // 24-bit pixels are widened to 4 bytes with a zero fourth byte; the buffer is exactly
    // row_words * 4 = width * 4 bytes.
    std::vector<uint8_t> wide(plan.depth == 24 ? static_cast<size_t>(plan.row_words) * 4 : 0);
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(image, y, &row));
        if (plan.depth == 24) {
            for (int32_t x = 0; x < image->width; ++x) {
                std::memcpy(&wide[static_cast<size_t>(x) * 4], row + static_cast<size_t>(x) * 3, 3);
                wide[static_cast<size_t>(x) * 4 + 3] = 0;
            }
            TK_TRY(tk_stream_write_all(stream, wide.data(), wide.size()));
        } else {
            // Other depths are written straight from the image row, row_words words each.
            TK_TRY(tk_stream_write_all(stream, row, static_cast<size_t>(plan.row_words) * 4));
        }
        lp_progress(y + 1, image->height);
    }
    return nullptr;
}

tk_err write_mask_rows(tk_stream* stream, Image* mask, const Plan& plan)
{
    std::vector<uint8_t> out(static_cast<size_t>(plan.mask_row_bytes));
    for (int32_t y = 0; y < mask->height; ++y) {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(mask, y, &row));
        // Converts from the mask's own depth to the plan's mask_bits, filling the padded row
        // width.
        fmt_mask_row_convert(row, mask->bits_per_pixel, out.data(), plan.mask_bits, out.size(), mask->width);
        TK_TRY(tk_stream_write_all(stream, out.data(), out.size()));
    }
    return nullptr;
}

}  // namespace

// Equal resolutions map to 45 (at most 45), 180 (at least 180) or else 90 dpi. A lower y gives 90
// x 45, and a higher y gives 90 x 90. Example: 8 bpp at 90 x 90 without alpha gives 1 | 90<<1 |
// 90<<14 | 4<<27 = 0x201680B5, which sprite_layout reads back as 90 x 90 dpi at type 4, 8 bpp.
uint32_t sprite_mode_word(int32_t bits_per_pixel, int32_t x_res, int32_t y_res, int32_t colour_space, bool alpha)
{
    uint32_t x_dpi = 90, y_dpi = 90;
    if (x_res == y_res) {
        if (x_res <= 45) x_dpi = y_dpi = 45;
        else if (x_res >= 180) x_dpi = y_dpi = 180;
    } else if (y_res < x_res) {
        y_dpi = 45;
    }
    uint32_t type = static_cast<uint32_t>(sprite_type_for(bits_per_pixel, colour_space));
    return 1u | x_dpi << 1 | y_dpi << 14 | type << 27 | (alpha ? 0x80000000u : 0u);
}

tk_err sprite_write(tk_stream* stream, Image* image, Image* mask, const char* name, bool draw)
{
    // Checked before any reduction or output, so nothing is written for such a depth.
    if (image->bits_per_pixel > 32) return tk_make_error(FMT_ERR_BAD_BITS);
    // Deep images go out at 8 bits with the standard colours unless deep sprites are wanted.
    Image* reduced = nullptr;
    // After this the planned depth is at most 8 unless DeepSprites is set.
    if (image->bits_per_pixel > 8 && !sprite_settings.deep_sprites) {
        TK_TRY(reduce_to_standard_256(image, &reduced));
        image = reduced;
    }
    Plan plan{};
    tk_err err = plan_sprite(image, mask, &plan);
    if (!err && draw) err = write_draw_header(stream, image, plan);
    // Count 1, first sprite at 16 and free space at 16 + sprite_bytes. The loader subtracts 4 from
    // the 16, giving 12, so the sprite starts right after these three words.
    if (!err && !draw) err = write_words(stream, {1, 16, static_cast<uint32_t>(16 + plan.sprite_bytes)});
    if (!err) err = write_sprite_header(stream, image, plan, name);
    if (!err) err = write_palette(stream, image, plan);
    if (!err) err = write_image_rows(stream, image, plan);
    if (!err && plan.mask_bits) err = write_mask_rows(stream, mask, plan);
    // Runs on every path; reduced stays null when no reduction was made.
    image_destroy(&reduced);
    return err;
}
