// Palette tests and builders, and the pixel-order swap of packed rows.
#include "app/image/palette.h"

#include <algorithm>

#include "toolkit/graphics/palettes.h"

namespace {

// The number of palette entries that may be read: none above 8 bits per pixel, otherwise
// palette_size held within 0 to 256, so a size out of range cannot send the loops below past 256
// entries.
int32_t valid_entries(const Image* image)
{
    if (image->bits_per_pixel > 8) return 0;
    return std::clamp(image->palette_size, 0, 256);
}

// The byte with its pixels of FIELD_BITS bits in reverse order.
uint8_t reverse_fields(uint8_t byte, int field_bits)
{
    // The bits of one pixel, e.g. 0x03 for 2 bits. Traced for 2 bits with byte 0xE4 (fields 0, 1,
    // 2, 3 from the low end): field 0 goes to bit 6, 1 to bit 4, 2 to bit 2 and 3 to bit 0, giving
    // 0x1B.
    uint8_t mask = static_cast<uint8_t>((1 << field_bits) - 1);
    uint8_t result = 0;
    for (int position = 0; position < 8; position += field_bits) {
        uint8_t field = static_cast<uint8_t>((byte >> position) & mask);
        result = static_cast<uint8_t>(result | (field << (8 - field_bits - position)));
    }
    return result;
}

}  // namespace

void palette_build_256(const uint32_t base[16], uint32_t out_palette[256]) { tk_palette_expand(base, out_palette); }

bool palette_is_grey(const Image* image)
{
    // Needed ahead of the loop: for deep images valid_entries gives 0, and the empty loop would
    // otherwise report true.
    if (image->bits_per_pixel > 8) return false;
    int32_t count = valid_entries(image);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t word = image->palette[i];
        if (palette_red(word) != palette_green(word) || palette_red(word) != palette_blue(word)) return false;
    }
    return true;
}

bool palette_is_grey_ramp(const Image* image)
{
    int32_t count = valid_entries(image);
    if (count == 0) return false;
    // Sorted in a copy on the stack, so the image's own palette keeps its order.
    uint32_t sorted[256];
    std::copy(image->palette, image->palette + count, sorted);
    // Compares the word without its low byte, blue above green above red, so grey entries sort by
    // level.
    std::sort(sorted, sorted + count, [](uint32_t a, uint32_t b) { return (a >> 8) < (b >> 8); });
    for (int32_t i = 0; i < count; ++i) {
        // With 256 entries the expected red is exactly i, so the 8-bit grey palette of
        // palette_set_grey passes. Only the red part is compared; green and blue are not looked at
        // here.
        int32_t expected = i * 256 / count;
        int32_t red = static_cast<int32_t>(palette_red(sorted[i]));
        if (red - expected > 1 || expected - red > 1) return false;
    }
    return true;
}

int palette_mono_order(const Image* image)
{
    if (image->bits_per_pixel != 1) return 0;
    // Entries 0 and 1 are read whatever palette_size says.
    uint32_t first = image->palette[0];
    uint32_t second = image->palette[1];
    // A word of 0xFFFFFF00 or more has red, green and blue all 255, whatever its low byte; one
    // below 0x100 has all three 0.
    if (first >= 0xFFFFFF00 && second < 0x100) return -1;
    if (first < 0x100 && second >= 0xFFFFFF00) return 1;
    return 0;
}

void palette_set_grey(Image* image, int32_t bits)
{
    // palette_size follows BITS (2 to 256), while the entries written below follow the image's
    // depth.
    bits = std::clamp(bits, 1, 8);
    image->palette_size = 1 << bits;
    switch (image->bits_per_pixel) {
    case 1:
        image->palette[0] = 0x00000000;
        image->palette[1] = 0xFFFFFF00;
        break;
    case 2:
        // Steps of 0x55 give 0, 85, 170 and 255; the 4-bit case's steps of 17 reach 255 at entry
        // 15.
        for (uint32_t i = 0; i < 4; ++i) image->palette[i] = palette_word(i * 0x55, i * 0x55, i * 0x55);
        break;
    case 4:
        for (uint32_t i = 0; i < 16; ++i) image->palette[i] = palette_word(i * 17, i * 17, i * 17);
        break;
    case 8:
        for (uint32_t i = 0; i < 256; ++i) image->palette[i] = palette_word(i, i, i);
        break;
    default: break;
    }
}

void palette_set_default(Image* image)
{
    if (image->bits_per_pixel > 8) return;
    // palette_size is changed only when the toolkit reports a non-zero count.
    if (int32_t count = tk_default_palette(image->bits_per_pixel, image->palette)) image->palette_size = count;
}

void palette_set_cube(Image* image)
{
    const uint32_t levels = image->bits_per_pixel == 8 ? 5 : 2;
    const uint32_t count = levels * levels * levels;
    // level * 255 / (levels - 1), to the nearest integer.
    auto value = [levels](uint32_t level) { return (level * 510 + (levels - 1)) / (2 * (levels - 1)); };
    // Red varies fastest: entry i has red i mod levels, green (i / levels) mod levels, blue i /
    // levels². For 8 bits, entry 7 is red level 2 (128), green level 1 (64), blue 0; the rounding
    // gives 64 for 63.75 and 255 for level 4.
    for (uint32_t i = 0; i < count; ++i)
        image->palette[i] = palette_word(value(i % levels), value((i / levels) % levels),
                                         value((i / (levels * levels)) % levels));
    image->palette_size = static_cast<int32_t>(count);
}

void palette_split(const Image* image, uint8_t* out_red, uint8_t* out_green, uint8_t* out_blue)
{
    int32_t count = valid_entries(image);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t word = image->palette[i];
        // Each array is skipped on its own when null.
        if (out_red) out_red[i] = static_cast<uint8_t>(palette_red(word));
        if (out_green) out_green[i] = static_cast<uint8_t>(palette_green(word));
        if (out_blue) out_blue[i] = static_cast<uint8_t>(palette_blue(word));
    }
}

void pixel_order_swap(uint8_t* bytes, size_t count, int bits_per_pixel)
{
    if (bits_per_pixel != 1 && bits_per_pixel != 2 && bits_per_pixel != 4) return;
    // One table per depth, made on first use.
    static uint8_t tables[5][256];
    static bool made[5];
    uint8_t* table = tables[bits_per_pixel];
    if (!made[bits_per_pixel]) {
        for (int byte = 0; byte < 256; ++byte) table[byte] = reverse_fields(static_cast<uint8_t>(byte), bits_per_pixel);
        made[bits_per_pixel] = true;
    }
    // Reversing twice restores the byte, so the same table converts in both directions.
    for (size_t i = 0; i < count; ++i) bytes[i] = table[bytes[i]];
}

tk_err row_swap_pixel_order(Image* image, int32_t row)
{
    int field_bits = image->bits_per_pixel;
    // Other depths return no error and leave the row as it is.
    if (field_bits != 1 && field_bits != 2 && field_bits != 4) return nullptr;
    uint8_t* bytes = nullptr;
    TK_TRY(image_row_write(image, row, &bytes));
    // The whole row in bytes, the padding of its last word included.
    pixel_order_swap(bytes, static_cast<size_t>(image->row_words) * 4, field_bits);
    return nullptr;
}
