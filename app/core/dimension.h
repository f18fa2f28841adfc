// Dimension expressions: lengths typed as arithmetic with units ("10mm+2in", "50%", "(3/4)in"),
// parsed to exact rational millipoints, and lengths formatted for display in one unit.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/base/error.h"

// Units of lengths, by index; the first four are the units a view shows (UNITS_PX ... UNITS_PT).
enum : int32_t {
    DIM_PX = 0,
    DIM_MM = 1,
    DIM_IN = 2,
    DIM_PT = 3,
    DIM_PI = 4,
    DIM_CM = 5,
    DIM_DI = 6,
    DIM_CI = 7,
    DIM_FT = 8,
    DIM_YD = 9,
    DIM_TW = 10,
    DIM_UNIT_COUNT = 11,
    DIM_NO_UNIT = -1,  // as an axis unit: a unitless result stays a plain number
};

// What a value is.
enum : int32_t {
    DIM_KIND_NUMBER = 0,   // a plain number
    DIM_KIND_PERCENT = 1,  // a fraction (50% is 1/2)
    DIM_KIND_LENGTH = 2,   // millipoints
};

// An exact value: numerator / denominator (the denominator positive, the fraction in lowest terms).
struct DimValue {
    int64_t numerator;
    int64_t denominator;
    int32_t kind;  // DIM_KIND_*
    int32_t unit;  // for a length, the unit it was first given in (a unitless side takes it)
};

// Millipoints per UNIT as an exact ratio (pixels: 72000 / RESOLUTION); false for an index outside
// the table or pixels without a resolution.
bool dim_unit_scale(int32_t unit, int32_t resolution, int64_t* out_numerator, int64_t* out_denominator);
// The display name of UNIT ("" for pixels), or "" for an index outside the table.
const char* dim_unit_name(int32_t unit);

// Parses TEXT (spaces ignored) as an expression:
//   expression := term { ("+" | "-") term };  term := factor { ("*" | "/") factor }
//   factor := [ "+" | "-" ] ( "(" expression ")" | number ) [ unit word | "%" ]
// Numbers take one "." or "," as the point; "#" starts hexadecimal digits. A unit word converts its
// factor to millipoints; pixels use RESOLUTION (dpi on the box's axis). A unitless result takes
// AXIS_UNIT unless it is DIM_NO_UNIT. Errors: 257 repeated point, 259 bad value (text left over, a
// zero divisor, pixels without a resolution), 277 unknown unit, 279 missing ')', 280 illegal
// dimension, 281 unit made percent, 282 percent on the left of + or -, "Missing number", and a
// value too large for 64-bit arithmetic. *OUT_VALUE is written only on success.
tk_err dim_parse(const char* text, DimValue* out_value, int32_t axis_unit, int32_t resolution);
// As dim_parse, giving value * 10^DECIMALS truncated towards zero, which must fit 32 bits.
tk_err dim_parse_scaled(const char* text, int32_t* out_value, int32_t decimals, int32_t axis_unit, int32_t resolution);
// Parses TEXT as a length in whole millipoints (nearest); a unitless number is in AXIS_UNIT. A
// percentage or a length that does not fit 32 bits is refused.
tk_err dim_parse_length(const char* text, int32_t* out_millipoints, int32_t axis_unit, int32_t resolution);

// Multiplies VALUE by FACTOR (a percentage times a length gives that share of it); false, with
// VALUE unchanged, when the result does not fit.
bool dim_times(DimValue* value, int64_t factor);
// VALUE to the nearest integer (halves away from zero).
int64_t dim_nearest(const DimValue* value);

// Formats MILLIPOINTS in UNIT (pixels at RESOLUTION dpi) to hundredths of the unit, trailing zeros
// dropped, followed by the unit's display name: 28346 in mm gives "10mm", 1417 gives "0.5mm".
void dim_format(int64_t millipoints, int32_t unit, int32_t resolution, char* text, size_t size);
// As dim_format, but pixels are shown as the nearest whole number of pixels ("%d", no name), the
// form of the boxes that take lengths.
void dim_format_length(int64_t millipoints, int32_t unit, int32_t resolution, char* text, size_t size);
