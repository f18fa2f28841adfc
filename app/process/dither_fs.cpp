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
    const uint32_t* palette;
    int32_t count;

    uint8_t find(uint32_t red, uint32_t green, uint32_t blue)
    {
        uint32_t colour = red | green << 8 | blue << 16;
        uint64_t bit = uint64_t{1} << (colour & 63);
        uint64_t& word = known[colour >> 6];
        if (!(word & bit)) {
            index[colour] = static_cast<uint8_t>(nearest_colour_rgb(palette, 0, count - 1, red, green, blue));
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

// One row in one direction. OUT receives palette indexes, or 16-bit pixels for LOOKUP_16.
template <Lookup Mode, bool Simple, typename Out>
void diffuse_row(Diffusion* d, const uint32_t* in, Out* out, bool backwards)
{
    const int32_t width = d->width;
    const int32_t step = backwards ? -1 : 1;
    uint32_t* cells = d->cells.data();
    int32_t carry[3] = {0, 0, 0};
    for (int32_t n = 0, x = backwards ? width - 1 : 0; n < width; ++n, x += step) {
        uint32_t colour = in[x];
        int32_t value[3] = {working(pixel_red(colour), carry[0]), working(pixel_green(colour), carry[1]),
                            working(pixel_blue(colour), carry[2])};
        int32_t error[3];
        if constexpr (Mode == LOOKUP_16) {
            out[x] = static_cast<Out>((value[0] >> 7) | (value[1] >> 7) << 5 | (value[2] >> 7) << 10);
            for (int c = 0; c < 3; ++c) error[c] = value[c] & 0x7F;
        } else {
            uint32_t index;
            if constexpr (Mode == LOOKUP_GREY) {
                index = d->grey_map[value[0] >> 4];
            } else if constexpr (Mode == LOOKUP_EXACT) {
                index = d->exact.find(static_cast<uint32_t>(value[0] >> 4), static_cast<uint32_t>(value[1] >> 4),
                                      static_cast<uint32_t>(value[2] >> 4));
            } else {
                index = d->inverse[(value[0] >> 8) << 8 | (value[1] >> 8) << 4 | (value[2] >> 8)];
            }
            out[x] = static_cast<Out>(index);
            const int32_t* entry = d->entry_value[index];
            for (int c = 0; c < 3; ++c) error[c] = value[c] - entry[c];
        }
        if constexpr (Simple) {
            for (int c = 0; c < 3; ++c) carry[c] = error[c];
        } else {
            uint32_t* own = cells + 3 * (x + 1);
            uint32_t* behind = own - 3 * step;
            uint32_t* ahead = own + 3 * step;
            for (int c = 0; c < 3; ++c) {
                int32_t e = error[c] / 16;
                behind[c] += static_cast<uint32_t>(3 * e);
                own[c] += static_cast<uint32_t>(5 * e);
                int32_t old = static_cast<int32_t>(ahead[c]);
                ahead[c] = static_cast<uint32_t>(e);
                carry[c] = 7 * e + old;
            }
        }
    }
}

template <Lookup Mode, typename Out>
void diffuse(Diffusion* d, const uint32_t* in, Out* out, bool backwards)
{
    if (d->simple)
        diffuse_row<Mode, true>(d, in, out, backwards);
    else
        diffuse_row<Mode, false>(d, in, out, backwards);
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
            d->exact.palette = destination->palette;
            d->exact.count = count;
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
