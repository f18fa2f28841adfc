// Conversions between the colour chooser's models, all in thousandths.
#include "app/process/colour_models.h"

#include <algorithm>

// Rounds to nearest: 128 gives (128000 + 127) / 255 = 502, and channel_of_thousandths(502) gives
// (128010 + 500) / 1000 = 128.
int32_t thousandths_of_channel(int32_t value) { return (std::clamp(value, 0, 255) * 1000 + 127) / 255; }

int32_t channel_of_thousandths(int32_t thousandths) { return (std::clamp(thousandths, 0, 1000) * 255 + 500) / 1000; }

void rgb_to_hsv(const int32_t rgb[3], int32_t out_hsv[3])
{
    const int32_t r = std::clamp(rgb[0], 0, 1000), g = std::clamp(rgb[1], 0, 1000), b = std::clamp(rgb[2], 0, 1000);
    const int32_t high = std::max({r, g, b});
    const int32_t low = std::min({r, g, b});
    out_hsv[2] = high;
    // Greys, black included, have no hue or saturation; returning here also keeps high and the hue
    // denominators below from being 0.
    if (high == low) {
        out_hsv[0] = out_hsv[1] = 0;
        return;
    }
    out_hsv[1] = (high - low) * 1000 / high;
    // The lowest channel picks the third of the turn: blue lowest is red to green, red lowest
    // green to blue, green lowest blue to red. Red 1000, green 500, blue 0 gives 500 * 333 / 1500
    // = 111; two equal highest channels give exactly 166, 499 or 832.
    if (b == low)
        out_hsv[0] = (g - low) * 333 / (r + g - 2 * low);
    else if (r == low)
        out_hsv[0] = (b - low) * 333 / (g + b - 2 * low) + 333;
    else
        out_hsv[0] = (r - low) * 333 / (r + b - 2 * low) + 666;
}

void hsv_to_rgb(const int32_t hsv[3], int32_t out_rgb[3])
{
    const int32_t h = std::clamp(hsv[0], 0, 1000);
    const int32_t high = std::clamp(hsv[2], 0, 1000);
    // Value is the highest channel and saturation sets the lowest below it; between() places the
    // middle one. Hue 111 at full saturation and value gives blue 0, red 1000, green 111 * 1000 /
    // 222 = 500, the colour rgb_to_hsv started from.
    const int32_t low = high * (1000 - std::clamp(hsv[1], 0, 1000)) / 1000;
    const int32_t d = high - low;
    int32_t& red = out_rgb[0];
    int32_t& green = out_rgb[1];
    int32_t& blue = out_rgb[2];
    // The middle channel between LOW and HIGH, never beyond them.
    auto between = [&](int32_t numerator, int32_t denominator) { return low + std::min(d, numerator * d / denominator); };
    // The hues that RGB to HSV gives two equal highest channels (yellow, cyan, magenta) lie between
    // the sextants: both channels are the highest, so those colours come back exactly.
    if (h == 166) {
        red = green = high, blue = low;
    } else if (h == 499) {
        green = blue = high, red = low;
    } else if (h == 832) {
        red = blue = high, green = low;
    } else if (h <= 333) {
        blue = low;
        if (h <= 166) red = high, green = between(h, 333 - h);
        else green = high, red = between(333 - h, h);
    } else if (h <= 666) {
        red = low;
        if (h <= 500) green = high, blue = between(h - 333, 666 - h);
        else blue = high, green = between(666 - h, h - 333);
    } else {
        green = low;
        if (h <= 833) blue = high, red = between(h - 666, 1000 - h);
        else red = high, blue = between(1000 - h, h - 666);
    }
}

void rgb_to_cmyk(const int32_t rgb[3], int32_t out_cmyk[4])
{
    const int32_t c = 1000 - std::clamp(rgb[0], 0, 1000);
    const int32_t m = 1000 - std::clamp(rgb[1], 0, 1000);
    const int32_t y = 1000 - std::clamp(rgb[2], 0, 1000);
    // What the three inks share becomes black: RGB 200, 200, 200 gives cyan, magenta and yellow
    // 800 each, so black 800 and the other three 0.
    const int32_t k = std::min({c, m, y});
    out_cmyk[0] = c - k;
    out_cmyk[1] = m - k;
    out_cmyk[2] = y - k;
    out_cmyk[3] = k;
}

void cmyk_to_rgb(const int32_t cmyk[4], int32_t out_rgb[3])
{
    const int32_t k = std::clamp(cmyk[3], 0, 1000);
    // Each channel is 1000 less its ink plus black, capped so that ink beyond full gives 0 rather
    // than a negative channel.
    for (int32_t i = 0; i < 3; ++i) out_rgb[i] = 1000 - std::min(std::clamp(cmyk[i], 0, 1000) + k, 1000);
}
