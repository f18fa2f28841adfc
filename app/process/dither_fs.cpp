// Error diffusion: each pixel takes the colour nearest to its value plus the errors passed on to
// it, and passes its own error on: 7/16 to the next pixel along the row, 3/16, 5/16 and 1/16 to
// the row below (or all of it along the row with the simple spread). Working values are in 1/16
// units of a channel, so the arithmetic is all in integers.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/core/longproc.h"
#include "app/image/palette.h"
#include "app/process/colour_maps.h"
#include "app/process/dither.h"
#include "app/process/palettes.h"
#include "app/process/pixels.h"

namespace {

// How a working value finds its palette entry.
enum Lookup {
    LOOKUP_GREY,     // grey source into a palette with grey levels: by the red value's level
    LOOKUP_EXACT,    // the nearest of all entries, for every colour
    LOOKUP_INVERSE,  // the inverse colour map's cell
    LOOKUP_16,       // no palette: the top five bits of each channel
};

// Remembers the exact nearest entry of each colour once it has been searched for: the result
// depends on the whole 8-bit colour, and photographs repeat their colours a great deal.
struct ExactTable {
    std::vector<uint8_t> index;   // by colour red | green << 8 | blue << 16
    std::vector<uint64_t> known;  // one bit per colour
    NearestSearch search;

    uint8_t find(uint32_t red, uint32_t green, uint32_t blue)
    {
        uint32_t colour = red | green << 8 | blue << 16;
        uint64_t bit = uint64_t{1} << (colour & 63);
        uint64_t& word = known[colour >> 6];
        if (!(word & bit)) {
            index[colour] = static_cast<uint8_t>(nearest_search_find(&search, red, green, blue));
            word |= bit;
        }
        return index[colour];
    }
};

struct Diffusion {
    Lookup lookup;
    bool simple;
    int32_t width;
    uint8_t grey_map[256];
    const uint8_t* inverse;
    ExactTable exact;
    // Per entry and channel, the entry's value in working units: 16 p + (p >> 4).
    int32_t entry_value[256][3];
    // Three cells (red, green, blue) per pixel, plus one margin cell at either end. Kept unsigned:
    // cells at the margins, which are never read back, may gather error without limit.
    std::vector<uint32_t> cells;
};

inline int32_t working(uint32_t channel, int32_t carry)
{
    int32_t value = static_cast<int32_t>(16 * channel) + carry;
    value = std::min(value, 4095);
    return std::max(value, 0);
}

// One channel's share of a pixel's error: 3/16 completes the cell behind (stored), 5/16 goes to
// its own cell, which is the next pixel's cell behind, and the cell ahead becomes 1/16, the next
// pixel's own; the carry takes 7/16 and what the row above left ahead.
struct Channel {
    uint32_t behind;  // the cell behind the pixel, as far as it is summed
    uint32_t own;     // its own cell
    int32_t carry;
};

inline void spread(Channel& channel, int32_t error, uint32_t* behind_cell, uint32_t ahead_cell)
{
    const int32_t e = error / 16;
    *behind_cell = channel.behind + static_cast<uint32_t>(3 * e);
    channel.behind = channel.own + static_cast<uint32_t>(5 * e);
    channel.carry = 7 * e + static_cast<int32_t>(ahead_cell);
    channel.own = static_cast<uint32_t>(e);
}

// One row in one direction. OUT receives palette indexes, or 16-bit pixels for LOOKUP_16.
//
// Of the three cells a pixel touches, the one behind it and its own were touched by the pixel
// before as its own and the one ahead, so they are carried along in registers: each pixel loads
// only the cell ahead (what the row above left there) and stores only the cell behind, whose sum
// is then complete. The cells end up as the rules leave them, one at a time.
template <Lookup Mode, bool Simple, bool Backwards, typename Out>
void diffuse_row(Diffusion* d, const uint32_t* in, Out* out)
{
    const int32_t width = d->width;
    constexpr int32_t step = Backwards ? -1 : 1;
    uint32_t* const cells = d->cells.data();
    const uint8_t* const grey_map = d->grey_map;
    const uint8_t* const inverse = d->inverse;
    const int32_t(*const entry_value)[3] = d->entry_value;
    int32_t x = Backwards ? width - 1 : 0;
    Channel red{}, green{}, blue{};
    if constexpr (!Simple) {
        const uint32_t* behind = cells + 3 * (x + 1 - step);
        const uint32_t* own = cells + 3 * (x + 1);
        red = {behind[0], own[0], 0};
        green = {behind[1], own[1], 0};
        blue = {behind[2], own[2], 0};
    }
    for (int32_t n = 0; n < width; ++n, x += step) {
        const uint32_t colour = in[x];
        const int32_t r = working(pixel_red(colour), red.carry);
        const int32_t g = working(pixel_green(colour), green.carry);
        const int32_t b = working(pixel_blue(colour), blue.carry);
        int32_t error_r, error_g, error_b;
        if constexpr (Mode == LOOKUP_16) {
            out[x] = static_cast<Out>((r >> 7) | (g >> 7) << 5 | (b >> 7) << 10);
            error_r = r & 0x7F;
            error_g = g & 0x7F;
            error_b = b & 0x7F;
        } else {
            uint32_t index;
            if constexpr (Mode == LOOKUP_GREY) {
                index = grey_map[r >> 4];
            } else if constexpr (Mode == LOOKUP_EXACT) {
                index = d->exact.find(static_cast<uint32_t>(r >> 4), static_cast<uint32_t>(g >> 4),
                                      static_cast<uint32_t>(b >> 4));
            } else {
                index = inverse[(r >> 8) << 8 | (g >> 8) << 4 | (b >> 8)];
            }
            out[x] = static_cast<Out>(index);
            const int32_t* entry = entry_value[index];
            error_r = r - entry[0];
            error_g = g - entry[1];
            error_b = b - entry[2];
        }
        if constexpr (Simple) {
            red.carry = error_r;
            green.carry = error_g;
            blue.carry = error_b;
        } else {
            uint32_t* behind = cells + 3 * (x + 1 - step);
            const uint32_t* ahead = cells + 3 * (x + 1 + step);
            spread(red, error_r, behind, ahead[0]);
            spread(green, error_g, behind + 1, ahead[1]);
            spread(blue, error_b, behind + 2, ahead[2]);
        }
    }
    if constexpr (!Simple) {
        // X is one past the last pixel: the last pixel's own cell and the one ahead of it.
        uint32_t* behind = cells + 3 * (x + 1 - step);
        uint32_t* own = cells + 3 * (x + 1);
        behind[0] = red.behind, behind[1] = green.behind, behind[2] = blue.behind;
        own[0] = red.own, own[1] = green.own, own[2] = blue.own;
    }
}

template <Lookup Mode, typename Out>
void diffuse(Diffusion* d, const uint32_t* in, Out* out, bool backwards)
{
    if (d->simple && backwards)
        diffuse_row<Mode, true, true>(d, in, out);
    else if (d->simple)
        diffuse_row<Mode, true, false>(d, in, out);
    else if (backwards)
        diffuse_row<Mode, false, true>(d, in, out);
    else
        diffuse_row<Mode, false, false>(d, in, out);
}

void diffuse_indexes(Diffusion* d, const uint32_t* in, uint8_t* out, bool backwards)
{
    switch (d->lookup) {
    case LOOKUP_GREY: diffuse<LOOKUP_GREY>(d, in, out, backwards); break;
    case LOOKUP_EXACT: diffuse<LOOKUP_EXACT>(d, in, out, backwards); break;
    default: diffuse<LOOKUP_INVERSE>(d, in, out, backwards); break;
    }
}

}  // namespace

tk_err dither_fs(const FormatSettings* settings, Image* source, Image* destination)
{
    const int32_t width = source->width;
    const int32_t depth = destination->bits_per_pixel;
    if (depth > 16) return tk_make_error(5);
    try {
        auto d = std::make_unique<Diffusion>();
        d->simple = settings->simple_spread != 0;
        d->width = width;
        d->cells.assign(3 * (static_cast<size_t>(width) + 2), 0);
        const int32_t count = dither_usable_entries(destination);
        if (depth > 8) {
            d->lookup = LOOKUP_16;
        } else if (source->bits_per_pixel <= 8 && palette_is_grey(source) &&
                   grey_level_map(destination->palette, count, d->grey_map) >= 2) {
            d->lookup = LOOKUP_GREY;
        } else if (settings->exact_colour) {
            d->lookup = LOOKUP_EXACT;
            d->exact.index.assign(size_t{1} << 24, 0);
            d->exact.known.assign(size_t{1} << 18, 0);
            nearest_search_prepare(&d->exact.search, destination->palette, count);
        } else {
            d->lookup = LOOKUP_INVERSE;
            d->inverse = inverse_colour_map(destination->palette, count);
        }
        for (int32_t i = 0; i < 256; ++i) {
            uint32_t word = destination->palette[i];
            uint32_t channels[3] = {palette_red(word), palette_green(word), palette_blue(word)};
            for (int c = 0; c < 3; ++c) d->entry_value[i][c] = static_cast<int32_t>(16 * channels[c] + (channels[c] >> 4));
        }
        std::vector<uint32_t> colours(static_cast<size_t>(width));
        std::vector<uint8_t> indexes(depth <= 8 ? static_cast<size_t>(width) : 0);
        std::vector<uint16_t> pixels(depth > 8 ? static_cast<size_t>(width) : 0);
        for (int32_t y = 0; y < source->height; ++y) {
            const uint8_t* in = nullptr;
            uint8_t* out = nullptr;
            TK_TRY(image_rows_read_write(source, y, &in, destination, y, &out));
            pixels_read_rgb(source, in, colours.data(), width);
            bool backwards = settings->zig_zag && y % 2 == 0;
            if (depth > 8) {
                diffuse<LOOKUP_16>(d.get(), colours.data(), pixels.data(), backwards);
                pixels_write_16(pixels.data(), out, width);
            } else {
                diffuse_indexes(d.get(), colours.data(), indexes.data(), backwards);
                pixels_pack_indices(indexes.data(), depth, out, width);
            }
            lp_step();
        }
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    return nullptr;
}
