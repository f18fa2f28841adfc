// Decimal dialog fields as scaled integers.
#include "app/process/decimal_field.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Spaces and tabs are trimmed, and null or blank text is error 259. '+' is skipped by hand, since
// from_chars does not take it. With scale 65536, "13.5" gives 884736.
tk_err decimal_field_parse(const char* text, double scale, int32_t low, int32_t high, int32_t* out)
{
    std::string trimmed = text ? text : "";
    const size_t first = trimmed.find_first_not_of(" \t");
    const size_t last = trimmed.find_last_not_of(" \t");
    if (first == std::string::npos) return tk_make_error(259);
    trimmed = trimmed.substr(first, last - first + 1);
    const char* begin = trimmed.c_str();
    const char* end = begin + trimmed.size();
    if (*begin == '+') ++begin;
    double number = 0;
    auto [stop, error] = std::from_chars(begin, end, number, std::chars_format::fixed);
    if (begin == end || error != std::errc() || stop != end) return tk_make_error(259);
    const double scaled = std::round(number * scale);
    // Written as a negation so that NaN, which fails both comparisons, is refused.
    if (!(scaled >= low && scaled <= high)) return tk_make_error(259);
    *out = static_cast<int32_t>(scaled);
    return nullptr;
}

// A size of 0 returns before anything is written.
void decimal_field_format(int32_t value, double scale, int decimals, bool trim, char* text, size_t size)
{
    if (size == 0) return;
    std::snprintf(text, size, "%.*f", decimals, value / scale);
    // Zeros are trimmed only when the text has a decimal point, so "13.500" gives "13.5" and
    // "90.00" gives "90", while "90" stays "90".
    if (trim && std::strchr(text, '.')) {
        size_t length = std::strlen(text);
        while (length > 0 && text[length - 1] == '0') text[--length] = '\0';
        if (length > 0 && text[length - 1] == '.') text[--length] = '\0';
    }
    // "-0" of a value that rounds to nothing reads as 0.
    if (std::strcmp(text, "-0") == 0) std::snprintf(text, size, "0");
}
