// The type lists of the file dialogs and the extension that follows the chosen type.
#include "app/views/file_filters.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/formats/filetypes.h"
#include "toolkit/base/strfmt.h"

namespace {

// Appends PATTERN to the list in OUT (CAPACITY bytes), separated by ';'; nothing when it would not fit.
void add_pattern(char* out, size_t capacity, const char* pattern)
{
    const size_t length = std::strlen(out);
    const size_t extra = std::strlen(pattern) + (length ? 1 : 0);
    if (length + extra + 1 > capacity) return;
    if (length) out[length] = ';';
    std::memcpy(out + length + (length ? 1 : 0), pattern, std::strlen(pattern) + 1);
}

// A text without its trailing "(...)", which the dialog fills with the patterns itself.
void text_without_patterns(const char* text, char* out, size_t capacity)
{
    tk_strncpy_quiet(out, text ? text : "", capacity);
    size_t length = std::strlen(out);
    if (length && out[length - 1] == ')') {
        if (char* open = std::strrchr(out, '(')) {
            *open = '\0';
            length = std::strlen(out);
        }
    }
    while (length && out[length - 1] == ' ') out[--length] = '\0';
}

// Three hexadecimal digits: a RISC OS file type as a suffix, unlike other text after a comma.
bool is_type_suffix(const char* text)
{
    if (std::strlen(text) != 3) return false;
    for (const char* c = text; *c; ++c)
        if (!std::isxdigit(static_cast<unsigned char>(*c))) return false;
    return true;
}

}  // namespace

void file_filter_for_format(const FileFormat* format, FileFilterText* out_filter)
{
    text_without_patterns(format->filter_text, out_filter->text, sizeof out_filter->text);
    out_filter->patterns[0] = '\0';
    char pattern[32];
    for (int32_t n = 0; const char* extension = format_extension(format, n); ++n) {
        std::snprintf(pattern, sizeof pattern, "*.%s", extension);
        add_pattern(out_filter->patterns, sizeof out_filter->patterns, pattern);
    }
    // Files from RISC OS carry their type as a suffix of three hexadecimal digits.
    std::snprintf(pattern, sizeof pattern, "*,%03x", static_cast<unsigned>(format->file_type) & 0xFFF);
    add_pattern(out_filter->patterns, sizeof out_filter->patterns, pattern);
}

void file_filter_for_all(int32_t, FileFilterText* out_filter)
{
    tk_strncpy_quiet(out_filter->text, "All files", sizeof out_filter->text);
    tk_strncpy_quiet(out_filter->patterns, "*", sizeof out_filter->patterns);
}

int32_t file_filters_save_formats(const FileFormat** out_formats, int32_t capacity)
{
    int32_t count = 0;
    for (int32_t i = 0; i < formats_count() && count < capacity; ++i) {
        const FileFormat* format = format_by_name(i);
        if (format && format->open_options && format->save) out_formats[count++] = format;
    }
    return count;
}

bool file_extension_switch(char* name, size_t capacity, const char* extension)
{
    if (!extension || !*extension) return true;
    const char* slash = std::strrchr(name, '/');
    char* leaf = slash ? const_cast<char*>(slash) + 1 : name;
    char* dot = std::strrchr(leaf, '.');
    if (dot && strcasecmp(dot + 1, extension) == 0) return true;
    const size_t keep = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
    if (keep + 1 + std::strlen(extension) + 1 > capacity) return false;
    name[keep] = '.';
    std::memcpy(name + keep + 1, extension, std::strlen(extension) + 1);
    return true;
}

bool file_name_switch_type(char* name, size_t capacity, const FileFormat* format)
{
    const char* slash = std::strrchr(name, '/');
    char* leaf = slash ? const_cast<char*>(slash) + 1 : name;
    char* comma = std::strrchr(leaf, ',');
    if (std::strchr(leaf, '.') || !comma || !is_type_suffix(comma + 1))
        return file_extension_switch(name, capacity, format_extension(format, 0));
    if (type_from_name(name) == format->file_type) return true;
    // The type's own suffix when the type tables know it as one, else an ordinary extension.
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%03x", static_cast<unsigned>(format->file_type) & 0xFFF);
    bool known = false;
    for (int32_t n = 0; const char* extension = format_extension(format, n); ++n) known = known || strcasecmp(extension, suffix) == 0;
    if (!known) {
        char saved = *comma;
        *comma = '\0';
        if (file_extension_switch(name, capacity, format_extension(format, 0))) return true;
        *comma = saved;
        return false;
    }
    const size_t keep = static_cast<size_t>(comma - name) + 1;
    if (keep + std::strlen(suffix) + 1 > capacity) return false;
    std::memcpy(name + keep, suffix, std::strlen(suffix) + 1);
    return true;
}

int32_t file_name_format(const char* name, const FileFormat* const* formats, int32_t count)
{
    const int type = type_from_name(name);
    for (int32_t i = 0; i < count; ++i)
        if (formats[i]->file_type == type) return i;
    return -1;
}
