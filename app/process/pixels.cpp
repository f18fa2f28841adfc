// Reading rows as colours or indexes, and packing indexes and colours back into rows.
#include "app/process/pixels.h"

#include <algorithm>
#include <cstring>

#include "app/image/rowconv.h"

namespace {

// Pixels sit low bits first in each byte. Whole bytes are unpacked first, then the tail from one
// partial byte. With 2 bits and width 6, row[0] gives pixels 0 to 3, and the low four bits of
// row[1] give pixels 4 and 5.
template <int Bits>
void packed_to_rgb(const uint32_t* colours, const uint8_t* row, uint32_t* out, int32_t width)
{
    constexpr int per_byte = 8 / Bits;
    constexpr uint32_t mask = (1u << Bits) - 1;
    int32_t x = 0;
    for (; x + per_byte <= width; x += per_byte) {
        uint32_t byte = row[x / per_byte];
        for (int i = 0; i < per_byte; ++i, byte >>= Bits) out[x + i] = colours[byte & mask];
    }
    // The partial byte is read only when pixels remain, so a width that fills whole bytes reads
    // nothing past them.
    for (uint32_t byte = x < width ? row[x / per_byte] : 0; x < width; ++x, byte >>= Bits) out[x] = colours[byte & mask];
}

template <int Bits>
void packed_to_indices(const uint8_t* row, uint8_t* out, int32_t width)
{
    constexpr int per_byte = 8 / Bits;
    constexpr uint32_t mask = (1u << Bits) - 1;
    int32_t x = 0;
    for (; x + per_byte <= width; x += per_byte) {
        uint32_t byte = row[x / per_byte];
        for (int i = 0; i < per_byte; ++i, byte >>= Bits) out[x + i] = static_cast<uint8_t>(byte & mask);
    }
    for (uint32_t byte = x < width ? row[x / per_byte] : 0; x < width; ++x, byte >>= Bits)
        out[x] = static_cast<uint8_t>(byte & mask);
}

// Index i of a byte goes to bits i * Bits upward, and a partial last byte has zeros above its
// pixels. An index of 2^Bits or more would spill into its neighbour's bits.
template <int Bits>
void indices_to_packed(const uint8_t* indexes, uint8_t* row, int32_t width)
{
    constexpr int per_byte = 8 / Bits;
    int32_t x = 0;
    int32_t byte_index = 0;
    for (; x + per_byte <= width; x += per_byte) {
        uint32_t byte = 0;
        for (int i = 0; i < per_byte; ++i) byte |= uint32_t{indexes[x + i]} << (i * Bits);
        row[byte_index++] = static_cast<uint8_t>(byte);
    }
    if (x < width) {
        uint32_t byte = 0;
        for (int i = 0; x < width; ++x, ++i) byte |= uint32_t{indexes[x]} << (i * Bits);
        row[byte_index++] = static_cast<uint8_t>(byte);
    }
}

// Bytes of whole words that WIDTH pixels of BITS_PER_PIXEL take.
size_t row_bytes(int32_t bits_per_pixel, int32_t width)
{
    return static_cast<size_t>(image_stride(width, bits_per_pixel));
}

}  // namespace

void pixels_read_rgb(const Image* image, const uint8_t* row, uint32_t* out, int32_t width)
{
    // Only depths of 8 or less fill the table, and they fill all 2^depth entries whatever
    // palette_size says; other depths never read it.
    uint32_t colours[256];
    if (image->bits_per_pixel <= 8) {
        int32_t count = 1 << image->bits_per_pixel;
        for (int32_t i = 0; i < count; ++i) colours[i] = pixel_of_word(image->palette[i]);
    }
    switch (image->bits_per_pixel) {
    case 1: packed_to_rgb<1>(colours, row, out, width); break;
    case 2: packed_to_rgb<2>(colours, row, out, width); break;
    case 4: packed_to_rgb<4>(colours, row, out, width); break;
    case 8:
        for (int32_t x = 0; x < width; ++x) out[x] = colours[row[x]];
        break;
    case 16:
        for (int32_t x = 0; x < width; ++x) {
            // Two bytes, low first, hold red in bits 0 to 4, green in bits 5 to 9 and blue in bits
            // 10 to 14. Each channel widens by shifting left 3, so 0x7FFF gives 248, 248, 248.
            uint32_t pixel = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
            out[x] = ((pixel & 31) << 3) | (((pixel >> 5) & 31) << 11) | (((pixel >> 10) & 31) << 19);
        }
        break;
    case 24:
        for (int32_t x = 0; x < width; ++x, row += 3) out[x] = row[0] | (uint32_t{row[1]} << 8) | (uint32_t{row[2]} << 16);
        break;
    case 32:
        // CMYK goes through the 32-to-32 row converter, which writes straight into OUT; other
        // 32-bit rows ignore their fourth byte.
        if (image->colour_space == IMAGE_CMYK) {
            RowConvert context{};
            context.colour_space = IMAGE_CMYK;
            rowconv_find(32, 32)(&context, row, reinterpret_cast<uint8_t*>(out), width);
        } else {
            for (int32_t x = 0; x < width; ++x, row += 4) out[x] = row[0] | (uint32_t{row[1]} << 8) | (uint32_t{row[2]} << 16);
        }
        break;
    default: std::fill(out, out + width, 0u); break;
    }
}

void pixels_read_indices(const uint8_t* row, int32_t bits_per_pixel, uint8_t* out, int32_t width)
{
    switch (bits_per_pixel) {
    case 1: packed_to_indices<1>(row, out, width); break;
    case 2: packed_to_indices<2>(row, out, width); break;
    case 4: packed_to_indices<4>(row, out, width); break;
    // Depth 8, and any other depth given, is copied one byte per index.
    default: std::memcpy(out, row, static_cast<size_t>(width)); break;
    }
}

void pixels_pack_indices(const uint8_t* indexes, int32_t bits_per_pixel, uint8_t* row, int32_t width)
{
    size_t bytes = row_bytes(bits_per_pixel, width);
    // USED is the number of bytes that hold pixels, rounded up, and the rest of the whole-word
    // stride is zeroed. At 4 bits and width 5, the 20 bits take 3 bytes, so the fourth byte of the
    // word is cleared.
    size_t used = (static_cast<size_t>(width) * static_cast<size_t>(bits_per_pixel) + 7) / 8;
    switch (bits_per_pixel) {
    case 1: indices_to_packed<1>(indexes, row, width); break;
    case 2: indices_to_packed<2>(indexes, row, width); break;
    case 4: indices_to_packed<4>(indexes, row, width); break;
    default: std::memcpy(row, indexes, static_cast<size_t>(width)); break;
    }
    std::memset(row + used, 0, bytes - used);
}

void pixels_write_rgb(const uint32_t* colours, int32_t bits_per_pixel, uint8_t* row, int32_t width)
{
    // Only 16, 24 and 32 bits are written; any other depth leaves ROW untouched. ROW moves along
    // as pixels are written, so the final memset clears from just past the last pixel.
    size_t bytes = row_bytes(bits_per_pixel, width);
    uint8_t* start = row;
    switch (bits_per_pixel) {
    case 16:
        for (int32_t x = 0; x < width; ++x, row += 2) {
            uint32_t colour = colours[x];
            // The top five bits of red, green and blue go to bits 0, 5 and 10, the inverse of the
            // reading. White, 0xFFFFFF, gives 0x7FFF.
            uint32_t pixel = ((colour >> 3) & 31) | (((colour >> 11) & 31) << 5) | (((colour >> 19) & 31) << 10);
            row[0] = static_cast<uint8_t>(pixel);
            row[1] = static_cast<uint8_t>(pixel >> 8);
        }
        break;
    case 24:
        for (int32_t x = 0; x < width; ++x, row += 3) {
            row[0] = static_cast<uint8_t>(colours[x]);
            row[1] = static_cast<uint8_t>(colours[x] >> 8);
            row[2] = static_cast<uint8_t>(colours[x] >> 16);
        }
        break;
    case 32:
        for (int32_t x = 0; x < width; ++x, row += 4) {
            // The fourth byte is cleared, and the word is copied in the host's byte order.
            uint32_t colour = colours[x] & 0xFFFFFF;
            std::memcpy(row, &colour, 4);
        }
        break;
    default: return;
    }
    std::memset(row, 0, bytes - static_cast<size_t>(row - start));
}

void pixels_write_16(const uint16_t* pixels, uint8_t* row, int32_t width)
{
    size_t bytes = row_bytes(16, width);
    // Each pixel is stored low byte first, then the stride past 2 * WIDTH bytes is zeroed.
    for (int32_t x = 0; x < width; ++x) {
        row[2 * x] = static_cast<uint8_t>(pixels[x]);
        row[2 * x + 1] = static_cast<uint8_t>(pixels[x] >> 8);
    }
    std::memset(row + 2 * static_cast<size_t>(width), 0, bytes - 2 * static_cast<size_t>(width));
}
