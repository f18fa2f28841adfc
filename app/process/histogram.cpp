// The histogram of the work area and the two level tables made from it: Expand (a straight line
// between two markers) and Equalise (classes of about equal counts spread evenly over 0..255).
#include <algorithm>
#include <cstring>
#include <new>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/process/filters.h"

namespace {

// Counts the work area's levels per channel into bins and turns counts into level tables:
// expand_tables stretches the range between two levels and equalise_tables spreads classes of
// roughly equal counts evenly, and both results go through apply_colour_tables. remembered holds
// the Histogram dialog's settings, reached through histogram_remembered.
HistogramSettings remembered = {7, 16, 25, 230};

void identity(uint8_t table[256])
{
    for (int32_t i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
}

uint8_t* channel_table(ColourTables* tables, int32_t channel)
{
    return channel == 0 ? tables->red : channel == 1 ? tables->green : tables->blue;
}

}  // namespace

HistogramSettings* histogram_remembered() { return &remembered; }

tk_err histogram_compute(Image* image, const PixelRect& area, int32_t bins, HistogramCounts* out)
{
    // The bin count is held to 2..HISTOGRAM_MOST_BINS and every count starts at 0, so an empty
    // area gives all zeros.
    bins = std::clamp(bins, 2, HISTOGRAM_MOST_BINS);
    std::memset(out, 0, sizeof *out);
    out->bins = bins;
    const int32_t depth = image->bits_per_pixel;
    // The bin of every 8-bit level, and of every 5-bit field (its top value in the last bin).
    int32_t of_level[256], of_field[32];
    // Level v falls in bin bins × v / 256, so with 16 bins level 200 is in bin 12. A 5-bit field f
    // is scaled as f × 8 over 248, putting 31 in the last bin.
    for (int32_t v = 0; v < 256; ++v) of_level[v] = bins * v / 256;
    for (int32_t f = 0; f < 32; ++f) of_field[f] = std::min((f * 8) * bins / 248, bins - 1);
    int32_t entry_bins[256][3];
    for (int32_t i = 0; i < 256; ++i)
        for (int32_t c = 0; c < 3; ++c) entry_bins[i][c] = of_level[(image->palette[i] >> (8 + 8 * c)) & 0xFF];
    int64_t (*count)[HISTOGRAM_MOST_BINS] = out->count;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(image, y, &row));
        if (depth == 24 || depth == 32) {
            const size_t step = size_t(depth / 8);
            // Bytes 0, 1 and 2 of each pixel count as red, green and blue; a 32-bit pixel's fourth
            // byte is skipped.
            for (const uint8_t* p = row + step * size_t(area.left); p < row + step * size_t(area.right); p += step)
                ++count[0][of_level[p[0]]], ++count[1][of_level[p[1]]], ++count[2][of_level[p[2]]];
        } else if (depth == 16) {
            for (int32_t x = area.left; x < area.right; ++x) {
                const uint32_t v = fmt_pixel_get(row, 16, x);
                ++count[0][of_field[v & 31]], ++count[1][of_field[(v >> 5) & 31]], ++count[2][of_field[(v >> 10) & 31]];
            }
        } else {
            for (int32_t x = area.left; x < area.right; ++x) {
                const int32_t* b = entry_bins[fmt_pixel_get(row, depth, x) & 255];
                ++count[0][b[0]], ++count[1][b[1]], ++count[2][b[2]];
            }
        }
        lp_step();
    }
    for (int32_t c = 0; c < 3; ++c) out->maximum[c] = *std::max_element(count[c], count[c] + bins);
    return nullptr;
}

std::string histogram_text(const HistogramCounts* counts, char end_of_line)
{
    std::string text;
    for (int32_t c = 0; c < 3; ++c) {
        for (int32_t i = 0; i < counts->bins; ++i) {
            text += std::to_string(counts->count[c][i]);
            // Each channel's counts make one comma-separated line ending in end_of_line, red
            // first.
            text += i + 1 < counts->bins ? ',' : end_of_line;
        }
    }
    return text;
}

void expand_tables(int32_t low, int32_t high, int32_t channels, ColourTables* out)
{
    // Markers given in either order are sorted and held to 0..255.
    const int32_t lo = std::clamp(std::min(low, high), 0, 255);
    const int32_t hi = std::clamp(std::max(low, high), 0, 255);
    for (int32_t c = 0; c < 3; ++c) {
        uint8_t* table = channel_table(out, c);
        identity(table);
        if (!(channels & (1 << c))) continue;
        for (int32_t i = 0; i < 256; ++i)
            table[i] = static_cast<uint8_t>(i <= lo ? 0 : i >= hi ? 255 : (i - lo) * 255 / (hi - lo));
    }
}

void equalise_tables(const HistogramCounts* counts, int32_t channels, ColourTables* out)
{
    const int32_t bins = counts->bins;
    int64_t red_total = 0;
    // Every pixel counts once in red, so red_total is the area's pixel count.
    for (int32_t i = 0; i < bins; ++i) red_total += counts->count[0][i];
    // An area of fewer pixels than bins would make the class size 0.
    const int64_t size = std::max<int64_t>(red_total / bins, 1);
    for (int32_t c = 0; c < 3; ++c) {
        uint8_t* table = channel_table(out, c);
        identity(table);
        if (!(channels & (1 << c))) continue;
        int32_t edge[257];
        int32_t edges = 0;
        int64_t sum = 0;
        int32_t bin = -1;
        for (int32_t i = 0; i < 256; ++i) {
            // Walks all 256 levels, adding a bin's count once as the walk enters it.
            const int32_t k = (i * bins) >> 8;
            if (k != bin) {
                bin = k;
                sum += counts->count[c][k];
            }
            // An edge is marked at each level where the running sum passes one class; the sum is
            // then brought back into 1..size, so 25 with size 10 leaves 5.
            if (sum > size) {
                // As many class sizes taken off as leave the sum at most one class.
                sum -= (sum - 1) / size * size;
                edge[edges++] = i;
            }
        }
        // Fewer than two edges leave the channel unchanged.
        if (edges < 2) continue;
        int32_t middle[257];
        for (int32_t k = 0; k < edges; ++k) {
            const int32_t before = k > 0 ? edge[k - 1] : 0;
            const int32_t after = k + 1 < edges ? edge[k + 1] : 256;
            middle[k] = (after + before) / 2;
        }
        int32_t current = 0;
        for (int32_t i = 0; i < 256; ++i) {
            if (current + 1 < edges && i > middle[current]) ++current;
            // Levels between neighbouring edge midpoints share one evenly spaced output: with
            // three edges the outputs are 0, 127 and 255.
            table[i] = static_cast<uint8_t>(current * 255 / (edges - 1));
        }
    }
}

tk_err histogram_expand(Document* doc, int32_t index, View* view, int32_t low, int32_t high, int32_t channels)
{
    ColourTables tables;
    expand_tables(low, high, channels, &tables);
    return apply_colour_tables(doc, index, view, &tables);
}

tk_err histogram_equalise(Document* doc, int32_t index, View* view, int32_t bins, int32_t channels)
{
    if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    Image* image = doc->frames[index].state->image;
    PixelRect area;
    TK_TRY(colour_work_area(view, image, &area));
    // The counts are allocated without exceptions; out of memory is error 2, and they are freed
    // whether or not counting succeeded.
    auto* counts = new (std::nothrow) HistogramCounts;
    if (!counts) return tk_make_error(2);
    tk_err err = histogram_compute(image, area, bins, counts);
    ColourTables tables;
    if (!err) equalise_tables(counts, channels, &tables);
    delete counts;
    if (!err) err = apply_colour_tables(doc, index, view, &tables);
    return err;
}
