// Contribution tables of the resampling passes: the four filters' kernels evaluated at exact
// fractional distances, weights truncated to 16.16 and normalised to sum to exactly 65536.
#include <algorithm>
#include <cmath>
#include <new>

#include "app/core/choices.h"
#include "app/process/resample.h"

namespace {

using wide = __int128;

// Twice the support of each filter, so that the half-pixel support of Nearest stays whole.
int64_t twice_support(int32_t filter)
{
    switch (filter) {
    case FILTER_LINEAR: return 2;
    case FILTER_CUBIC: return 4;
    case FILTER_LANCZOS: return 6;
    default: return 1;
    }
}

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

// a * b / c rounded to the nearest, halves away from zero (c > 0).
int64_t round_muldiv(int64_t a, int64_t b, int64_t c)
{
    wide product = static_cast<wide>(a) * b;
    wide magnitude = (product < 0 ? -product : product) + c / 2;
    wide quotient = magnitude / c;
    return static_cast<int64_t>(product < 0 ? -quotient : quotient);
}

double sinc(double u)
{
    if (u == 0) return 1;
    const double angle = M_PI * u;
    return std::sin(angle) / angle;
}

// trunc(k(X / D) * Q): the kernel of FILTER at the distance X / D (D > 0), scaled by Q. The
// piecewise kernels are worked out on the exact fraction; Lanczos in double precision.
int64_t kernel_weight(int32_t filter, int64_t x, int64_t d, int64_t q)
{
    const int64_t a = x < 0 ? -x : x;
    switch (filter) {
    case FILTER_NEAREST: return (-d < 2 * x && 2 * x <= d) ? q : 0;
    case FILTER_LINEAR: return a < d ? static_cast<int64_t>(static_cast<wide>(d - a) * q / d) : 0;
    case FILTER_CUBIC: {
        // The smoothing B-spline: (3t^3 - 6t^2 + 4) / 6 below 1, (2 - t)^3 / 6 below 2.
        const wide big_d = d;
        const wide cube = big_d * big_d * big_d;
        wide numerator;
        if (a < d) {
            const wide t = a;
            numerator = 3 * t * t * t - 6 * t * t * big_d + 4 * cube;
        } else if (a < 2 * d) {
            const wide rest = 2 * big_d - a;
            numerator = rest * rest * rest;
        } else {
            return 0;
        }
        return static_cast<int64_t>(numerator * q / (6 * cube));
    }
    case FILTER_LANCZOS: {
        if (a >= 3 * d) return 0;
        const double t = static_cast<double>(x) / static_cast<double>(d);
        return static_cast<int64_t>(std::trunc(sinc(t) * sinc(t / 3) * static_cast<double>(q)));
    }
    default: return 0;
    }
}

// Makes the weights of one output sum to 65536 (see ResampleTable). DISTANCES are |X| of the taps
// and pick the nearest when every weight truncated to 0.
void normalise(int64_t* weights, const int64_t* distances, int64_t count)
{
    int64_t sum = 0;
    for (int64_t t = 0; t < count; ++t) sum += weights[t];
    const int64_t deficit = 65536 - sum;
    if (deficit == 0) return;
    if (sum == 0) {
        int64_t nearest = 0;
        for (int64_t t = 1; t < count; ++t)
            if (distances[t] < distances[nearest]) nearest = t;
        weights[nearest] += deficit;
        return;
    }
    int64_t running = 0;
    int64_t previous_share = 0;
    for (int64_t t = 0; t < count; ++t) {
        running += weights[t];
        const int64_t share = round_muldiv(deficit, running, sum);
        weights[t] += share - previous_share;
        previous_share = share;
    }
}

}  // namespace

double resample_support(int32_t filter) { return static_cast<double>(twice_support(filter)) / 2; }

int64_t resample_reflect(int64_t j, int64_t count)
{
    if (count <= 1) return 0;
    // Mirrored about 0 and about count - 0.5, the row repeats every 2 count - 1 pixels.
    const int64_t period = 2 * count - 1;
    int64_t q = j % period;
    if (q < 0) q += period;
    return q < count ? q : period - q;
}

tk_err resample_table(int32_t in_count, int32_t out_count, int32_t scale, int32_t filter, ResampleTable* out_table)
{
    if (in_count < 1 || out_count < 1 || scale < 1) return tk_make_error(5);
    const bool shrinking = scale < 65536;
    // Distances x = X / D; weights trunc(k(x) * Q). Shrinking stretches the kernel by f = 65536 /
    // scale: x = d / f = (P - j * scale) / 65536 and the weight k(x) / f becomes k(x) * scale.
    const int64_t d = shrinking ? 65536 : scale;
    const int64_t q = shrinking ? scale : 65536;
    const int64_t s2 = twice_support(filter);
    // Taps per output are at most s2 * D / scale + 1: refuse a table that cannot be indexed.
    const int64_t taps_each = s2 * d / scale + 2;
    if (taps_each * out_count > INT32_MAX / 2) return tk_make_error(2);
    try {
        ResampleTable table;
        table.in_count = in_count;
        table.out_count = out_count;
        table.start.resize(static_cast<size_t>(out_count));
        table.count.resize(static_cast<size_t>(out_count));
        table.first.resize(static_cast<size_t>(out_count));
        table.weights.reserve(static_cast<size_t>(std::min<int64_t>(taps_each * out_count, int64_t{1} << 24)));
        std::vector<int64_t> weights(static_cast<size_t>(taps_each));
        std::vector<int64_t> distances(static_cast<size_t>(taps_each));
        std::vector<int64_t> firsts(static_cast<size_t>(out_count));
        int64_t lowest = 0;
        int64_t highest = in_count - 1;
        for (int32_t i = 0; i < out_count; ++i) {
            // Centre p = P / scale with P = i * 65536; taps where |P - j * scale| <= support * D.
            const int64_t p = int64_t{i} * 65536;
            const int64_t low = ceil_div(2 * p - s2 * d, 2 * int64_t{scale});
            const int64_t high = floor_div(2 * p + s2 * d, 2 * int64_t{scale});
            const int64_t taps = high - low + 1;
            for (int64_t t = 0; t < taps; ++t) {
                const int64_t x = p - (low + t) * scale;
                weights[static_cast<size_t>(t)] = kernel_weight(filter, x, d, q);
                distances[static_cast<size_t>(t)] = x < 0 ? -x : x;
            }
            normalise(weights.data(), distances.data(), taps);
            int64_t begin = 0;
            int64_t end = taps;
            while (end - begin > 1 && weights[static_cast<size_t>(begin)] == 0) ++begin;
            while (end - begin > 1 && weights[static_cast<size_t>(end - 1)] == 0) --end;
            table.start[static_cast<size_t>(i)] = static_cast<int32_t>(table.weights.size());
            table.count[static_cast<size_t>(i)] = static_cast<int32_t>(end - begin);
            firsts[static_cast<size_t>(i)] = low + begin;
            lowest = std::min(lowest, low + begin);
            highest = std::max(highest, low + end - 1);
            int64_t magnitude = 0;
            for (int64_t t = begin; t < end; ++t) magnitude += std::abs(weights[static_cast<size_t>(t)]);
            if (magnitude * 255 > INT32_MAX) table.narrow = false;
            for (int64_t t = begin; t < end; ++t) {
                table.weights.push_back(static_cast<int32_t>(weights[static_cast<size_t>(t)]));
                table.sources.push_back(static_cast<int32_t>(resample_reflect(low + t, in_count)));
            }
        }
        if (highest - lowest + 1 > INT32_MAX / 8) return tk_make_error(2);
        table.pad_before = static_cast<int32_t>(-lowest);
        table.pad_after = static_cast<int32_t>(highest - (in_count - 1));
        for (int32_t i = 0; i < out_count; ++i)
            table.first[static_cast<size_t>(i)] = static_cast<int32_t>(firsts[static_cast<size_t>(i)] + table.pad_before);
        *out_table = std::move(table);
        return nullptr;
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
}
