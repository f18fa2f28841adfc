// Depth conversions of single rows. Every source depth has one function to 32-bit pixels; the
// other targets go through 32 bits in short pieces kept on the stack.
#include "app/image/rowconv.h"

#include <algorithm>
#include <cstring>

namespace {

// Pixels per piece in via_32: 256 words, 1 KB of stack.
constexpr int32_t piece = 256;

uint32_t palette_pixel(const RowConvert* context, uint32_t index)
{
    // A missing palette or an index at or past palette_size gives 0.
    if (!context->palette || static_cast<int32_t>(index) >= context->palette_size) return 0;
    return rowconv_word_to_pixel(context->palette[index]);
}

// Packed palette indexes of BITS bits, leftmost pixel in the low bits of each byte.
template <int Bits>
void packed_to_32(const RowConvert* context, const uint8_t* in, uint8_t* out, int32_t pixels)
{
    constexpr int per_byte = 8 / Bits;
    constexpr uint32_t mask = (1u << Bits) - 1;
    // The palette is converted once per call into this small table and then looked up per pixel.
    uint32_t colours[1 << Bits];
    for (uint32_t i = 0; i <= mask; ++i) colours[i] = palette_pixel(context, i);
    auto* words = reinterpret_cast<uint32_t*>(out);
    int32_t x = 0;
    // Whole bytes first, low bits first: with 2 bits the byte 0xE4 gives indexes 0, 1, 2 and 3 for
    // pixels x to x + 3.
    for (; x + per_byte <= pixels; x += per_byte) {
        uint32_t byte = in[x / per_byte];
        for (int i = 0; i < per_byte; ++i, byte >>= Bits) words[x + i] = colours[byte & mask];
    }
    // A last, partly used byte: its fields beyond PIXELS are ignored.
    if (x < pixels) {
        uint32_t byte = in[x / per_byte];
        for (; x < pixels; ++x, byte >>= Bits) words[x] = colours[byte & mask];
    }
}

void bits8_to_32(const RowConvert* context, const uint8_t* in, uint8_t* out, int32_t pixels)
{
    uint32_t colours[256];
    // All 256 entries are filled; those past palette_size are 0.
    for (uint32_t i = 0; i < 256; ++i) colours[i] = palette_pixel(context, i);
    auto* words = reinterpret_cast<uint32_t*>(out);
    for (int32_t x = 0; x < pixels; ++x) words[x] = colours[in[x]];
}

// 5 bits to 8, so that 31 becomes 255.
inline uint32_t widen5(uint32_t value) { return (value << 3) | (value >> 2); }

void bits16_to_32(const RowConvert*, const uint8_t* in, uint8_t* out, int32_t pixels)
{
    auto* words = reinterpret_cast<uint32_t*>(out);
    for (int32_t x = 0; x < pixels; ++x) {
        // Two bytes, low one first: red in bits 0 to 4, green 5 to 9, blue 10 to 14, bit 15
        // ignored. 0x7FFF becomes 0x00FFFFFF.
        uint32_t pixel = in[2 * x] | (uint32_t{in[2 * x + 1]} << 8);
        words[x] = widen5(pixel & 31) | (widen5((pixel >> 5) & 31) << 8) | (widen5((pixel >> 10) & 31) << 16);
    }
}

void bits24_to_32(const RowConvert*, const uint8_t* in, uint8_t* out, int32_t pixels)
{
    auto* words = reinterpret_cast<uint32_t*>(out);
    // Bytes red, green, blue become the word 0x00BBGGRR.
    for (int32_t x = 0; x < pixels; ++x, in += 3) words[x] = in[0] | (uint32_t{in[1]} << 8) | (uint32_t{in[2]} << 16);
}

void bits32_to_32(const RowConvert* context, const uint8_t* in, uint8_t* out, int32_t pixels)
{
    auto* words = reinterpret_cast<uint32_t*>(out);
    if (context->colour_space != IMAGE_CMYK) {
        // OUT may be IN: the unused top byte is cleared in place.
        for (int32_t x = 0; x < pixels; ++x, in += 4) words[x] = in[0] | (uint32_t{in[1]} << 8) | (uint32_t{in[2]} << 16);
        return;
    }
    // Without a colour transform, ink simply takes light away: each channel is what its ink and
    // the black leave.
    for (int32_t x = 0; x < pixels; ++x, in += 4) {
        uint32_t black = in[3];
        // With cyan 100 and black 50, red is 255 - 150 = 105; with cyan 200 and black 100 the sum
        // is held at 255 and red is 0.
        uint32_t red = 255 - std::min<uint32_t>(255, in[0] + black);
        uint32_t green = 255 - std::min<uint32_t>(255, in[1] + black);
        uint32_t blue = 255 - std::min<uint32_t>(255, in[2] + black);
        words[x] = red | (green << 8) | (blue << 16);
    }
}

// Null for depths with no conversion.
row_convert_fn to_32_of(int32_t bpp)
{
    switch (bpp) {
    case 1: return packed_to_32<1>;
    case 2: return packed_to_32<2>;
    case 4: return packed_to_32<4>;
    case 8: return bits8_to_32;
    case 16: return bits16_to_32;
    case 24: return bits24_to_32;
    case 32: return bits32_to_32;
    default: return nullptr;
    }
}

// Bytes a row of PIXELS pixels of BPP bits starts at for pixel FIRST (FIRST a multiple of 8).
inline int64_t byte_offset(int32_t first, int32_t bpp) { return int64_t{first} * bpp / 8; }

void words_to_24(const uint32_t* words, uint8_t* out, int32_t pixels)
{
    for (int32_t x = 0; x < pixels; ++x, out += 3) {
        // The low three bytes, red first: the inverse of bits24_to_32.
        out[0] = static_cast<uint8_t>(words[x]);
        out[1] = static_cast<uint8_t>(words[x] >> 8);
        out[2] = static_cast<uint8_t>(words[x] >> 16);
    }
}

void words_to_16(const uint32_t* words, uint8_t* out, int32_t pixels)
{
    for (int32_t x = 0; x < pixels; ++x, out += 2) {
        uint32_t word = words[x];
        // The top 5 bits of each component, so 0x00FFFFFF packs to 0x7FFF; values widen5 made come
        // back unchanged.
        uint32_t pixel = ((word >> 3) & 31) | (((word >> 11) & 31) << 5) | (((word >> 19) & 31) << 10);
        out[0] = static_cast<uint8_t>(pixel);
        out[1] = static_cast<uint8_t>(pixel >> 8);
    }
}

// Runs the source's 32-bit conversion on pieces of the row and hands each piece to FINISH.
template <int From, void (*Finish)(const uint32_t*, uint8_t*, int32_t), int To>
void via_32(const RowConvert* context, const uint8_t* in, uint8_t* out, int32_t pixels)
{
    uint32_t words[piece];
    const row_convert_fn first = to_32_of(From);
    for (int32_t x = 0; x < pixels; x += piece) {
        // The last piece is shorter: 600 pixels go as 256, 256 and 88.
        const int32_t count = std::min(piece, pixels - x);
        // X is a multiple of 256, so even at 1 bit per pixel the offset is a whole byte (256
        // pixels are 32 bytes).
        first(context, in + byte_offset(x, From), reinterpret_cast<uint8_t*>(words), count);
        Finish(words, out + byte_offset(x, To), count);
    }
}

inline int32_t clamp_byte(int32_t value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

// 32-bit pixels to colour numbers of BITS bits through the inverse table, with error diffusion
// along the row when the context has an error buffer (the error of each pixel goes to the next).
template <int Bits>
void words_to_indexes(const RowConvert* context, const uint8_t* in, uint8_t* out, int32_t pixels)
{
    constexpr int per_byte = 8 / Bits;
    const auto* words = reinterpret_cast<const uint32_t*>(in);
    // Whole words are cleared, since each pixel is ORed into its byte: 10 pixels at 4 bits are 40
    // bits, rounded to 2 words, 8 bytes. OUT must hold that much.
    std::memset(out, 0, static_cast<size_t>((int64_t{pixels} * Bits + 31) / 32 * 4));
    int32_t carry_red = 0, carry_green = 0, carry_blue = 0;
    // Dithering needs the target palette to learn the colour chosen.
    const bool dither = context->dither && context->target_palette;
    for (int32_t x = 0; x < pixels; ++x) {
        int32_t red = static_cast<int32_t>(words[x] & 0xFF);
        int32_t green = static_cast<int32_t>((words[x] >> 8) & 0xFF);
        int32_t blue = static_cast<int32_t>((words[x] >> 16) & 0xFF);
        if (dither) {
            red = clamp_byte(red + carry_red);
            green = clamp_byte(green + carry_green);
            blue = clamp_byte(blue + carry_blue);
        }
        // The top 5 bits of each component make a 15-bit colour, red lowest, the layout
        // rowconv_inverse_build fills.
        uint32_t index = context->inverse[(red >> 3) | ((green >> 3) << 5) | ((blue >> 3) << 10)];
        if (dither) {
            uint32_t chosen = context->target_palette[index];
            // Half the error goes on to the next pixel only, the division truncating toward zero:
            // red 100 drawn as 60 adds 20 to the next red.
            carry_red = (red - static_cast<int32_t>((chosen >> 8) & 0xFF)) / 2;
            carry_green = (green - static_cast<int32_t>((chosen >> 16) & 0xFF)) / 2;
            carry_blue = (blue - static_cast<int32_t>((chosen >> 24) & 0xFF)) / 2;
        }
        // Pixel x goes in byte x / per_byte at bit (x % per_byte) * Bits, leftmost lowest, the
        // order packed_to_32 reads.
        out[x / per_byte] = static_cast<uint8_t>(out[x / per_byte] | ((index & ((1u << Bits) - 1)) << ((x % per_byte) * Bits)));
    }
}

// Every depth converts to 32 bits, and to 24 and 16 through 32; palette indexes are made only from
// 32 bits. The entry with a null function ends the table.
const RowConversion table[] = {
    {1, 32, packed_to_32<1>},
    {2, 32, packed_to_32<2>},
    {4, 32, packed_to_32<4>},
    {8, 32, bits8_to_32},
    {16, 32, bits16_to_32},
    {24, 32, bits24_to_32},
    {32, 32, bits32_to_32},
    {1, 24, via_32<1, words_to_24, 24>},
    {2, 24, via_32<2, words_to_24, 24>},
    {4, 24, via_32<4, words_to_24, 24>},
    {8, 24, via_32<8, words_to_24, 24>},
    {16, 24, via_32<16, words_to_24, 24>},
    {24, 24, via_32<24, words_to_24, 24>},
    {32, 24, via_32<32, words_to_24, 24>},
    {1, 16, via_32<1, words_to_16, 16>},
    {2, 16, via_32<2, words_to_16, 16>},
    {4, 16, via_32<4, words_to_16, 16>},
    {8, 16, via_32<8, words_to_16, 16>},
    {16, 16, via_32<16, words_to_16, 16>},
    {24, 16, via_32<24, words_to_16, 16>},
    {32, 16, via_32<32, words_to_16, 16>},
    {32, 8, words_to_indexes<8>},
    {32, 4, words_to_indexes<4>},
    {32, 2, words_to_indexes<2>},
    {32, 1, words_to_indexes<1>},
    {0, 0, nullptr},
};

}  // namespace

row_convert_fn rowconv_find(int32_t from_bpp, int32_t to_bpp)
{
    // The first match wins; the search stops at the null entry.
    for (const RowConversion* entry = table; entry->fn; ++entry)
        if (entry->from_bpp == from_bpp && entry->to_bpp == to_bpp) return entry->fn;
    return nullptr;
}

// Callers walk the table up to its entry with a null function.
const RowConversion* rowconv_table() { return table; }

void rowconv_inverse_build(const uint32_t* palette, int32_t count, uint8_t* inverse)
{
    // For each of the 32768 15-bit colours, the nearest palette entry is found by full search.
    for (int32_t colour = 0; colour < 32768; ++colour) {
        const int32_t red = static_cast<int32_t>(widen5(colour & 31));
        const int32_t green = static_cast<int32_t>(widen5((colour >> 5) & 31));
        const int32_t blue = static_cast<int32_t>(widen5((colour >> 10) & 31));
        int32_t best = 0;
        int64_t best_distance = INT64_MAX;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t dr = red - static_cast<int32_t>((palette[i] >> 8) & 0xFF);
            const int32_t dg = green - static_cast<int32_t>((palette[i] >> 16) & 0xFF);
            const int32_t db = blue - static_cast<int32_t>((palette[i] >> 24) & 0xFF);
            // Green weighs 10, red 3, blue 1. The strict comparison keeps the lowest index on a
            // tie, and with COUNT 0 every colour maps to 0.
            const int64_t distance = 3 * dr * dr + 10 * dg * dg + db * db;
            if (distance < best_distance) {
                best_distance = distance;
                best = i;
            }
        }
        inverse[colour] = static_cast<uint8_t>(best);
    }
}
