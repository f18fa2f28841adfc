// Shears: every row shifted across by a fractional amount that grows down the picture, blending
// neighbouring pixels with 12-bit weights (or shifting whole pixels with the Nearest filter), and
// the uncovered pixels filled. Rows do not depend on one another, so two threads share them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "app/core/choices.h"
#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/process/colour_maps.h"
#include "app/process/geometry_internal.h"
#include "app/process/palettes.h"
#include "app/process/pixels.h"

namespace {

int32_t threads_in_force = 2;

// The tangents of exact angles come out a hair short of the whole number (tan 45 degrees is
// 0.9999999999999999), which would move whole rows of pixels by one; offsets within this of a
// whole pixel count as that pixel.
constexpr double offset_noise = 1e-9;

// One shear row over pixels of CHANNELS interleaved bytes. The virtual row holds the WIDTH pixels
// of IN at positions START .. START + WIDTH - 1, blended with weight F / 4096 of the pixel to their
// left (the fill left of the first) and, when F > 0, the last pixel blended with the fill at
// START + WIDTH; every other position holds FILL. OUT gets positions 0 .. OUT_WIDTH - 1.
void shear_span(const uint8_t* in, int32_t width, int32_t channels, const uint8_t* fill, uint32_t f, int64_t start,
                uint8_t* out, int32_t out_width)
{
    const auto c = static_cast<size_t>(channels);
    const int64_t end = start + width + (f > 0 ? 1 : 0);
    const int64_t low = std::clamp<int64_t>(start, 0, out_width);
    const int64_t high = std::clamp<int64_t>(end, low, out_width);
    auto fill_range = [&](int64_t from, int64_t to) {
        for (int64_t p = from; p < to; ++p) std::memcpy(out + static_cast<size_t>(p) * c, fill, c);
    };
    fill_range(0, low);
    fill_range(high, out_width);
    if (high <= low) return;
    // Pixels of IN that show: k_first .. k_last - 1; and whether the extra position shows.
    const int64_t k_first = low - start;
    const int64_t k_last = std::min<int64_t>(high - start, width);
    if (f == 0) {
        if (k_last > k_first)
            std::memcpy(out + static_cast<size_t>(low) * c, in + static_cast<size_t>(k_first) * c,
                        static_cast<size_t>(k_last - k_first) * c);
        return;
    }
    const uint32_t g = 4096 - f;
    int64_t k = k_first;
    if (k == 0 && k < k_last) {
        uint8_t* o = out + static_cast<size_t>(start) * c;
        for (size_t ch = 0; ch < c; ++ch) o[ch] = static_cast<uint8_t>((f * fill[ch] + g * in[ch] + 2048) >> 12);
        k = 1;
    }
    if (k < k_last) {
        const uint8_t* before = in + static_cast<size_t>(k - 1) * c;
        const uint8_t* here = in + static_cast<size_t>(k) * c;
        uint8_t* o = out + static_cast<size_t>(start + k) * c;
        const size_t bytes = static_cast<size_t>(k_last - k) * c;
        for (size_t j = 0; j < bytes; ++j) o[j] = static_cast<uint8_t>((f * before[j] + g * here[j] + 2048) >> 12);
    }
    if (start + width < high) {
        uint8_t* o = out + static_cast<size_t>(start + width) * c;
        const uint8_t* last = in + static_cast<size_t>(width - 1) * c;
        for (size_t ch = 0; ch < c; ++ch) o[ch] = static_cast<uint8_t>((f * last[ch] + g * fill[ch] + 2048) >> 12);
    }
}

// Scratch rows of one thread.
struct Scratch {
    std::vector<uint8_t> in;        // the source row as channel bytes
    std::vector<uint8_t> out;       // the sheared row as channel bytes
    std::vector<uint8_t> indexes;   // the source row's palette indexes
    std::vector<uint8_t> shown;     // the sheared row's palette indexes
};

enum RowKind {
    ROW_DIRECT,    // 24 and 32 bits: the rows themselves are channel bytes
    ROW_16,        // 5-bit fields widened by 8
    ROW_INDEXES,   // palette indexes shifted whole (no blend)
    ROW_COLOURS,   // palette colours blended, then mapped back to the palette
    ROW_MASK_8,    // 8-bit mask: one channel
    ROW_MASK_1,    // 1-bit mask: 0 or 255 while blending
};

struct ShearPass {
    Image* source;
    Image* destination;
    RowKind kind;
    int32_t channels;
    double amount;
    bool positive;
    int64_t trim;
    bool blend;
    int32_t first_row;           // of the chunk the pass runs
    uint8_t fill[4];             // channel bytes of the fill
    uint8_t fill_index;          // palette pictures
    uint8_t colours[256 * 3];    // palette pictures: each entry's channel bytes
    const uint8_t* inverse;      // palette pictures: the inverse colour map
    bool by_grey;                // palette pictures: map blends by grey level
    uint8_t grey_levels[256];
    Scratch scratch[2];          // by row parity: the two threads never share one
};

// The entry that shows the blended colour at P: one of the entries it was blended from when it is
// their colour exactly, otherwise the nearest by the palette's map.
uint8_t entry_for(const ShearPass* pass, const uint8_t* colour, const uint8_t* candidates, int32_t candidate_count)
{
    for (int32_t n = 0; n < candidate_count; ++n) {
        const uint8_t* own = pass->colours + 3 * size_t{candidates[n]};
        if (own[0] == colour[0] && own[1] == colour[1] && own[2] == colour[2]) return candidates[n];
    }
    if (pass->by_grey) return pass->grey_levels[colour[0]];
    return pass->inverse[inverse_map_cell(colour[0], colour[1], colour[2])];
}

tk_err shear_row(LpPass* lp, void* context, int32_t chunk_row)
{
    auto* pass = static_cast<ShearPass*>(context);
    const int32_t y = pass->first_row + chunk_row;
    Scratch& scratch = pass->scratch[chunk_row & 1];
    const Image* source = pass->source;
    const int32_t width = source->width;
    const int32_t out_width = pass->destination->width;
    const int32_t depth = source->bits_per_pixel;

    const double offset = pass->positive ? y * pass->amount : (source->height - y) * pass->amount;
    const double whole = std::floor(offset + offset_noise);
    const double fraction = std::max(0.0, offset - whole);
    uint32_t f = pass->blend ? static_cast<uint32_t>(std::clamp(std::trunc(fraction * 4096), 0.0, 4095.0)) : 0;
    const int64_t start = static_cast<int64_t>(whole) - pass->trim;

    const uint8_t* in = nullptr;
    uint8_t* out = nullptr;
    TK_TRY(lp_rows_read_write(lp, pass->source, y, &in, pass->destination, y, &out));
    switch (pass->kind) {
    case ROW_DIRECT: shear_span(in, width, pass->channels, pass->fill, f, start, out, out_width); break;
    case ROW_16: {
        uint8_t* bytes = scratch.in.data();
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = in[2 * x] | uint32_t{in[2 * x + 1]} << 8;
            bytes[3 * x] = static_cast<uint8_t>((pixel & 31) << 3);
            bytes[3 * x + 1] = static_cast<uint8_t>(((pixel >> 5) & 31) << 3);
            bytes[3 * x + 2] = static_cast<uint8_t>(((pixel >> 10) & 31) << 3);
        }
        shear_span(bytes, width, 3, pass->fill, f, start, scratch.out.data(), out_width);
        const uint8_t* sheared = scratch.out.data();
        for (int32_t x = 0; x < out_width; ++x) {
            const uint32_t pixel = sheared[3 * x] >> 3 | (sheared[3 * x + 1] >> 3) << 5 | (sheared[3 * x + 2] >> 3) << 10;
            out[2 * x] = static_cast<uint8_t>(pixel);
            out[2 * x + 1] = static_cast<uint8_t>(pixel >> 8);
        }
        break;
    }
    case ROW_INDEXES:
    case ROW_COLOURS:
        pixels_read_indices(in, depth, scratch.indexes.data(), width);
        if (pass->kind == ROW_INDEXES || f == 0) {
            shear_span(scratch.indexes.data(), width, 1, &pass->fill_index, 0, start, scratch.shown.data(), out_width);
        } else {
            uint8_t* bytes = scratch.in.data();
            for (int32_t x = 0; x < width; ++x)
                std::memcpy(bytes + 3 * size_t(x), pass->colours + 3 * size_t{scratch.indexes[size_t(x)]}, 3);
            shear_span(bytes, width, 3, pass->fill, f, start, scratch.out.data(), out_width);
            for (int32_t p = 0; p < out_width; ++p) {
                const int64_t k = p - start;
                uint8_t candidates[3];
                int32_t count = 0;
                if (k >= 0 && k < width) candidates[count++] = scratch.indexes[size_t(k)];
                if (k >= 1 && k <= width) candidates[count++] = scratch.indexes[size_t(k - 1)];
                candidates[count++] = pass->fill_index;
                scratch.shown[size_t(p)] = entry_for(pass, scratch.out.data() + 3 * size_t(p), candidates, count);
            }
        }
        pixels_pack_indices(scratch.shown.data(), depth, out, out_width);
        break;
    case ROW_MASK_8: shear_span(in, width, 1, pass->fill, f, start, out, out_width); break;
    case ROW_MASK_1: {
        pixels_read_indices(in, 1, scratch.indexes.data(), width);
        for (uint8_t& value : scratch.indexes) value = value ? 255 : 0;
        shear_span(scratch.indexes.data(), width, 1, pass->fill, f, start, scratch.shown.data(), out_width);
        for (int32_t p = 0; p < out_width; ++p)
            scratch.shown[size_t(p)] = static_cast<uint8_t>(fmt_mask_scale(scratch.shown[size_t(p)], 8, 1));
        pixels_pack_indices(scratch.shown.data(), 1, out, out_width);
        break;
    }
    }
    return nullptr;
}

// Sets up how PASS reads and writes rows of SOURCE (a mask when IS_MASK) and what it fills with.
void prepare(ShearPass* pass, bool is_mask, const GeometryFill* fill)
{
    const Image* source = pass->source;
    const int32_t depth = source->bits_per_pixel;
    const uint32_t red = is_mask ? fill->mask_tint : fill->red;
    const uint32_t green = is_mask ? fill->mask_tint : fill->green;
    const uint32_t blue = is_mask ? fill->mask_tint : fill->blue;
    const uint32_t value = geometry_fill_pixel(source, is_mask, red, green, blue);
    pass->channels = 3;
    if (is_mask) {
        pass->kind = depth == 8 ? ROW_MASK_8 : ROW_MASK_1;
        pass->channels = 1;
        pass->fill[0] = static_cast<uint8_t>(depth == 8 ? value : value ? 255 : 0);
        return;
    }
    switch (depth) {
    case 24:
    case 32:
        pass->kind = ROW_DIRECT;
        pass->channels = depth / 8;
        for (int32_t ch = 0; ch < 4; ++ch) pass->fill[ch] = static_cast<uint8_t>(value >> (8 * ch));
        return;
    case 16:
        pass->kind = ROW_16;
        pass->fill[0] = static_cast<uint8_t>((value & 31) << 3);
        pass->fill[1] = static_cast<uint8_t>(((value >> 5) & 31) << 3);
        pass->fill[2] = static_cast<uint8_t>(((value >> 10) & 31) << 3);
        return;
    default: break;
    }
    pass->kind = pass->blend ? ROW_COLOURS : ROW_INDEXES;
    pass->fill_index = static_cast<uint8_t>(value);
    for (int32_t i = 0; i < 256; ++i) {
        const uint32_t word = source->palette[i];
        pass->colours[3 * i] = static_cast<uint8_t>(word >> 8);
        pass->colours[3 * i + 1] = static_cast<uint8_t>(word >> 16);
        pass->colours[3 * i + 2] = static_cast<uint8_t>(word >> 24);
    }
    std::memcpy(pass->fill, pass->colours + 3 * size_t{pass->fill_index}, 3);
    if (pass->kind == ROW_COLOURS) {
        const int32_t count = std::clamp(source->palette_size, 1, 1 << depth);
        pass->by_grey = is_grey_palette(source) && grey_level_map(source->palette, count, pass->grey_levels) >= 2;
        pass->inverse = inverse_colour_map(source->palette, count);
    }
}

tk_err shear_image(Image* source, Image* destination, bool is_mask, double angle, double amount, int64_t trim,
                   const GeometryFill* fill, int64_t* done, int64_t total)
{
    ShearPass* pass = nullptr;
    try {
        pass = new ShearPass{};
        for (Scratch& scratch : pass->scratch) {
            scratch.in.resize(3 * (size_t(source->width) + 1));
            scratch.out.resize(3 * size_t(destination->width));
            scratch.indexes.resize(size_t(source->width));
            scratch.shown.resize(size_t(destination->width));
        }
    } catch (const std::bad_alloc&) {
        delete pass;
        return tk_make_error(2);
    }
    pass->source = source;
    pass->destination = destination;
    pass->amount = amount;
    pass->positive = angle > 0;
    pass->trim = trim;
    pass->blend = choices.filter != FILTER_NEAREST;
    prepare(pass, is_mask, fill);

    // Chunks of rows between progress reports.
    const int32_t chunk = std::max(64, (source->height + 15) / 16);
    tk_err err = nullptr;
    for (int32_t first = 0; first < source->height && !err; first += chunk) {
        pass->first_row = first;
        const int32_t rows = std::min(chunk, source->height - first);
        err = threads_in_force > 1 && rows > 1 ? lp_rows_two_threads(rows, shear_row, pass)
                                                : lp_rows_one_thread(rows, shear_row, pass);
        *done += rows;
        lp_progress(*done, total);
    }
    delete pass;
    return err;
}

}  // namespace

void geometry_set_threads(int32_t threads) { threads_in_force = threads > 1 ? 2 : 1; }

int64_t shear_width(int32_t width, int32_t height, double amount, int64_t trim)
{
    const double wide = std::trunc(height * amount + width + 0.999999);
    if (!(wide < 9.0e18)) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(wide) - 2 * trim;
}

tk_err shear_rows(FrameState** state, double angle, double amount, int64_t trim, const GeometryFill* fill)
{
    FrameState* source = *state;
    const Image* picture = source->image;
    if (!(amount >= 0)) return tk_make_error_text(0, "{GEOBIG}");
    const int64_t width = shear_width(picture->width, picture->height, amount, trim);
    TK_TRY(geometry::check_size(width, picture->height, picture->bits_per_pixel));
    FrameState* sheared = nullptr;
    TK_TRY(geometry::make_like(source, static_cast<int32_t>(width), picture->height, &sheared));
    int64_t done = 0;
    const int64_t total = int64_t{picture->height} * (source->mask ? 2 : 1);
    tk_err err = shear_image(source->image, sheared->image, false, angle, amount, trim, fill, &done, total);
    if (!err && source->mask)
        err = shear_image(source->mask, sheared->mask, true, angle, amount, trim, fill, &done, total);
    if (err) {
        state_destroy(&sheared);
        return err;
    }
    geometry::replace(state, sheared);
    return nullptr;
}
