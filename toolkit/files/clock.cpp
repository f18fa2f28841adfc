// The toolkit clock and RISC OS style time formatting.
#include "toolkit/files/clock.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os_time.h"
#include "toolkit/base/strfmt.h"

// The defaults that tk_time_set_formats falls back to when given null; their text matches the
// initial contents of the two format buffers below.
const char* const TK_DEFAULT_DATE_FORMAT = "%ZDY %M3 %YR";
const char* const TK_DEFAULT_TIME_FORMAT = "%Z12:%MI%AM";

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t epoch_gap = 11644473600;

// Written only by tk_time_set_formats (cut to 255 characters) and read by tk_time_text; the
// initial text means calls made before any setting use the defaults.
char date_format[256] = "%ZDY %M3 %YR";
char time_format[256] = "%Z12:%MI%AM";

// Indexed by the weekday field of os_time_parts, with index 0 giving "Sunday"; months is indexed
// by the month number minus one.
const char* const weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                              "July",    "August",   "September", "October", "November", "December"};

// Only the listed days get "st", "nd" or "rd", so 11, 12 and 13 fall through to "th" while 21
// gives "st".
const char* ordinal(int day)
{
    if (day == 1 || day == 21 || day == 31) return "st";
    if (day == 2 || day == 22) return "nd";
    if (day == 3 || day == 23) return "rd";
    return "th";
}

// A number with at least WIDTH digits, or without leading zeros when SUPPRESS is set.
void number(std::string* out, int value, int width, bool suppress)
{
    char text[16];
    // "%0*d" pads with zeros to the given width and never cuts: 7 with width 2 gives "07", and
    // with SUPPRESS the width is 1, giving "7". A year of 2024 with width 2 stays "2024".
    std::snprintf(text, sizeof text, "%0*d", suppress ? 1 : width, value);
    *out += text;
}

// Compares the pattern, upper-cased, with CODE one character at a time. A pattern that ends early
// meets its NUL, which never equals a code character, so the loop stops there.
bool code_is(const char* at, const char* code)
{
    size_t length = std::strlen(code);
    for (size_t i = 0; i < length; ++i)
        if (std::toupper(static_cast<unsigned char>(at[i])) != code[i]) return false;
    return true;
}

}  // namespace

int64_t tk_stamp_from_unix(int64_t seconds, int32_t nanoseconds)
{
    // Worked: 0 seconds and 500000000 nanoseconds give 11644473600 * 100 + 50 = 1164447360050.
    // Nanoseconds are cut, not rounded, to whole centiseconds.
    return (seconds + epoch_gap) * 100 + nanoseconds / 10000000;
}

void tk_time_now(int64_t* out_stamp)
{
    int64_t seconds;
    int32_t nanoseconds;
    os_time_now(&seconds, &nanoseconds);
    *out_stamp = tk_stamp_from_unix(seconds, nanoseconds);
}

void tk_time_set_formats(const char* date, const char* time)
{
    // A null argument restores that format's default; longer texts are cut to fit the 256-byte
    // buffer.
    tk_strncpy_quiet(date_format, date ? date : TK_DEFAULT_DATE_FORMAT, sizeof date_format);
    tk_strncpy_quiet(time_format, time ? time : TK_DEFAULT_TIME_FORMAT, sizeof time_format);
}

void tk_time_text(char* out, size_t size, bool date, bool time)
{
    // The time comes first, then one space only when both parts are wanted.
    std::string pattern;
    if (time) pattern = time_format;
    if (time && date) pattern += ' ';
    if (date) pattern += date_format;
    int64_t stamp;
    tk_time_now(&stamp);
    // The result is limited to 128 characters by this buffer, whatever SIZE is.
    char text[129];
    tk_time_format(text, sizeof text, pattern.c_str(), stamp);
    tk_strncpy_quiet(out, text, size);
}

void tk_time_format(char* out, size_t size, const char* pattern, int64_t stamp)
{
    // Floor division, so stamps before 1970 still give a centisecond in 0..99.
    int64_t centiseconds = stamp % 100;
    // Worked: stamp -150 gives -50, adjusted to 50, and then (-150 - 50) / 100 = -2 seconds, an
    // exact division.
    if (centiseconds < 0) centiseconds += 100;
    int64_t seconds = (stamp - centiseconds) / 100 - epoch_gap;
    os_time_parts t;
    // When local time cannot be worked out, fixed parts are used so that formatting still produces
    // text.
    if (!os_time_local(seconds, &t)) t = os_time_parts{1601, 1, 1, 0, 0, 0, 1};

    std::string text;
    const char* p = pattern;
    while (*p) {
        if (*p != '%') {
            text += *p++;
            continue;
        }
        const char* code = p + 1;
        bool suppress = false;
        // A "Z" counts as the suppress flag only when another character follows it; "%Z" at the
        // end of the pattern is treated as no code.
        if (std::toupper(static_cast<unsigned char>(*code)) == 'Z' && code[1]) {
            suppress = true;
            ++code;
        }
        // The number of pattern characters after the "%" (and after any "Z") that a code uses;
        // "CE%YR" uses 5.
        size_t used = 2;
        if (*code == '0') {
            // "%0" (or "%Z0") ends the text here: whatever follows in the pattern is dropped.
            break;
        } else if (code_is(code, "CE%YR")) {
            number(&text, t.year, 4, suppress);
            used = 5;
        } else if (code_is(code, "CS")) {
            number(&text, static_cast<int>(centiseconds), 2, suppress);
        } else if (code_is(code, "SE")) {
            number(&text, t.second, 2, suppress);
        } else if (code_is(code, "MI")) {
            number(&text, t.minute, 2, suppress);
        } else if (code_is(code, "12")) {
            // Worked: hour 0 gives 12, hour 13 gives 1 and hour 12 stays 12.
            number(&text, t.hour % 12 == 0 ? 12 : t.hour % 12, 2, suppress);
        } else if (code_is(code, "24")) {
            number(&text, t.hour, 2, suppress);
        } else if (code_is(code, "AM") || code_is(code, "PM")) {
            // Both codes give the same output, always in capitals, chosen by the hour alone.
            text += t.hour < 12 ? "AM" : "PM";
        } else if (code_is(code, "W3")) {
            text.append(weekdays[t.weekday], 3);
        } else if (code_is(code, "WE")) {
            text += weekdays[t.weekday];
        } else if (code_is(code, "DY")) {
            number(&text, t.day, 2, suppress);
        } else if (code_is(code, "ST")) {
            text += ordinal(t.day);
        } else if (code_is(code, "MO")) {
            text += months[t.month - 1];
        } else if (code_is(code, "M3")) {
            text.append(months[t.month - 1], 3);
        } else if (code_is(code, "MN")) {
            number(&text, t.month, 2, suppress);
        } else if (code_is(code, "CE")) {
            // Worked: year 2024 gives 20 for "CE" and 24 for "YR".
            number(&text, t.year / 100, 2, suppress);
        } else if (code_is(code, "YR")) {
            number(&text, t.year % 100, 2, suppress);
        } else {
            // Not a code: the "%" stands as written and the next character is copied as it is.
            text += '%';
            // Only the "%" is passed over, so a "Z" taken as the suppress flag is copied too:
            // "%Zq" gives "%Zq".
            ++p;
            continue;
        }
        p = code + used;
    }
    // The text is cut to fit SIZE.
    tk_strncpy_quiet(out, text.c_str(), size);
}
