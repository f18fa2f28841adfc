// Reading sprites for plotting and converting their rows to 32-bit pixels.
//
// Sprite rows hold their leftmost pixel in the least significant bits of each byte. Depths up to 8
// are unpacked into colour numbers (one byte each), merged with the mask and looked up in the
// colour table; deeper pixels are turned into 0xFFRRGGBB directly. Each depth has its own small
// row function, chosen once per row from a table.
#include "toolkit/graphics/plot_rows.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "toolkit/graphics/mode.h"
#include "toolkit/graphics/palettes.h"

namespace {

// Which pixels of a row a conversion takes: a run from a first pixel, or a list of pixels (when
// zooming out, only the ones shown). The row functions are made for each, so the loops inline.
struct Run {
    int32_t first;
    int32_t operator()(int32_t i) const { return first + i; }
};
struct Gather {
    const int32_t* pixels;
    int32_t operator()(int32_t i) const { return pixels[i]; }
};

// Colour numbers of COUNT pixels of BPP bits, pixel 0 starting BASE bits into ROW.
template <int Bpp, class At>
void unpack(const uint8_t* row, int64_t base, int32_t count, uint8_t* out, At at)
{
    constexpr unsigned field = (1u << Bpp) - 1;
    if constexpr (Bpp == 8 && std::is_same_v<At, Run>) {
        if ((base & 7) == 0) {
            std::memcpy(out, row + (base >> 3) + at.first, static_cast<size_t>(count));
            return;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const int64_t bit = base + static_cast<int64_t>(at(i)) * Bpp;
        const int64_t byte = bit >> 3;
        const unsigned shift = static_cast<unsigned>(bit & 7);
        unsigned value = row[byte] >> shift;
        // A pixel that starts late in a byte runs on into the next one.
        if (shift + Bpp > 8) value |= static_cast<unsigned>(row[byte + 1]) << (8 - shift);
        out[i] = static_cast<uint8_t>(value & field);
    }
}

template <class At>
using unpack_fn = void (*)(const uint8_t* row, int64_t base, int32_t count, uint8_t* out, At at);

template <class At>
unpack_fn<At> unpacker(int32_t bpp)
{
    switch (bpp) {
    case 1: return unpack<1, At>;
    case 2: return unpack<2, At>;
    case 4: return unpack<4, At>;
    default: return unpack<8, At>;
    }
}

// Deep pixels: 16 bpp holds 5-bit red, green and blue from bit 0; 24 bpp the bytes red, green,
// blue; 32 bpp the word 0x00BBGGRR.
template <class At>
void deep16(const uint8_t* row, int32_t count, uint32_t* out, At at)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* pixel = row + static_cast<int64_t>(at(i)) * 2;
        const uint32_t value = pixel[0] | (static_cast<uint32_t>(pixel[1]) << 8);
        const uint32_t red = value & 31;
        const uint32_t green = (value >> 5) & 31;
        const uint32_t blue = (value >> 10) & 31;
        out[i] = 0xFF000000u | (((red << 3) | (red >> 2)) << 16) | (((green << 3) | (green >> 2)) << 8) |
                 ((blue << 3) | (blue >> 2));
    }
}

template <class At>
void deep24(const uint8_t* row, int32_t count, uint32_t* out, At at)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* pixel = row + static_cast<int64_t>(at(i)) * 3;
        out[i] = 0xFF000000u | (static_cast<uint32_t>(pixel[0]) << 16) | (static_cast<uint32_t>(pixel[1]) << 8) | pixel[2];
    }
}

template <class At>
void deep32(const uint8_t* row, int32_t count, uint32_t* out, At at)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* pixel = row + static_cast<int64_t>(at(i)) * 4;
        out[i] = 0xFF000000u | (static_cast<uint32_t>(pixel[0]) << 16) | (static_cast<uint32_t>(pixel[1]) << 8) | pixel[2];
    }
}

template <class At>
using deep_fn = void (*)(const uint8_t* row, int32_t count, uint32_t* out, At at);

template <class At>
struct DeepFormat {
    int32_t bpp;
    deep_fn<At> convert;
};
template <class At>
constexpr DeepFormat<At> deep_formats[] = {{16, deep16<At>}, {24, deep24<At>}, {32, deep32<At>}};

template <class At>
deep_fn<At> deep_converter(int32_t bpp)
{
    for (const DeepFormat<At>& format : deep_formats<At>)
        if (format.bpp == bpp) return format.convert;
    return nullptr;
}

uint32_t argb_of_word(uint32_t word)
{
    return 0xFF000000u | (((word >> 8) & 0xFF) << 16) | (((word >> 16) & 0xFF) << 8) | ((word >> 24) & 0xFF);
}

// Builds the colour table of a sprite of BPP bits with ENTRIES palette entries at PALETTE.
void build_colours(const uint8_t* entries, int32_t count, int32_t bpp, const uint32_t* given, uint32_t* out)
{
    uint32_t words[256] = {};
    const int32_t numbers = 1 << bpp;
    if (given) {
        std::copy(given, given + numbers, words);
    } else if (count == 0) {
        tk_default_palette(bpp, words);
    } else if (bpp == 8 && (count == 16 || count == 64)) {
        // 16 base colours (the last 16 of 64) make the full 256.
        uint32_t base[16];
        const int32_t from = count == 64 ? 48 : 0;
        for (int32_t i = 0; i < 16; ++i) std::memcpy(&base[i], entries + static_cast<int64_t>(from + i) * 8, 4);
        tk_palette_expand(base, words);
    } else {
        for (int32_t i = 0; i < std::min(count, numbers); ++i) std::memcpy(&words[i], entries + static_cast<int64_t>(i) * 8, 4);
    }
    for (int32_t i = 0; i < numbers; ++i) out[i] = argb_of_word(words[i]);
}

// The first colour number of the table whose colour is RGB, or 0.
uint32_t first_of(const uint32_t* colours, int32_t bpp, uint32_t rgb)
{
    for (int32_t i = 0; i < (1 << bpp); ++i)
        if ((colours[i] & 0xFFFFFF) == rgb) return static_cast<uint32_t>(i);
    return 0;
}

}  // namespace

uint32_t tk_shade_colour(uint32_t rgb)
{
    const uint32_t red = (rgb >> 16) & 0xFF;
    const uint32_t green = (rgb >> 8) & 0xFF;
    const uint32_t blue = rgb & 0xFF;
    const uint32_t luminance = (299 * red + 587 * green + 114 * blue) / 1000;
    const uint32_t grey = luminance * 128 / 255 + 127;
    return 0xFF000000u | (grey << 16) | (grey << 8) | grey;
}

bool tk_sprite_source_read(const tk_sprite_header* sprite, const uint32_t* palette, bool shaded,
                           tk_sprite_source* out_source)
{
    if (!sprite) return false;
    tk_mode_info mode;
    if (!tk_mode_read(sprite->mode, &mode)) return false;
    constexpr int64_t header = sizeof(tk_sprite_header);
    const int64_t size = sprite->next;
    if (size < header || sprite->image < header || sprite->image > size || sprite->mask < header ||
        sprite->width_words < 0 || sprite->height_rows < 0 || sprite->first_bit < 0 || sprite->first_bit > 31 ||
        sprite->last_bit < 0 || sprite->last_bit > 31)
        return false;
    tk_sprite_source& source = *out_source;
    source.bpp = mode.bpp;
    // Deep sprites are new-format ones, which waste no bits on the left.
    source.first_bit = mode.bpp > 8 ? 0 : sprite->first_bit;
    source.row_bytes = (static_cast<int64_t>(sprite->width_words) + 1) * 4;
    const int64_t bits = static_cast<int64_t>(sprite->width_words) * 32 + sprite->last_bit - source.first_bit + 1;
    const int64_t height = static_cast<int64_t>(sprite->height_rows) + 1;
    if (bits < mode.bpp || height > size || source.row_bytes > size) return false;
    source.width = static_cast<int32_t>(bits / mode.bpp);
    source.height = static_cast<int32_t>(height);
    if (sprite->image + source.row_bytes * height > size) return false;
    const auto* base = reinterpret_cast<const uint8_t*>(sprite);
    source.image = base + sprite->image;
    source.shaded = shaded;

    source.mask = nullptr;
    source.mask_bpp = 1;
    source.mask_row_bytes = 0;
    source.mask_first_bit = 0;
    if (sprite->mask != sprite->image && !mode.alpha_mask) {
        // New-format masks have one bit per pixel; old-format ones the image's own depth and rows.
        if (mode.type != 0) {
            source.mask_row_bytes = (static_cast<int64_t>(source.width) + 31) / 32 * 4;
        } else {
            source.mask_bpp = mode.bpp;
            source.mask_row_bytes = source.row_bytes;
            source.mask_first_bit = source.first_bit;
        }
        if (sprite->mask + source.mask_row_bytes * height > size) return false;
        source.mask = base + sprite->mask;
    }

    std::fill(std::begin(source.colours), std::end(source.colours), 0xFF000000u);
    source.transparent = 0;
    if (mode.bpp <= 8) {
        const int32_t entries = static_cast<int32_t>((sprite->image - header) / 8);
        build_colours(base + header, entries, mode.bpp, palette, source.colours);
        if (shaded)
            for (uint32_t& colour : source.colours) colour = tk_shade_colour(colour);
        source.transparent = first_of(source.colours, mode.bpp, shaded ? 0xFFFFFF : 0x000000);
    }
    return true;
}

namespace {

template <class At>
void convert_row(const tk_sprite_source* source, int32_t row, int32_t count, uint32_t* out, uint8_t* indexes,
                 uint8_t* masks, At at)
{
    const uint8_t* image = source->image + source->row_bytes * row;
    if (source->mask) {
        const uint8_t* mask = source->mask + source->mask_row_bytes * row;
        unpacker<At>(source->mask_bpp)(mask, source->mask_first_bit, count, masks, at);
    }
    if (source->bpp <= 8) {
        unpacker<At>(source->bpp)(image, source->first_bit, count, indexes, at);
        if (!source->mask) {
            for (int32_t i = 0; i < count; ++i) out[i] = source->colours[indexes[i]];
            return;
        }
        // Where the mask's bits are set the pixel comes from the image, elsewhere from the
        // transparent colour number; any set bit shows the pixel.
        const uint32_t field = (1u << source->bpp) - 1;
        const bool one_bit = source->mask_bpp == 1 && source->bpp > 1;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t mask = one_bit ? (masks[i] ? field : 0) : masks[i];
            const uint32_t number = (indexes[i] & mask) | (source->transparent & ~mask & field);
            out[i] = mask ? source->colours[number] : 0;
        }
        return;
    }
    deep_fn<At> convert = deep_converter<At>(source->bpp);
    if (!convert) {
        std::fill(out, out + count, 0xFF000000u);
        return;
    }
    convert(image, count, out, at);
    if (source->shaded)
        for (int32_t i = 0; i < count; ++i) out[i] = tk_shade_colour(out[i]);
    if (source->mask)
        for (int32_t i = 0; i < count; ++i)
            if (!masks[i]) out[i] = 0;
}

}  // namespace

void tk_sprite_row_convert(const tk_sprite_source* source, int32_t row, int32_t first, int32_t count, uint32_t* out,
                           uint8_t* indexes, uint8_t* masks)
{
    convert_row(source, row, count, out, indexes, masks, Run{first});
}

void tk_sprite_row_sample(const tk_sprite_source* source, int32_t row, const int32_t* pixels, int32_t count,
                          uint32_t* out, uint8_t* indexes, uint8_t* masks)
{
    convert_row(source, row, count, out, indexes, masks, Gather{pixels});
}
