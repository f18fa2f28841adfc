// Default palettes.
#include "toolkit/graphics/palettes.h"

#include <algorithm>

namespace {

// Palette words run 0xBBGGRR00; the 1-bit palette is white then black.
constexpr uint32_t default_1bit[2] = {0xFFFFFF00, 0x00000000};
constexpr uint32_t default_2bit[4] = {0xFFFFFF00, 0xDDDDDD00, 0x99999900, 0x00000000};
constexpr uint32_t default_4bit[16] = {
    0xFFFFFF00, 0xDDDDDD00, 0xBBBBBB00, 0x99999900, 0x77777700, 0x55555500, 0x33333300, 0x00000000,
    0x99440000, 0x00EEEE00, 0x00CC0000, 0x0000DD00, 0xBBEEEE00, 0x00885500, 0x00BBFF00, 0xFFBB0000,
};
// The low four bits of each component are zero here, since tk_palette_expand fills them from the
// high four.
constexpr uint32_t default_8bit_base[16] = {
    0x00000000, 0x10101000, 0x20202000, 0x30303000, 0x00004000, 0x10105000, 0x20206000, 0x30307000,
    0x40000000, 0x50101000, 0x60202000, 0x70303000, 0x40004000, 0x50105000, 0x60206000, 0x70307000,
};

}  // namespace

void tk_palette_expand(const uint32_t* base16, uint32_t* out_words)
{
    for (uint32_t index = 0; index < 256; ++index) {
        // Clears the bits that index bits 4-7 decide: red bit 7 (word bit 15), green bits 6-7
        // (22-23) and blue bit 7 (31).
        uint32_t word = base16[index % 16] & ~((1u << 15) | (3u << 22) | (1u << 31));
        if (index & 0x10) word |= 1u << 15;
        if (index & 0x20) word |= 1u << 22;
        if (index & 0x40) word |= 1u << 23;
        if (index & 0x80) word |= 1u << 31;
        // Index 0x90 takes base 0, gets red bit 7 and blue bit 7 (0x80008000), and after the
        // nibble copy becomes 0x88008800.
        word &= 0xF0F0F000;
        out_words[index] = word | ((word >> 4) & 0x0F0F0F00);
    }
}

// For depth 8, OUT_WORDS needs room for 256 entries; other depths leave it untouched.
int32_t tk_default_palette(int32_t bpp, uint32_t* out_words)
{
    switch (bpp) {
    case 1: std::copy(default_1bit, default_1bit + 2, out_words); return 2;
    case 2: std::copy(default_2bit, default_2bit + 4, out_words); return 4;
    case 4: std::copy(default_4bit, default_4bit + 16, out_words); return 16;
    case 8: tk_palette_expand(default_8bit_base, out_words); return 256;
    default: return 0;
    }
}
