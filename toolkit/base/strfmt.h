// Bounded string copies and formatting that never write past their capacity.
#pragma once
#include <cstdarg>
#include <cstddef>

#include "toolkit/base/error.h"

// Copies at most CAPACITY - 1 characters of SOURCE and always terminates. When SOURCE did not fit,
// returns error 30 ("String too long (xzstrncpy).").
tk_err xzstrncpy(char* destination, const char* source, size_t capacity);
// The same for paths; the error names "xzstrncpyu".
tk_err xzstrncpyu(char* destination, const char* source, size_t capacity);
// The same rule, reporting nothing.
void tk_strncpy_quiet(char* destination, const char* source, size_t capacity);

// Formats into BUFFER. When the result does not fit, BUFFER holds the cut text and the result is
// error 30 naming FORMAT; otherwise the length is stored (when OUT_LENGTH is not null).
tk_err tk_snprintf(size_t capacity, int* out_length, char* buffer, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Expands the tokens of FORMAT, formats with the arguments into BUFFER (cut on overflow) and, when
// the format fitted its 1024-byte work buffer, expands the tokens of the result. Returns the copy's
// error or null.
tk_err tk_msg_format(size_t capacity, char* buffer, const char* format, ...);
// The same with the arguments in a va_list.
tk_err tk_msg_vformat(size_t capacity, char* buffer, const char* format, va_list args);
