// Windows and OS/2 bitmaps: the writer.
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/bmp.h"
#include "app/formats/codec.h"
#include "app/formats/profile.h"
#include "app/image/palette.h"
#include "app/image/rowconv.h"

namespace {

// These go into the 124-byte header: the colour-space value, chosen by whether a profile is
// embedded; the rendering intent; and the compression value that makes the masks in alpha_masks
// apply.
constexpr uint32_t colour_space_mbed = 0x4D424544;
constexpr uint32_t colour_space_srgb = 0x73524742;
constexpr uint32_t intent_picture = 4;
constexpr uint32_t bi_bitfields = 3;
// Pixels with alpha: blue, green, red, alpha bytes.
constexpr uint32_t alpha_masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

// Low byte first, and put32 writes the low half before the high half, so 0x00000B13 goes out as 13
// 0B 00 00.
void put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Rounded: 72 dpi is the usual 2835 pixels per metre.
uint32_t pixels_per_metre(int32_t dpi) { return static_cast<uint32_t>((int64_t{dpi} * 10000 + 127) / 254); }

// Fills OUT (the stored row) from the image row IN.
void convert_row(const Image* image, const uint8_t* in, uint8_t* out, size_t out_bytes)
{
    int32_t width = image->width;
    switch (image->bits_per_pixel) {
    case 1: case 4: {
        // Only the bytes that hold WIDTH pixels are copied: 5 pixels at 4 bits need 3 bytes. The
        // padding past them is never touched here, so it keeps the zeros the caller's buffer
        // started with.
        size_t bytes = static_cast<size_t>((int64_t{width} * image->bits_per_pixel + 7) / 8);
        std::memcpy(out, in, bytes);
        pixel_order_swap(out, bytes, image->bits_per_pixel);
        break;
    }
    // Memory packs the first 2-bit pixel in the low bits of a byte. Pixel x = 5 reads bits 2-3 of
    // in[1] and lands in the low nibble of out[2], and x = 4 takes the high nibble. The memset is
    // needed because pixels are OR-ed in.
    case 2:  // widened to 4 bits, first pixel in the high nibble
        std::memset(out, 0, out_bytes);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t value = (in[x / 4] >> ((x % 4) * 2)) & 3;
            out[x / 2] = static_cast<uint8_t>(out[x / 2] | value << (x % 2 ? 0 : 4));
        }
        break;
    case 16:
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel = in[x * 2] | (in[x * 2 + 1] << 8);
            // Swaps the 5-bit fields at bits 0-4 and 10-14 and keeps bits 5-9, so 0x001F becomes
            // 0x7C00. Bit 15 is dropped.
            uint32_t swapped = (pixel & 0x03E0) | (pixel & 0x1F) << 10 | (pixel >> 10 & 0x1F);
            out[x * 2] = static_cast<uint8_t>(swapped);
            out[x * 2 + 1] = static_cast<uint8_t>(swapped >> 8);
        }
        break;
    case 24:
        for (int32_t x = 0; x < width; ++x) {
            out[x * 3] = in[x * 3 + 2];
            out[x * 3 + 1] = in[x * 3 + 1];
            out[x * 3 + 2] = in[x * 3];
        }
        break;
    case 32:
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* pixel = in + static_cast<size_t>(x) * 4;
            uint8_t* stored = out + static_cast<size_t>(x) * 4;
            stored[0] = pixel[2];
            stored[1] = pixel[1];
            stored[2] = pixel[0];
            // Without the mask header, the fourth byte of a 32-bit row carries no alpha, so it is
            // zeroed.
            stored[3] = 0;
        }
        break;
    default:  // 8 bits as they are
        std::memcpy(out, in, static_cast<size_t>(width));
        break;
    }
}

// Fills OUT with IMAGE's row IN as blue, green, red and the alpha of the 8-bit MASK row, widening
// any depth through 32-bit colour words (WORDS, one per pixel).
void convert_alpha_row(const Image* image, row_convert_fn to_words, const uint8_t* in, const uint8_t* mask,
                       uint32_t* words, uint8_t* out)
{
    // The context carries the palette and colour space so that TO_WORDS can expand palette images
    // too.
    RowConvert context{};
    context.palette = image->palette;
    context.palette_size = image->palette_size;
    context.colour_space = image->colour_space;
    to_words(&context, in, reinterpret_cast<uint8_t*>(words), image->width);
    for (int32_t x = 0; x < image->width; ++x) {
        uint32_t pixel = words[x];
        uint8_t* stored = out + static_cast<size_t>(x) * 4;
        // Bits 16-23 of each word become the first stored byte and bits 0-7 the third, the order
        // alpha_masks describes. The word's top byte is replaced by the mask value.
        stored[0] = static_cast<uint8_t>(pixel >> 16);
        stored[1] = static_cast<uint8_t>(pixel >> 8);
        stored[2] = static_cast<uint8_t>(pixel);
        stored[3] = mask[x];
    }
}

}  // namespace

tk_err bmp_write(tk_stream* stream, Image* image, Image* mask, bool file_header)
{
    bool os2 = bmp_settings.os2 != 0;
    // An alpha mask goes out as a fourth byte of 32-bit pixels; the OS/2 header has no room for it.
    bool alpha = mask && mask->bits_per_pixel == 8 && !os2 && mask->width == image->width && mask->height == image->height;
    row_convert_fn to_words = alpha ? rowconv_find(image->bits_per_pixel, 32) : nullptr;
    // With alpha, the image's depth must have a converter to 32-bit words. There is no fallback to
    // writing the image without its mask.
    if (alpha && !to_words) return tk_make_error(FMT_ERR_BAD_BITS);
    int32_t depth = alpha ? 32 : image->bits_per_pixel == 2 ? 4 : image->bits_per_pixel;
    if (depth > 32) return tk_make_error(FMT_ERR_BAD_BITS);
    if (os2 && (image->width > 0xFFFF || image->height > 0xFFFF))
        return tk_make_error_text(0, "Image is too large for an OS/2 bitmap.");
    const void* profile = nullptr;
    size_t profile_size = 0;
    if (!os2 && !fmt_profile_bytes(image, &profile, &profile_size)) profile_size = 0;
    // Reads as os2 ? 12 : (profile or alpha ? 124 : 40). Only the 124-byte header has room for the
    // masks and the profile's location.
    int64_t header_size = os2 ? 12 : profile_size || alpha ? 124 : 40;
    // A palette always has the full 2^depth entries, e.g. 16 for a 2-bit image written at depth 4.
    // Entries the image lacks are written as zero.
    int64_t palette_entries = depth <= 8 ? int64_t{1} << depth : 0;
    int64_t palette_bytes = palette_entries * (os2 ? 3 : 4);
    // Rows are padded to whole 4-byte words: 3 pixels at 24 bits take 72 bits, and (72 + 31) / 32
    // * 4 = 12 bytes.
    int64_t row_bytes = (int64_t{image->width} * depth + 31) / 32 * 4;
    int64_t data_offset = (file_header ? 14 : 0) + header_size + palette_bytes + static_cast<int64_t>(profile_size);
    int64_t file_size = data_offset + row_bytes * image->height;
    // The file header stores the total size in 32 bits, so larger results are refused before
    // anything is written.
    if (file_size > UINT32_MAX) return tk_make_error_text(0, "Image is too large for a bitmap file.");

    std::vector<uint8_t> head;
    if (file_header) {
        head.push_back('B');
        head.push_back('M');
        put32(head, static_cast<uint32_t>(file_size));
        put32(head, 0);
        put32(head, static_cast<uint32_t>(data_offset));
    }
    put32(head, static_cast<uint32_t>(header_size));
    if (os2) {
        put16(head, static_cast<uint32_t>(image->width));
        put16(head, static_cast<uint32_t>(image->height));
        put16(head, 1);
        put16(head, static_cast<uint32_t>(depth));
    } else {
        put32(head, static_cast<uint32_t>(image->width));
        put32(head, static_cast<uint32_t>(image->height));
        put16(head, 1);
        put16(head, static_cast<uint32_t>(depth));
        put32(head, alpha ? bi_bitfields : 0);
        put32(head, 0);  // image size
        put32(head, pixels_per_metre(image->x_res));
        put32(head, pixels_per_metre(image->y_res));
        put32(head, 0);  // colours used
        put32(head, 0);  // colours important
        if (header_size == 124) {
            for (uint32_t field : alpha_masks) put32(head, alpha ? field : 0);
            put32(head, profile_size ? colour_space_mbed : colour_space_srgb);
            for (int i = 0; i < 12; ++i) put32(head, 0);  // end points and gammas
            put32(head, intent_picture);
            // The profile's offset counts from the start of the info header. The profile is
            // written straight after the palette, so header_size + palette_bytes points at it.
            put32(head, profile_size ? static_cast<uint32_t>(header_size + palette_bytes) : 0);
            put32(head, static_cast<uint32_t>(profile_size));
            put32(head, 0);
        }
    }
    for (int64_t i = 0; i < palette_entries; ++i) {
        uint32_t colour = i < image->palette_size ? image->palette[i] : 0;
        // The top three bytes of each palette word are written from the highest down. OS/2 entries
        // are three bytes; the others gain a zero fourth byte.
        head.push_back(static_cast<uint8_t>(colour >> 24));
        head.push_back(static_cast<uint8_t>(colour >> 16));
        head.push_back(static_cast<uint8_t>(colour >> 8));
        if (!os2) head.push_back(0);
    }
    TK_TRY(tk_stream_write_all(stream, head.data(), head.size()));
    // This keeps the order header, palette, profile, pixels, which is the order data_offset was
    // computed from.
    if (profile_size) TK_TRY(tk_stream_write_all(stream, profile, profile_size));

    std::vector<uint8_t> stored(static_cast<size_t>(row_bytes), 0);
    std::vector<uint32_t> words(alpha ? static_cast<size_t>(image->width) : 0);
    // Rows go out last row first, so the file starts with the bottom of the image. Progress counts
    // rows done as height - y, ending at height.
    for (int32_t y = image->height - 1; y >= 0; --y) {
        const uint8_t* row = nullptr;
        if (alpha) {
            const uint8_t* mask_row = nullptr;
            // The image row and the mask row with the same index are read in one call.
            TK_TRY(image_rows_read_read(image, y, &row, mask, y, &mask_row));
            convert_alpha_row(image, to_words, row, mask_row, words.data(), stored.data());
        } else {
            TK_TRY(image_row_read(image, y, &row));
            convert_row(image, row, stored.data(), stored.size());
        }
        TK_TRY(tk_stream_write_all(stream, stored.data(), stored.size()));
        lp_progress(image->height - y, image->height);
    }
    return nullptr;
}
