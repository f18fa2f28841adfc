// Lengths for display: millipoints in one unit to hundredths, with the unit's name.
#include <cstdio>

#include "app/core/dimension.h"


void dim_format(int64_t millipoints, int32_t unit, int32_t resolution, char* text, size_t size)
{
    if (!text || size == 0) return;
    int64_t numerator = 0;
    int64_t denominator = 0;
    if (!dim_unit_scale(unit, resolution, &numerator, &denominator)) {
        std::snprintf(text, size, "-");
        return;
    }
    // Thousandths of the unit, from the exact ratio of each unit (the twip's 50 millipoints and the
    // Didot point's 1065.6 come out right; 128 bits hold any 64-bit length).
    const __int128 magnitude = millipoints < 0 ? -static_cast<__int128>(millipoints) : millipoints;
    const __int128 thousandths = magnitude * 1000 * denominator / numerator;
    __int128 whole = thousandths / 1000;
    const int64_t rest = static_cast<int64_t>(thousandths % 1000);
    int64_t hundredths = rest / 10 + (rest % 10 > 5 ? 1 : 0);
    if (hundredths >= 100) {
        ++whole;
        hundredths = 0;
    }
    const long long shown = whole > INT64_MAX ? INT64_MAX : static_cast<long long>(whole);
    const char* sign = millipoints < 0 && (whole != 0 || hundredths != 0) ? "-" : "";
    const char* name = dim_unit_name(unit);
    if (hundredths == 0)
        std::snprintf(text, size, "%s%lld%s", sign, shown, name);
    else if (hundredths < 10)
        std::snprintf(text, size, "%s%lld.0%lld%s", sign, shown, static_cast<long long>(hundredths), name);
    else if (hundredths % 10 == 0)
        std::snprintf(text, size, "%s%lld.%lld%s", sign, shown, static_cast<long long>(hundredths / 10), name);
    else
        std::snprintf(text, size, "%s%lld.%lld%s", sign, shown, static_cast<long long>(hundredths), name);
}

void dim_format_length(int64_t millipoints, int32_t unit, int32_t resolution, char* text, size_t size)
{
    if (unit != DIM_PX || resolution <= 0) {
        dim_format(millipoints, unit, resolution, text, size);
        return;
    }
    // Nearest, so that a length stored from a whole number of pixels shows that number again.
    const __int128 scaled = static_cast<__int128>(millipoints) * resolution;
    const __int128 pixels = scaled >= 0 ? (scaled + 36000) / 72000 : -((-scaled + 36000) / 72000);
    std::snprintf(text, size, "%lld", static_cast<long long>(pixels));
}
