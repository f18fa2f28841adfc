// The tables of the table-driven colour operations: from the fore colour (Tint, Filter, Add,
// Subtract, Reverse Filter), from the balance settings, and from the points of a non-linear curve.
#include <algorithm>
#include <cmath>

#include "app/process/colour.h"

namespace {

// Saturates every table entry into 0..255.
uint8_t clamped(int64_t value) { return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255)); }

uint8_t fore_entry(int32_t kind, int64_t i, int64_t f, int64_t s)
{
    switch (kind) {
    case FORE_ADD: return clamped(std::min<int64_t>(255, i + ((f * s) >> 8)));
    case FORE_SUBTRACT: return clamped(std::max<int64_t>(0, i - ((f * s) >> 8)));
    case FORE_TINT: return clamped((i * (256 - s) + f * s) >> 8);
    case FORE_FILTER: return clamped((i * (256 - s) + (i * f * s) / 255) >> 8);
    case FORE_REVERSE_FILTER:
        // A zero fore channel would divide by zero; the entry is then 255 whatever the input and
        // strength.
        if (f == 0) return 255;
        // Divides the input by the fore channel: input 100, fore 200, full strength gives (100 *
        // 255 * 256 / 200) >> 8 = 127.
        return clamped((i * (256 - s) + (i * 255 * s) / f) >> 8);
    default: return static_cast<uint8_t>(i);
    }
}

}  // namespace

void build_fore_tables(int32_t kind, int32_t red, int32_t green, int32_t blue, int32_t strength, ColourTables* out)
{
    // Stretches 0..255 onto 0..256 so strength 255 gives the whole effect: a tint then yields
    // exactly the fore value, (i * 0 + f * 256) >> 8 = f.
    const int64_t s = int64_t{std::clamp(strength, 0, 255)} * 256 / 255;
    const int64_t fore[3] = {std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)};
    uint8_t* tables[3] = {out->red, out->green, out->blue};
    for (int32_t c = 0; c < 3; ++c)
        for (int64_t i = 0; i < 256; ++i) tables[c][i] = fore_entry(kind, i, fore[c], s);
}

// --- balance --------------------------------------------------------------------------------------

bool balance_is_neutral(const BalanceSettings* s)
{
    return s->contrast == 100 && s->brightness == 100 && s->hue == 100 && s->saturation == 100;
}

void build_balance_tables(const BalanceSettings* settings, BalanceTables* out)
{
    // Maps the settings' 0..200, neutral at 100, onto -255..255: 150 gives 127, 0 gives -255.
    auto parameter = [](int32_t value) { return (std::clamp(value, 0, 200) - 100) * 255 / 100; };
    const int32_t contrast = parameter(settings->contrast);
    const int32_t brightness = parameter(settings->brightness);
    const int32_t hue = parameter(settings->hue);
    const int32_t saturation = parameter(settings->saturation);
    for (int32_t i = 0; i < 256; ++i) {
        // Brightness shifts first, then contrast scales the shifted value about 0 by 1 + contrast
        // / 255.
        int32_t v = i + brightness;
        v = v + v * contrast / 255;
        out->value[i] = clamped(v);
        out->saturation[i] = clamped(i + saturation);
    }
    // The hue table has 193 entries, 0 to 192; shifted hues wrap by 192, so a shift of 10 takes
    // 190 to 8, and negative results wrap back up the same way.
    for (int32_t i = 0; i <= 192; ++i) {
        int32_t h = i + hue;
        while (h > 192) h -= 192;
        while (h < 0) h += 192;
        out->hue[i] = static_cast<uint8_t>(h);
    }
    // Entry 0 is 0 instead of a division by zero; the others are 65536 / j, 256 at j = 256.
    out->reciprocal[0] = 0;
    for (uint32_t j = 1; j < 512; ++j) out->reciprocal[j] = 65536 / j;
}

// --- curves ---------------------------------------------------------------------------------------

void curve_defaults(CurveSettings* curve)
{
    *curve = {};
    // Gamma is in hundredths, 150 being 1.5; channels 7 sets the red, green and blue bits that
    // curve_tables tests.
    curve->gamma = 150;
    curve->levels = 8;
    curve->type = CURVE_LINE;
    curve->channels = 7;
    curve_make_points(curve);
}

void curve_make_points(CurveSettings* curve)
{
    // Threshold ignores levels and gamma: two points share input 127, so curve_tables jumps from 0
    // to 255 between inputs 127 and 128.
    if (curve->type == CURVE_THRESHOLD) {
        static const uint8_t in[4] = {0, 127, 127, 255};
        static const uint8_t out[4] = {0, 0, 255, 255};
        curve->levels = 4;
        std::copy(in, in + 4, curve->in);
        std::copy(out, out + 4, curve->out);
        return;
    }
    const int32_t n = std::clamp(curve->levels, 4, CURVE_MOST_LEVELS);
    curve->levels = n;
    const double gamma = std::max(curve->gamma, 1) / 100.0;
    for (int32_t i = 0; i < n; ++i) {
        // Inputs spread evenly from 0 to 255: with 8 levels, 0, 36, 72, 109, 145, 182, 218, 255.
        const int32_t in = i * 255 / (n - 1);
        curve->in[i] = static_cast<uint8_t>(in);
        switch (curve->type) {
        // Steps rise by 255 / (n - 2), so the next-to-last point already reaches 255 and the last
        // repeats it: with 8 levels, 0, 42, 85, 127, 170, 212, 255, 255.
        case CURVE_STEP: curve->out[i] = static_cast<uint8_t>(i < n - 1 ? i * 255 / (n - 2) : (n - 2) * 255 / (n - 2)); break;
        // Gamma is at least 0.01; above 1 it darkens the middle: input 109 with gamma 1.5 gives
        // (109 / 255)^1.5 * 255, truncated to 71.
        case CURVE_GAMMA: curve->out[i] = clamped(static_cast<int64_t>(std::trunc(std::pow(in / 255.0, gamma) * 255))); break;
        default: curve->out[i] = static_cast<uint8_t>(in); break;
        }
    }
}

void curve_invert(CurveSettings* curve)
{
    // Inverts every slot up to CURVE_MOST_LEVELS, not only the levels in use.
    for (int32_t i = 0; i < CURVE_MOST_LEVELS; ++i) curve->out[i] = static_cast<uint8_t>(255 - curve->out[i]);
}

void curve_tables(const CurveSettings* curve, ColourTables* out)
{
    // Starts from identity so channels whose bit is clear in channels pass through unchanged.
    for (int32_t j = 0; j < 256; ++j) out->red[j] = out->green[j] = out->blue[j] = static_cast<uint8_t>(j);
    const int32_t n = std::clamp(curve->levels, 2, CURVE_MOST_LEVELS);
    const bool interpolated = curve->type == CURVE_LINE || curve->type == CURVE_GAMMA;
    int32_t i = 0;
    for (int32_t j = 0; j < 256; ++j) {
        while (i < n - 2 && curve->in[i + 1] < j) ++i;
        const int32_t in0 = curve->in[i], in1 = curve->in[i + 1];
        const int32_t out0 = curve->out[i], out1 = curve->out[i + 1];
        int32_t a = out0;
        // Line and gamma interpolate between the two points; step and threshold hold the left
        // point's output across the segment.
        if (interpolated) {
            // A segment of no width (a point moved onto its neighbour) takes its far end.
            a = in1 == in0 ? out1 : out0 + (j - in0) * (out1 - out0) / (in1 - in0);
        }
        const uint8_t value = clamped(a);
        if (curve->channels & 1) out->red[j] = value;
        if (curve->channels & 2) out->green[j] = value;
        if (curve->channels & 4) out->blue[j] = value;
    }
}

int32_t curve_nearest_point(const CurveSettings* curve, int32_t in, int32_t out)
{
    const int32_t n = std::clamp(curve->levels, 2, CURVE_MOST_LEVELS);
    int32_t nearest = 0, best = INT32_MAX;
    // Squared distance; the strict comparison keeps the lower index on ties.
    for (int32_t k = 0; k < n; ++k) {
        const int32_t dx = curve->in[k] - in, dy = curve->out[k] - out;
        if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, nearest = k;
    }
    return nearest;
}

void curve_set_point(CurveSettings* curve, int32_t k, int32_t in, int32_t out)
{
    const int32_t n = std::clamp(curve->levels, 2, CURVE_MOST_LEVELS);
    // An index outside the points in use changes nothing.
    if (k < 0 || k >= n) return;
    in = std::clamp(in, 0, 255);
    out = std::clamp(out, 0, 255);
    switch (curve->type) {
    case CURVE_LINE:
        // The ends stay at 0 and 255 across; the others between their neighbours, so that in[]
        // never goes down.
        if (k > 0 && k < n - 1) curve->in[k] = static_cast<uint8_t>(std::clamp(in, int32_t{curve->in[k - 1]},
                                                                                 int32_t{curve->in[k + 1]}));
        curve->out[k] = static_cast<uint8_t>(out);
        break;
    // Step points keep their evenly spread inputs; only the output moves.
    case CURVE_STEP: curve->out[k] = static_cast<uint8_t>(out); break;
    case CURVE_THRESHOLD:
        // Both middle points move together so the threshold stays a single jump; the outputs stay
        // 0 and 255.
        if (k == 1 || k == 2) curve->in[1] = curve->in[2] = static_cast<uint8_t>(in);
        break;
    default: break;  // gamma points follow the gamma alone
    }
}
