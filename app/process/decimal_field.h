// Decimal numbers in dialog fields, kept as scaled integers: angles in 16.16 degrees, gamma in
// hundredths, colour components in thousandths shown as percentages.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/base/error.h"

// Reads TEXT (spaces round an optional sign, digits and a decimal point, whatever the locale) as
// the number times SCALE, to the nearest whole; error 259 ("Bad input value") for anything else and
// for results outside LOW .. HIGH. *OUT is left alone on error.
tk_err decimal_field_parse(const char* text, double scale, int32_t low, int32_t high, int32_t* out);
// Writes VALUE / SCALE with DECIMALS decimals into TEXT (SIZE bytes); with TRIM, trailing zeros and
// a bare decimal point are dropped ("13.5", "90").
void decimal_field_format(int32_t value, double scale, int decimals, bool trim, char* text, size_t size);
