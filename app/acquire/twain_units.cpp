// Units, layout values and resolutions of the acquisition protocol, in 64-bit arithmetic (the
// centimetre scale overflows 32 bits: 7200000 x 1024).
#include "app/acquire/twain.h"

#include <limits>

void twain_unit_scale(int32_t units, int64_t* out_numerator, int64_t* out_denominator)
{
    switch (units) {
    case TWUN_INCHES: *out_denominator = 72000; *out_numerator = 1; break;
    case TWUN_CENTIMETERS: *out_denominator = 7200000; *out_numerator = 254; break;
    case TWUN_PICAS: *out_denominator = 12000; *out_numerator = 1; break;
    case TWUN_POINTS: *out_denominator = 1000; *out_numerator = 1; break;
    case TWUN_TWIPS: *out_denominator = 50; *out_numerator = 1; break;
    default: *out_denominator = 1; *out_numerator = 1; break;
    }
}

int64_t twain_mul_div(int64_t a, int64_t b, int64_t c)
{
    if (c == 0) return 0;
    // Operands here stay below 2^62 in product (16-bit wholes, scales below 2^34).
    __int128 product = static_cast<__int128>(a) * b;
    bool negative = (product < 0) != (c < 0);
    __int128 magnitude = product < 0 ? -product : product;
    __int128 divisor = c < 0 ? -static_cast<__int128>(c) : c;
    __int128 quotient = (magnitude + divisor / 2) / divisor;
    return static_cast<int64_t>(negative ? -quotient : quotient);
}

int64_t twain_fix32_to_millipoints(TW_FIX32 value, int64_t numerator, int64_t denominator)
{
    return twain_mul_div(value.Whole, denominator, numerator) +
           twain_mul_div(value.Frac, denominator, numerator * 65536);
}

int32_t twain_fix32_to_dpi(TW_FIX32 value, int64_t numerator, int64_t denominator)
{
    int64_t dpi = twain_mul_div(value.Whole, numerator * 72000, denominator) +
                  twain_mul_div(value.Frac, numerator * 1125, denominator * 1024);
    if (dpi > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (dpi < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(dpi);
}

TW_FIX32 twain_millipoints_to_fix32(int64_t millipoints, int64_t numerator, int64_t denominator)
{
    // The whole part is rounded down, so that the fraction (never negative in this form) carries
    // the rest: rounding it to the nearest would turn half an inch into a whole one.
    __int128 scaled = static_cast<__int128>(millipoints) * numerator;
    int64_t whole = static_cast<int64_t>(scaled / denominator);
    if (scaled % denominator != 0 && (scaled < 0) != (denominator < 0)) --whole;
    if (whole > std::numeric_limits<TW_INT16>::max()) whole = std::numeric_limits<TW_INT16>::max();
    if (whole < std::numeric_limits<TW_INT16>::min()) whole = std::numeric_limits<TW_INT16>::min();
    int64_t frac = twain_mul_div(static_cast<int64_t>(scaled - static_cast<__int128>(whole) * denominator), 65536, denominator);
    if (frac > 0xFFFF) {
        // Rounding reached the next whole.
        frac = 0;
        if (whole < std::numeric_limits<TW_INT16>::max()) ++whole;
    }
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(whole);
    fix.Frac = static_cast<TW_UINT16>(frac < 0 ? 0 : frac);
    return fix;
}
