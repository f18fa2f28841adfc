// Conversions between the protocol's fixed-point numbers and doubles, and of lengths between
// inches and the protocol's units.
#pragma once
#include <cmath>

#include "platform/twain/twain.h"

inline TW_FIX32 ds_to_fix32(double value)
{
    long long scaled = std::llround(value * 65536.0);
    if (scaled > 0x7FFFFFFFLL) scaled = 0x7FFFFFFFLL;
    if (scaled < -0x80000000LL) scaled = -0x80000000LL;
    auto bits = static_cast<uint32_t>(static_cast<int32_t>(scaled));
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(bits >> 16);
    fix.Frac = static_cast<TW_UINT16>(bits & 0xFFFF);
    return fix;
}

inline double ds_from_fix32(TW_FIX32 fix) { return fix.Whole + fix.Frac / 65536.0; }

// How many of UNITS make one inch (pixels at DPI).
inline double ds_units_per_inch(int units, double dpi)
{
    switch (units) {
    case TWUN_CENTIMETERS: return 2.54;
    case TWUN_PICAS: return 6.0;
    case TWUN_POINTS: return 72.0;
    case TWUN_TWIPS: return 1440.0;
    case TWUN_PIXELS: return dpi > 0 ? dpi : 1.0;
    default: return 1.0;
    }
}
