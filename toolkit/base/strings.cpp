// Small string helpers.
#include "toolkit/base/strings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "toolkit/base/heap.h"
#include "toolkit/base/strfmt.h"

namespace {
// The cast to unsigned char is needed because std::toupper is undefined for negative values other
// than EOF.
int upper(char c) { return std::toupper(static_cast<unsigned char>(c)); }
}  // namespace

int tk_stricmp(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // Only NUL folds to 0, so a zero difference with *a at NUL means both strings ended; for
        // "abc" against "ABD" the result is 'C' - 'D' = -1.
        int difference = upper(*a) - upper(*b);
        if (difference != 0 || *a == '\0') return difference;
    }
}

int tk_strnicmp(const char* a, const char* b, size_t count)
{
    // A count of 0 compares nothing and returns 0.
    for (; count > 0; --count, ++a, ++b) {
        int difference = upper(*a) - upper(*b);
        if (difference != 0 || *a == '\0') return difference;
    }
    return 0;
}

int tk_strcmp(const char* a, const char* b) { return std::strcmp(a, b); }

size_t tk_copy_line(char* out, const char* text, size_t size)
{
    if (size == 0) return 0;
    size_t length = 0;
    // The loop stops at any byte below 32, including tab and NUL, and keeps one byte for the
    // terminator: "abcdefg" with size 5 gives "abcd" and returns 4.
    while (length + 1 < size && static_cast<unsigned char>(text[length]) >= 32) {
        out[length] = text[length];
        ++length;
    }
    out[length] = '\0';
    return length;
}

tk_err tk_strdup(const char* text, char** out_block)
{
    size_t length = std::strlen(text);
    // The block holds length + 1 bytes so the NUL is copied too; TK_TRY returns the allocation
    // error before anything is copied.
    TK_TRY(tk_heap_alloc(out_block, static_cast<int64_t>(length + 1)));
    std::memcpy(*out_block, text, length + 1);
    return nullptr;
}

tk_err tk_replace_first(char* text, size_t size, const char* old_text, const char* new_text)
{
    // An empty OLD_TEXT would match at the start of every text, so it changes nothing.
    if (!*old_text) return nullptr;
    char* found = std::strstr(text, old_text);
    if (!found) return nullptr;
    size_t length = std::strlen(text);
    size_t old_length = std::strlen(old_text);
    size_t new_length = std::strlen(new_text);
    // The subtraction cannot wrap because OLD_TEXT was found inside TEXT; "a-b" in 4 bytes with
    // "-" replaced by "--" needs 4 >= 4 and fails.
    if (length - old_length + new_length >= size) return tk_make_error_f(TK_ERR_STRING_TOO_LONG, "tk_replace_first");
    char* tail = found + old_length;
    // The tail and its NUL move first, with memmove because the two ranges overlap, and NEW_TEXT
    // then fills the gap.
    std::memmove(found + new_length, tail, std::strlen(tail) + 1);
    std::memcpy(found, new_text, new_length);
    return nullptr;
}

int tk_count_strings(const char* list)
{
    int count = 0;
    // Each step skips one string and its NUL: "a\0bc\0\0" counts 2.
    while (*list) {
        list += std::strlen(list) + 1;
        ++count;
    }
    return count;
}

tk_err tk_gstrans(char* out, size_t size, const char* text, int* out_length)
{
    size_t length = 0;
    bool cut = false;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    while (*in) {
        int top = 0;
        int code;
        // "|!" prefixes stack onto the character that follows them.
        for (;;) {
            // Each "|!" sets the offset to 128 rather than adding to it, so "|!|!A" gives 'A' +
            // 128.
            if (in[0] == '|' && in[1] == '!') {
                top = 128;
                in += 2;
                continue;
            }
            break;
        }
        // A text ending in "|!" ends the result there.
        if (!*in) break;
        if (in[0] == '|' && in[1] != '\0') {
            unsigned char next = in[1];
            // "|M" gives 13, "|?" gives 127 and "||" gives "|".
            if (next >= 64 && next <= 95)
                code = next - 64;
            else if (next == '?')
                code = 127;
            else
                code = next;
            in += 2;
        } else {
            code = *in++;
        }
        // The mask keeps the code a byte, so "|!|@" gives 0 + 128 = 128.
        code = (code + top) & 0xFF;
        // A produced zero ends the result: "ab|@cd" decodes to "ab".
        if (code == 0) break;
        // One byte is always kept for the terminator, and cutting here is what makes the function
        // return error 30.
        if (length + 1 >= size) {
            cut = true;
            break;
        }
        out[length++] = static_cast<char>(code);
    }
    if (size) out[length] = '\0';
    if (out_length) *out_length = static_cast<int>(length);
    return cut ? tk_make_error_f(TK_ERR_STRING_TOO_LONG, "tk_gstrans") : nullptr;
}

const char* tk_size_text(uint64_t bytes)
{
    // The static buffer is overwritten by the next call, so a caller must copy the text before
    // calling again.
    static char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(bytes));
    } else if (bytes < 1024 * 1024) {
        std::snprintf(text, sizeof text, "%lluK", static_cast<unsigned long long>(bytes / 1024));
    } else {
        unsigned long long megabytes = bytes / (1024 * 1024);
        // Hundredths come from the kilobytes left over and are truncated: 1572864 bytes is 1 MB
        // plus 512 K, which gives 512 * 100 / 1024 = 50 and "1.50M".
        unsigned long long hundredths = (bytes / 1024 - megabytes * 1024) * 100 / 1024;
        if (hundredths)
            std::snprintf(text, sizeof text, "%llu.%02lluM", megabytes, hundredths);
        else
            std::snprintf(text, sizeof text, "%lluM", megabytes);
    }
    return text;
}
