// Sprites: reading headers and decoding one sprite into a frame state.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/sprite.h"
#include "app/formats/sprite_modes.h"
#include "app/image/palette.h"

namespace {

// Little-endian word from four bytes; the top byte is widened to uint32_t before its shift so that
// it cannot move into the sign bit of an int.
uint32_t word_at(const uint8_t* bytes) { return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t{bytes[3]} << 24); }

// Bits per pixel of new-format sprite types 1-8 (0: no depth defined).
constexpr int32_t type_depths[16] = {0, 1, 2, 4, 8, 16, 32, 32, 24, 0, 0, 0, 0, 0, 0, 0};
// The only new-format type whose pixels are CMYK; every other type is read as RGB.
constexpr int32_t type_cmyk = 7;

// A stated resolution of 0 would make every later size computation divide by zero.
int32_t usable_dpi(uint32_t dpi) { return dpi ? static_cast<int32_t>(dpi) : 90; }

// Each stored entry is 8 bytes; only its first word is used, with the low byte cleared. At most
// 256 entries are read. Images deeper than 8 bits get no palette, and a sprite with no entries
// gets the default one. An 8 bpp sprite with 16 or 64 entries gets a full 256-colour palette from
// palette_build_256, which is fed the last 16 of 64 entries. Any other count is copied as stored.
tk_err read_palette(tk_stream* stream, int64_t sprite_start, const SpriteLayout& layout, Image* image)
{
    int32_t kept = std::min(layout.palette_entries, 256);
    if (layout.bits_per_pixel > 8) return nullptr;
    if (kept == 0) {
        palette_set_default(image);
        return nullptr;
    }
    uint8_t entries[256 * 8];
    // The palette lies directly after the 44-byte header, before the image.
    TK_TRY(tk_stream_seek(stream, sprite_start + SPRITE_HEADER_SIZE));
    TK_TRY(tk_stream_read_all(stream, entries, static_cast<size_t>(kept) * 8));
    uint32_t colours[256];
    for (int32_t i = 0; i < kept; ++i) colours[i] = word_at(entries + i * 8) & 0xFFFFFF00;
    if (layout.bits_per_pixel == 8 && (kept == 16 || kept == 64)) {
        palette_build_256(kept == 64 ? colours + 48 : colours, image->palette);
        image->palette_size = 256;
        return nullptr;
    }
    std::copy(colours, colours + kept, image->palette);
    image->palette_size = kept;
    return nullptr;
}

tk_err read_image_rows(tk_stream* stream, int64_t sprite_start, const SpriteHeader& header, const SpriteLayout& layout,
                       Image* image)
{
    std::vector<uint8_t> row(static_cast<size_t>(layout.row_bytes));
    size_t stride = static_cast<size_t>(image->row_words) * 4;
    // Example: 20 pixels at 4 bpp use 80 bits of a 3-word (96-bit) row; the clear below zeroes the
    // 16 bits after them.
    int64_t used_bits = static_cast<int64_t>(layout.width) * layout.bits_per_pixel;
    TK_TRY(tk_stream_seek(stream, sprite_start + header.image_offset));
    for (int32_t y = 0; y < layout.height; ++y) {
        TK_TRY(tk_stream_read_all(stream, row.data(), row.size()));
        // Drops the left-hand wastage (0 for new format) so that pixel 0 starts at bit 0 of the
        // row.
        fmt_row_shift_down(row.data(), row.size(), layout.first_bit);
        fmt_row_clear_tail(row.data(), row.size(), used_bits);
        uint8_t* out = nullptr;
        TK_TRY(image_row_write(image, y, &out));
        // Copies the smaller of the two sizes, so neither the stored row nor the image row is
        // overrun when they differ.
        std::memcpy(out, row.data(), std::min(stride, row.size()));
        lp_progress(y + 1, layout.height);
    }
    return nullptr;
}

tk_err read_mask_rows(tk_stream* stream, int64_t sprite_start, const SpriteHeader& header, const SpriteLayout& layout,
                      Image* mask)
{
    std::vector<uint8_t> row(static_cast<size_t>(layout.mask_row_bytes));
    size_t stride = static_cast<size_t>(mask->row_words) * 4;
    TK_TRY(tk_stream_seek(stream, sprite_start + header.mask_offset));
    for (int32_t y = 0; y < layout.height; ++y) {
        TK_TRY(tk_stream_read_all(stream, row.data(), row.size()));
        uint8_t* out = nullptr;
        TK_TRY(image_row_write(mask, y, &out));
        // Alpha masks store one byte per pixel, which is already the in-memory depth, so their
        // rows are copied unchanged.
        if (layout.frame_mask_bits == 8) {
            std::memcpy(out, row.data(), std::min(stride, row.size()));
            continue;
        }
        // Old-format masks share the image's row layout, left-hand wastage included.
        if (!layout.new_format) fmt_row_shift_down(row.data(), row.size(), layout.first_bit);
        // Every other mask is converted from its stored bits per pixel to the 1-bit mask in
        // memory.
        fmt_mask_row_convert(row.data(), layout.mask_bits, out, 1, stride, layout.width);
    }
    return nullptr;
}

// The information text of a sprite; without a LAYOUT (a header that cannot be decoded) the lines
// the header alone gives.
void describe(const SpriteHeader& header, const SpriteLayout* layout, InfoText* info)
{
    // 40 bytes is room for 12 Latin-1 characters at up to two UTF-8 bytes each.
    char name[40];
    fmt_latin1_to_utf8(header.name, name, sizeof name);
    const uint32_t word = header.mode & 0x7FFFFFFF;
    const bool new_format = (word >> 27) != 0;
    const int32_t palette_entries = header.image_offset >= SPRITE_HEADER_SIZE
                                        ? static_cast<int32_t>((header.image_offset - SPRITE_HEADER_SIZE) / 8)
                                        : 0;
    info_clear(info);
    info_add(info, "Acorn sprite file - \"%s\"\n", name);
    if (layout) info_add(info, "%d x %d pixels, %d bpp\n", layout->width, layout->height, layout->bits_per_pixel);
    if (new_format) info_add(info, "Type %d. Palette entries %d\n", static_cast<int>(word >> 27), palette_entries);
    else info_add(info, "Mode %d. Palette entries %d\n", static_cast<int>(word), palette_entries);
    info_add(info, "%s %s. Palette %s.", header.mode >> 31 ? "Alpha" : "Mask",
             header.mask_offset != header.image_offset ? "Yes" : "No", palette_entries ? "Yes" : "No");
}

}  // namespace

tk_err sprite_header_read(tk_stream* stream, SpriteHeader* out_header)
{
    uint8_t bytes[SPRITE_HEADER_SIZE];
    TK_TRY(tk_stream_read_all(stream, bytes, sizeof bytes));
    // Zeroed first, so the 13-byte name is always terminated: at the first control byte or at
    // index 12.
    SpriteHeader header{};
    header.next = word_at(bytes);
    for (int i = 0; i < 12 && bytes[4 + i] >= 32; ++i) header.name[i] = static_cast<char>(bytes[4 + i]);
    header.width_words = word_at(bytes + 16);
    header.height_rows = word_at(bytes + 20);
    header.first_bit = word_at(bytes + 24);
    header.last_bit = word_at(bytes + 28);
    header.image_offset = word_at(bytes + 32);
    header.mask_offset = word_at(bytes + 36);
    header.mode = word_at(bytes + 40);
    *out_header = header;
    return nullptr;
}

// Bit 31 of the mode word flags an alpha mask, and bits 27-30 give the type. Type 0 means old
// format, and the rest of the word is then the mode number. New-format words hold the x and y dpi
// in bits 1-13 and 14-26. Old modes give OS units per pixel, so 2 units gives 180 / 2 = 90 dpi and
// 4 gives 45.
tk_err sprite_layout(const SpriteHeader& header, SpriteLayout* out_layout)
{
    SpriteLayout layout{};
    uint32_t word = header.mode & 0x7FFFFFFF;
    layout.alpha_mask = (header.mode >> 31) != 0;
    layout.type = static_cast<int32_t>((word >> 27) & 15);
    layout.new_format = layout.type != 0;
    int32_t stored_bits = 0;
    if (layout.new_format) {
        stored_bits = type_depths[layout.type];
        if (!stored_bits) return tk_make_error(FMT_ERR_UNKNOWN_MODE);
        layout.x_res = usable_dpi((word >> 1) & 0x1FFF);
        layout.y_res = usable_dpi((word >> 14) & 0x1FFF);
        layout.colour_space = layout.type == type_cmyk ? IMAGE_CMYK : IMAGE_RGB;
    } else {
        SpriteMode mode;
        if (!sprite_mode_find(static_cast<int32_t>(word), &mode)) return tk_make_error(FMT_ERR_UNKNOWN_MODE);
        layout.mode = static_cast<int32_t>(word);
        stored_bits = mode.bits_per_pixel;
        layout.x_res = 180 / mode.x_units;
        layout.y_res = 180 / mode.y_units;
        layout.first_bit = static_cast<int32_t>(header.first_bit);
        layout.colour_space = IMAGE_RGB;
    }
    layout.bits_per_pixel = stored_bits;
    // Nothing is written to *OUT_LAYOUT on this or any later error.
    if (header.first_bit > 31 || header.last_bit > 31) return fmt_corrupt();
    int64_t words = int64_t{header.width_words} + 1;
    int64_t rows = int64_t{header.height_rows} + 1;
    // Example: width_words 2, last_bit 15, first_bit 0 at 4 bpp give 2*32 + 15 + 1 - 0 = 80 bits,
    // so a width of 20. A one-word row whose first_bit exceeds last_bit yields a width below 1,
    // which is refused as corrupt.
    int64_t row_bits = int64_t{header.width_words} * 32 + header.last_bit + 1 - layout.first_bit;
    int64_t width = row_bits / stored_bits;
    // Capping words at 2^26 keeps row_bytes at most 2^28, so row_bytes times a height of up to
    // INT32_MAX still fits in int64 for the bounds checks in sprite_decode.
    if (words > (int64_t{1} << 26) || rows > INT32_MAX || width < 1 || width > INT32_MAX) return fmt_corrupt();
    layout.width = static_cast<int32_t>(width);
    layout.height = static_cast<int32_t>(rows);
    layout.row_bytes = words * 4;
    if (header.image_offset < SPRITE_HEADER_SIZE) return fmt_corrupt();
    // Entries fill the gap between the header and the image at 8 bytes each; an image offset of 44
    // + 128 means 16 entries.
    layout.palette_entries = static_cast<int32_t>((header.image_offset - SPRITE_HEADER_SIZE) / 8);
    if (header.mask_offset != header.image_offset) {
        if (header.mask_offset < SPRITE_HEADER_SIZE) return fmt_corrupt();
        if (layout.alpha_mask) {
            layout.mask_bits = 8;
            // One byte per pixel, with each row rounded up to whole words: a width of 10 gives 12
            // bytes.
            layout.mask_row_bytes = (width + 3) / 4 * 4;
            layout.frame_mask_bits = 8;
        } else {
            layout.mask_bits = layout.new_format ? 1 : stored_bits;
            // A new-format 1-bit mask of width 40 takes (40 + 31) / 32 * 4 = 8 bytes per row. An
            // old-format mask has the image's depth and row size.
            layout.mask_row_bytes = layout.new_format ? (width + 31) / 32 * 4 : layout.row_bytes;
            layout.frame_mask_bits = 1;
        }
    }
    *out_layout = layout;
    return nullptr;
}

tk_err sprite_decode(tk_stream* stream, int64_t sprite_start, int64_t file_length, FrameState** out_state,
                     InfoText* out_info)
{
    *out_state = nullptr;
    SpriteHeader header;
    SpriteLayout layout;
    TK_TRY(tk_stream_seek(stream, sprite_start));
    TK_TRY(sprite_header_read(stream, &header));
    tk_err layout_err = sprite_layout(header, &layout);
    // The info text is written before a layout error is returned, so a failed decode still carries
    // the header's lines.
    describe(header, layout_err ? nullptr : &layout, out_info);
    TK_TRY(layout_err);
    // Both regions are checked against the file length before anything is allocated.
    TK_TRY(fmt_check_within(sprite_start + header.image_offset, layout.row_bytes * layout.height, file_length));
    if (layout.mask_bits)
        TK_TRY(fmt_check_within(sprite_start + header.mask_offset, layout.mask_row_bytes * layout.height, file_length));

    FrameState* state = nullptr;
    // With frame_mask_bits 0 the mask is tested for before use below.
    TK_TRY(state_create_masked(layout.width, layout.height, layout.bits_per_pixel, layout.frame_mask_bits, &state));
    Image* image = state->image;
    image->x_res = layout.x_res;
    image->y_res = layout.y_res;
    image->colour_space = layout.colour_space;
    if (state->mask) {
        state->mask->x_res = layout.x_res;
        state->mask->y_res = layout.y_res;
    }
    // Palette, image rows, then mask rows; any failure destroys the state, so *OUT_STATE stays
    // null.
    tk_err err = read_palette(stream, sprite_start, layout, image);
    if (!err) err = read_image_rows(stream, sprite_start, header, layout, image);
    if (!err && state->mask) err = read_mask_rows(stream, sprite_start, header, layout, state->mask);
    if (err) {
        state_destroy(&state);
        return err;
    }
    *out_state = state;
    return nullptr;
}
