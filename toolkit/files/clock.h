// The toolkit clock and RISC OS style date and time formatting.
//
// A date stamp counts centiseconds since 1 January 1601 UTC, kept in 64 bits (catalogue
// information holds only its low 40 bits).
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/base/error.h"

// The default formats: "%ZDY %M3 %YR" and "%Z12:%MI%AM".
extern const char* const TK_DEFAULT_DATE_FORMAT;
extern const char* const TK_DEFAULT_TIME_FORMAT;

// The date stamp of a moment given as seconds and nanoseconds since 1970-01-01 UTC.
int64_t tk_stamp_from_unix(int64_t seconds, int32_t nanoseconds);

// The current date stamp.
void tk_time_now(int64_t* out_stamp);

// Sets the date and the time format (each up to 255 characters, longer ones are cut); null
// restores that format's default.
void tk_time_set_formats(const char* date_format, const char* time_format);

// The current time as text in OUT (SIZE bytes; at most 128 characters): with both flags the time
// format, a space and the date format; with one flag that format; with neither an empty text.
void tk_time_text(char* out, size_t size, bool date, bool time);

// Formats STAMP in local time by PATTERN into OUT (SIZE bytes, always terminated). Each "%" code
// is replaced; a "Z" after the "%" drops the leading zeros of that field. Codes (any case): CS
// centiseconds, SE seconds, MI minutes, 12 and 24 the hour, AM and PM "AM"/"PM", W3 and WE the
// weekday, DY the day of the month, ST its ordinal suffix, MO and M3 the month's name, MN its
// number, CE%YR the four-digit year, CE the century, YR the year in the century, 0 ends the text.
// Any other character after "%" stands as written, with its "%".
void tk_time_format(char* out, size_t size, const char* pattern, int64_t stamp);
