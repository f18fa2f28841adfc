// Number fields of the program's dialogues: integers read within the range a setting allows, the
// conversions bound text fields use.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/base/error.h"

// Application error "Bad input value".
constexpr int32_t APP_ERR_BAD_VALUE = 259;

// TEXT as a decimal integer in [LOW, HIGH] into *VALUE: error 6 ("Bad integer.") for a text that
// is no integer, error 259 ("Bad input value") for one outside the range; *VALUE is left alone then.
tk_err field_int(int32_t* value, const char* text, int32_t low, int32_t high);
