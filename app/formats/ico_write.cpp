// Windows icon and cursor files: the writer of a one-image file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/ico.h"
#include "app/image/palette.h"
#include "app/image/rowconv.h"
#include "toolkit/base/little_endian.h"

namespace {

// The 6-byte header plus one 16-byte entry; the image data starts right after them, at offset 22.
constexpr uint32_t directory_bytes = 6 + 16;

// The first palette index whose entry is black, else 0: what transparent pixels are written as.
uint32_t black_index(const Image* image)
{
    // Only the upper three bytes, where the colour is kept, are compared; the low byte is ignored.
    for (int32_t i = 0; i < image->palette_size; ++i)
        if ((image->palette[i] & 0xFFFFFF00) == 0) return static_cast<uint32_t>(i);
    return 0;
}

}  // namespace

// Writes the directory and the 40-byte bitmap header in one block, then the palette, then the
// colour rows and then the AND mask, each set of rows bottom row first.
tk_err ico_write(tk_stream* stream, Image* image, Image* mask, bool cursor)
{
    // ico_write applies the size check itself as well as ico_save.
    if (image->width > ICO_LARGEST_SAVED || image->height > ICO_LARGEST_SAVED) return tk_make_error(ICO_ERR_TOO_WIDE);
    const int32_t width = image->width, height = image->height, bits = image->bits_per_pixel;
    // 16 and 32 bits are written as 24, and 2 bits as 4; 1, 4, 8 and 24 are kept.
    const int32_t depth = bits == 16 || bits == 32 ? 24 : bits == 2 ? 4 : bits;
    // 16 entries for depth 4 and 256 for depth 8; 24-bit images have no palette.
    const int32_t entries = depth <= 8 ? 1 << depth : 0;
    const uint32_t colour_row = static_cast<uint32_t>((width * depth + 31) / 32 * 4);
    const uint32_t mask_row = static_cast<uint32_t>((width + 31) / 32 * 4);
    // For 32 x 32 at depth 8: colour_row is 32 and mask_row is 4, so 40 + 1024 + 36 * 32 = 2216
    // bytes.
    const uint32_t image_size = 40 + 4 * static_cast<uint32_t>(entries) + (colour_row + mask_row) * static_cast<uint32_t>(height);

    // Zeroed, so the reserved word, the compression and the colours-used field are all 0, and the
    // reader then takes the full palette of the depth.
    uint8_t head[directory_bytes + 40] = {};
    // 1 marks an icon and 2 a cursor.
    tk_put_le16(head + 2, cursor ? 2 : 1);
    tk_put_le16(head + 4, 1);
    uint8_t* entry = head + 6;
    // A width or height of 256 truncates to 0, which the reader turns back into 256.
    entry[0] = static_cast<uint8_t>(width);
    entry[1] = static_cast<uint8_t>(height);
    entry[2] = static_cast<uint8_t>(entries);  // 256 is written as 0
    if (!cursor) {
        tk_put_le16(entry + 4, 1);
        tk_put_le16(entry + 6, static_cast<uint32_t>(depth));
    }
    // A cursor's hotspot goes where an icon has planes and depth: frames keep none, so it is the
    // top left corner.
    tk_put_le32(entry + 8, image_size);
    tk_put_le32(entry + 12, directory_bytes);
    uint8_t* info = head + directory_bytes;
    tk_put_le32(info, 40);
    tk_put_le32(info + 4, static_cast<uint32_t>(width));
    // Doubled, because the stored height covers the colour rows and the mask; the reader halves
    // it.
    tk_put_le32(info + 8, static_cast<uint32_t>(height * 2));
    tk_put_le16(info + 12, 1);
    tk_put_le16(info + 14, static_cast<uint32_t>(depth));
    TK_TRY(tk_stream_write_all(stream, head, sizeof head));

    // Entries past the image's palette_size stay black; the file order is blue, green, red, then
    // 0.
    std::vector<uint8_t> palette(static_cast<size_t>(entries) * 4, 0);
    for (int32_t i = 0; i < entries && i < image->palette_size; ++i) {
        palette[static_cast<size_t>(i) * 4] = static_cast<uint8_t>(palette_blue(image->palette[i]));
        palette[static_cast<size_t>(i) * 4 + 1] = static_cast<uint8_t>(palette_green(image->palette[i]));
        palette[static_cast<size_t>(i) * 4 + 2] = static_cast<uint8_t>(palette_red(image->palette[i]));
    }
    TK_TRY(tk_stream_write_all(stream, palette.data(), palette.size()));

    // The colour rows, bottom first, transparent pixels black.
    const RowConvert context{image->palette, image->palette_size, image->colour_space, nullptr, nullptr, false};
    // A converter is used only when 16 or 32 bits are written as 24.
    const row_convert_fn to_rgb = depth == 24 && bits != 24 ? rowconv_find(bits, 24) : nullptr;
    const uint32_t black = black_index(image);
    // line also serves the mask rows, which are shorter; the spare bytes give the converters room.
    std::vector<uint8_t> line(colour_row + 4), rgb(static_cast<size_t>(width) * 3 + 4), solid(mask_row);
    for (int32_t i = 0; i < height; ++i) {
        const int32_t y = height - 1 - i;
        const uint8_t* row = nullptr;
        const uint8_t* mask_in = nullptr;
        if (mask) TK_TRY(image_rows_read_read(image, y, &row, mask, y, &mask_in));
        else TK_TRY(image_row_read(image, y, &row));
        // The mask, at whatever depth it has, is turned into a 1-bit row where set means solid.
        if (mask) fmt_mask_row_convert(mask_in, mask->bits_per_pixel, solid.data(), 1, solid.size(), width);
        // Cleared each row, so pixels skipped as transparent stay black.
        std::fill(line.begin(), line.end(), 0);
        if (depth == 24) {
            const uint8_t* pixels = row;
            if (to_rgb) {
                to_rgb(&context, row, rgb.data(), width);
                pixels = rgb.data();
            }
            for (int32_t x = 0; x < width; ++x) {
                if (mask && !fmt_pixel_get(solid.data(), 1, x)) continue;  // black
                const uint8_t* p = pixels + static_cast<size_t>(x) * 3;
                line[x * 3] = p[2], line[x * 3 + 1] = p[1], line[x * 3 + 2] = p[0];
            }
        } else {
            for (int32_t x = 0; x < width; ++x) {
                uint32_t value = fmt_pixel_get(row, bits, x);
                // Transparent pixels take the palette's first black entry, or entry 0 when there
                // is none.
                if (mask && !fmt_pixel_get(solid.data(), 1, x)) value = black;
                fmt_pixel_put(line.data(), depth, x, value);
            }
            // Depths below 8 are reordered so the first pixel sits in the high bits, as the file
            // expects.
            if (depth < 8) pixel_order_swap(line.data(), colour_row, depth);
        }
        TK_TRY(tk_stream_write_all(stream, line.data(), colour_row));
        lp_progress(i + 1, int64_t{height} * 2);
    }
    // The AND mask, bottom first: 1 for transparent, the first pixel in the top bit.
    for (int32_t i = 0; i < height; ++i) {
        const int32_t y = height - 1 - i;
        std::fill(line.begin(), line.end(), 0);
        if (mask) {
            const uint8_t* mask_in = nullptr;
            TK_TRY(image_row_read(mask, y, &mask_in));
            fmt_mask_row_convert(mask_in, mask->bits_per_pixel, solid.data(), 1, solid.size(), width);
            // Inverted, so solid 1 becomes file 0 and transparent becomes file 1.
            for (uint32_t b = 0; b < mask_row; ++b) line[b] = static_cast<uint8_t>(~solid[b]);
            // The padding bits past the width, which the inversion set, are cleared.
            fmt_row_clear_tail(line.data(), mask_row, width);
            pixel_order_swap(line.data(), mask_row, 1);
        }
        // With no mask the row stays all 0, so every pixel is opaque.
        TK_TRY(tk_stream_write_all(stream, line.data(), mask_row));
        lp_progress(height + i + 1, int64_t{height} * 2);
    }
    return nullptr;
}
