// Palette builders, the nearest-colour search and palette classification.
#include "app/process/palettes.h"

#include <algorithm>

#include "app/image/palette.h"
#include "toolkit/graphics/palettes.h"

namespace {

// The number of palette entries that may be read: none above 8 bits, otherwise palette_size kept
// within 0 to 256. This keeps the 256-slot table in is_linear_grey_palette from overrunning.
int32_t valid_entries(const Image* image)
{
    if (image->bits_per_pixel > 8) return 0;
    return std::clamp(image->palette_size, 0, 256);
}

}  // namespace

void make_rgb_palette(Image* image)
{
    // Depths of 4 and up get the cube; 1 and 2 bits get the grey ramp of their own depth (2 or 4
    // entries).
    if (image->bits_per_pixel >= 4) {
        palette_set_cube(image);
    } else {
        make_linear_grey_palette(image, image->bits_per_pixel);
    }
}

void make_riscos_palette(Image* image) { palette_set_default(image); }

void make_linear_grey_palette(Image* image, int32_t depth)
{
    // Depth is kept to 1..8, so count runs from 2 to 256 and count - 1 is never zero.
    depth = std::clamp(depth, 1, 8);
    const uint32_t count = 1u << depth;
    const uint32_t step = 255 / (count - 1);  // 255, 0x55, 0x11, 1
    for (uint32_t i = 0; i < count; ++i) image->palette[i] = palette_word(i * step, i * step, i * step);
    image->palette_size = static_cast<int32_t>(count);
}

int32_t nearest_colour_rgb(const uint32_t* palette, int32_t first, int32_t last, uint32_t red, uint32_t green,
                           uint32_t blue)
{
    // Starting at 0 makes an empty range (FIRST above LAST) give 0, and the strict comparison
    // keeps the first of equal distances. The largest distance, 14 * 255^2, fits in 32 bits.
    int32_t best = 0;
    uint32_t best_distance = UINT32_MAX;
    for (int32_t i = first; i <= last; ++i) {
        uint32_t word = palette[i];
        int32_t dr = static_cast<int32_t>(palette_red(word)) - static_cast<int32_t>(red);
        int32_t dg = static_cast<int32_t>(palette_green(word)) - static_cast<int32_t>(green);
        int32_t db = static_cast<int32_t>(palette_blue(word)) - static_cast<int32_t>(blue);
        uint32_t distance = static_cast<uint32_t>(3 * dr * dr + 10 * dg * dg + db * db);
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

int32_t nearest_colour(const uint32_t* palette, int32_t first, int32_t last, uint32_t colour)
{
    return nearest_colour_rgb(palette, first, last, palette_red(colour), palette_green(colour), palette_blue(colour));
}

bool is_grey_palette(const Image* image) { return palette_is_grey(image); }

bool is_linear_grey_palette(const Image* image)
{
    int32_t count = valid_entries(image);
    if (count < 2) return false;
    uint32_t levels[256];
    // Only red is compared here, since greyness is checked separately by is_grey_palette. Sorting
    // lets the entries come in any order; with 4 entries the expected ramp is 0, 85, 170, 255.
    for (int32_t i = 0; i < count; ++i) levels[i] = palette_red(image->palette[i]);
    std::sort(levels, levels + count);
    for (int32_t k = 0; k < count; ++k) {
        // Position k of a ramp of COUNT entries from black to white, to the nearest integer.
        int32_t expected = (k * 255 + (count - 1) / 2) / (count - 1);
        int32_t level = static_cast<int32_t>(levels[k]);
        if (level - expected > 1 || expected - level > 1) return false;
    }
    return true;
}

int32_t classify_palette(const Image* image)
{
    if (image->bits_per_pixel > 8) return 0;
    uint32_t standard[256];
    int32_t count = tk_default_palette(image->bits_per_pixel, standard);
    bool same = count > 0;
    // The low byte of each word is ignored. A depth with no standard palette (count 0) never
    // matches, and the RISC OS match is tried before the grey ramp.
    for (int32_t i = 0; same && i < count; ++i) same = (standard[i] >> 8) == (image->palette[i] >> 8);
    if (same) return PALETTE_RISCOS;
    if (is_grey_palette(image) && is_linear_grey_palette(image)) return PALETTE_GREY;
    return PALETTE_OPTIMAL;
}
