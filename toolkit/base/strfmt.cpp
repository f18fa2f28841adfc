// Bounded copies and formatting.
#include "toolkit/base/strfmt.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "toolkit/base/messages.h"

namespace {

// Copies with the bounded rule; returns whether everything fitted.
bool bounded_copy(char* destination, const char* source, size_t capacity)
{
    // A null source copies as an empty string.
    if (!source) source = "";
    size_t length = std::strlen(source);
    // With no room at all nothing is written, and the copy counts as complete only when the source
    // is empty.
    if (capacity == 0) return length == 0;
    // For example, "hello" with capacity 4 copies "hel", terminates it and returns false; memmove
    // allows source and destination to overlap.
    size_t count = length < capacity ? length : capacity - 1;
    std::memmove(destination, source, count);
    destination[count] = '\0';
    return count == length;
}

}  // namespace

tk_err xzstrncpy(char* destination, const char* source, size_t capacity)
{
    if (bounded_copy(destination, source, capacity)) return nullptr;
    return tk_make_error_f(TK_ERR_STRING_TOO_LONG, "xzstrncpy");
}

tk_err xzstrncpyu(char* destination, const char* source, size_t capacity)
{
    if (bounded_copy(destination, source, capacity)) return nullptr;
    return tk_make_error_f(TK_ERR_STRING_TOO_LONG, "xzstrncpyu");
}

void tk_strncpy_quiet(char* destination, const char* source, size_t capacity)
{
    bounded_copy(destination, source, capacity);
}

tk_err tk_snprintf(size_t capacity, int* out_length, char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // With capacity 0 vsnprintf is skipped, and -1 makes the overflow branch report the error
    // without writing.
    int written = capacity ? std::vsnprintf(buffer, capacity, format, args) : -1;
    va_end(args);
    // vsnprintf returns the length the full text would need, so formatting 10 characters into
    // capacity 8 returns 10 and is caught here.
    if (written < 0 || static_cast<size_t>(written) >= capacity) {
        if (capacity) buffer[capacity - 1] = '\0';
        return tk_make_error_f(TK_ERR_STRING_TOO_LONG, format);
    }
    if (out_length) *out_length = written;
    return nullptr;
}

tk_err tk_msg_vformat(size_t capacity, char* buffer, const char* format, va_list args)
{
    char work[1024];
    tk_err err = xzstrncpy(work, format, sizeof work);
    // Tokens are expanded before formatting, so conversions inside a token's text also take
    // arguments.
    tk_msg_expand(work, sizeof work);
    if (capacity == 0) return err;
    int written = std::vsnprintf(buffer, capacity, work, args);
    if (written < 0) buffer[0] = '\0';
    // This guarantees termination whatever vsnprintf did.
    buffer[capacity - 1] = '\0';
    // The second expansion also expands "{TOKEN}" references that came in through the arguments;
    // it is skipped when the format was cut.
    if (!err) tk_msg_expand(buffer, capacity);
    return err;
}

tk_err tk_msg_format(size_t capacity, char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    tk_err err = tk_msg_vformat(capacity, buffer, format, args);
    va_end(args);
    return err;
}
