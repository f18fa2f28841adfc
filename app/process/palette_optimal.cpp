// The optimal palette: the colour space, at 5 bits per channel, is cut into boxes, always splitting
// the box whose colours vary most (by the weighted sum of squared differences from its mean) at the
// place that best separates its two halves; each box gives one palette entry, its mean colour.
#include <cmath>
#include <limits>
#include <vector>

#include "app/image/palette.h"
#include "app/process/palettes.h"
#include "app/process/pixels.h"

namespace {

// One box of the colour space: bounds per axis (red, green, blue; lower inclusive, upper
// exclusive), its score and mean, its pixel count and the marginal histograms of its pixels.
struct Box {
    uint32_t lo[3];
    uint32_t hi[3];
    double score;
    double mean[3];
    uint64_t count;
    uint64_t marginal[3][256];
};

struct Space {
    int32_t levels;                // q: cells per axis
    std::vector<uint64_t> counts;  // q^3 cells, ((r * q) + g) * q + b
    double total;                  // pixels of the image
};

void statistics(Box* box, const Space& space)
{
    if (box->count == 0) {
        box->score = 0;
        return;
    }
    static const double weight[3] = {3, 10, 1};
    double score = 0;
    for (int axis = 0; axis < 3; ++axis) {
        double s1 = 0;
        double s2 = 0;
        for (uint32_t j = box->lo[axis]; j < box->hi[axis]; ++j) {
            double count = static_cast<double>(box->marginal[axis][j]);
            s1 += j * count;
            s2 += static_cast<double>(j) * j * count;
        }
        double count = static_cast<double>(box->count);
        box->mean[axis] = s1 / count;
        double sse = s2 - box->mean[axis] * box->mean[axis] * count;
        score += sse * weight[axis];
    }
    box->score = score / (14 * space.total);
}

// Marginal histograms of the cells inside BOX's bounds.
void count_marginals(Box* box, const Space& space)
{
    const uint32_t q = static_cast<uint32_t>(space.levels);
    for (auto& axis : box->marginal)
        for (uint32_t j = 0; j < q; ++j) axis[j] = 0;
    for (uint32_t r = box->lo[0]; r < box->hi[0]; ++r) {
        for (uint32_t g = box->lo[1]; g < box->hi[1]; ++g) {
            const uint64_t* cells = &space.counts[(size_t{r} * q + g) * q];
            for (uint32_t b = box->lo[2]; b < box->hi[2]; ++b) {
                uint64_t count = cells[b];
                box->marginal[0][r] += count;
                box->marginal[1][g] += count;
                box->marginal[2][b] += count;
            }
        }
    }
}

// Cuts BOX across AXIS where the two parts separate best: into LOWER and UPPER. False when the
// box is one cell thick on that axis.
bool try_axis(const Box& box, int axis, const Space& space, Box* lower, Box* upper)
{
    if (box.hi[axis] == box.lo[axis] + 1) return false;
    const double m = box.mean[axis];
    const uint64_t n = box.count;
    const uint64_t* h = box.marginal[axis];
    uint32_t start = static_cast<uint32_t>((box.lo[axis] + m) * 0.5);
    uint32_t stop = static_cast<uint32_t>((box.hi[axis] + m) * 0.5);
    uint64_t sum = 0;
    for (uint32_t j = box.lo[axis]; j < start; ++j) sum += h[j];
    double best = -1;
    uint32_t cut = start;
    uint64_t lower_count = n;
    double moment = 0;
    for (uint32_t j = start; j <= stop; ++j) {
        sum += h[j];
        if (sum == n) break;
        moment += static_cast<double>(j * h[j]) / static_cast<double>(n);
        double distance = m - moment;
        double gain = (static_cast<double>(sum) / static_cast<double>(n - sum)) * (distance * distance);
        if (gain > best) {
            best = gain;
            cut = j;
            lower_count = sum;
        }
    }
    cut += 1;
    *lower = box;
    *upper = box;
    lower->count = lower_count;
    lower->hi[axis] = cut;
    upper->count = n - lower_count;
    upper->lo[axis] = cut;
    count_marginals(lower, space);
    for (int a = 0; a < 3; ++a)
        for (uint32_t j = 0; j < static_cast<uint32_t>(space.levels); ++j) upper->marginal[a][j] -= lower->marginal[a][j];
    statistics(lower, space);
    statistics(upper, space);
    return true;
}

// Splits box WHICH into itself and box INTO along the axis whose parts score least.
bool split(std::vector<Box>& boxes, size_t which, size_t into, const Space& space)
{
    const Box& box = boxes[which];
    if (box.score == 0 || box.count == 0) return false;
    Box candidates[3][2];
    double sums[3];
    int winner = -1;
    for (int axis = 0; axis < 3; ++axis) {
        sums[axis] = try_axis(box, axis, space, &candidates[axis][0], &candidates[axis][1])
                         ? candidates[axis][0].score + candidates[axis][1].score
                         : std::numeric_limits<double>::infinity();
        if (sums[axis] != std::numeric_limits<double>::infinity() && (winner < 0 || sums[axis] < sums[winner])) winner = axis;
    }
    if (winner < 0) return false;
    boxes[which] = candidates[winner][0];
    boxes[into] = candidates[winner][1];
    return true;
}

}  // namespace

tk_err make_optimal_palette(Image* source, Image* destination, int32_t bits)
{
    if (bits < 1 || bits > 8 || destination->bits_per_pixel > 8) return tk_make_error(5);
    const size_t slots = size_t{1} << destination->bits_per_pixel;
    destination->palette_size = static_cast<int32_t>(slots);
    try {
        Space space;
        space.levels = 1 << bits;
        const uint32_t q = static_cast<uint32_t>(space.levels);
        space.counts.assign(size_t{q} * q * q, 0);
        space.total = static_cast<double>(int64_t{source->width} * source->height);
        std::vector<Box> boxes(slots);
        Box& first = boxes[0];
        first = Box{};

        // Every pixel into its cell and into the first box's marginal histograms.
        const int shift = 8 - bits;
        std::vector<uint32_t> colours(static_cast<size_t>(source->width));
        for (int32_t y = 0; y < source->height; ++y) {
            const uint8_t* row = nullptr;
            TK_TRY(image_row_read(source, y, &row));
            pixels_read_rgb(source, row, colours.data(), source->width);
            for (uint32_t colour : colours) {
                uint32_t r = pixel_red(colour) >> shift;
                uint32_t g = pixel_green(colour) >> shift;
                uint32_t b = pixel_blue(colour) >> shift;
                space.counts[(size_t{r} * q + g) * q + b]++;
            }
        }
        // The first box's marginals from the cells (the same sums as counting every pixel).
        for (int axis = 0; axis < 3; ++axis) {
            first.lo[axis] = 0;
            first.hi[axis] = q;
        }
        count_marginals(&first, space);
        first.count = static_cast<uint64_t>(int64_t{source->width} * source->height);
        statistics(&first, space);

        size_t made = 1;
        for (; made < slots; ++made) {
            size_t widest = 0;
            for (size_t i = 1; i < made; ++i)
                if (boxes[i].score > boxes[widest].score) widest = i;
            if (!split(boxes, widest, made, space)) break;
        }
        for (size_t i = 0; i < made; ++i) {
            uint32_t channel[3];
            for (int axis = 0; axis < 3; ++axis)
                channel[axis] = static_cast<uint32_t>(boxes[i].mean[axis] * 255 / (q - 1) + 0.5) & 0xFF;
            destination->palette[i] = palette_word(channel[0], channel[1], channel[2]);
        }
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    return nullptr;
}
