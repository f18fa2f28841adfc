// The token table of the messages file and token expansion.
#include "toolkit/base/messages.h"

#include <cstring>
#include <string>

#include "platform/os_resource.h"
#include "toolkit/base/heap.h"
#include "toolkit/base/strfmt.h"

namespace {

// Entries back to back as TOKEN NUL TEXT NUL, ended by an empty token. `used` counts the bytes of
// the entries, not the terminating empty token.
char* table = nullptr;
size_t used = 0;

constexpr size_t max_reference = 30;   // longest token name inside braces
constexpr int max_replacements = 1024; // guards against texts that refer to themselves

bool is_control(unsigned char c) { return c < 32; }

// Copies DATA to DEST dropping repeated line ends and "//" comment lines; returns the length kept.
size_t filter(char* dest, const char* data, size_t length)
{
    size_t out = 0;
    bool after_control = true;  // the start counts as after a line end
    for (size_t i = 0; i < length;) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (after_control && c == '/' && i + 1 < length && data[i + 1] == '/') {
            while (i < length && !is_control(static_cast<unsigned char>(data[i]))) ++i;
            if (i < length) ++i;  // the control character that ends the comment goes too
            continue;
        }
        if (is_control(c)) {
            if (!after_control) dest[out++] = static_cast<char>(c);
            after_control = true;
        } else {
            dest[out++] = static_cast<char>(c);
            after_control = false;
        }
        ++i;
    }
    return out;
}

}  // namespace

tk_err tk_msg_load_data(const char* data, size_t length)
{
    size_t old_size = table ? static_cast<size_t>(tk_heap_size(&table)) : 0;
    size_t needed = used + length + 2 + 1;  // the new data, two NULs, the table's own terminator
    if (needed > old_size) TK_TRY(table ? tk_heap_resize(&table, static_cast<int64_t>(needed))
                                        : tk_heap_alloc(&table, static_cast<int64_t>(needed)));
    char* start = table + used;
    size_t kept = filter(start, data, length);
    start[kept] = '\0';
    start[kept + 1] = '\0';

    // Split in place: TOKEN ':' TEXT line-end ... becomes TOKEN NUL TEXT NUL ...
    char* p = start;
    char* last_entry = nullptr;
    char* end_of_entries = start;
    for (;;) {
        char* token = p;
        while (*p && *p != ':') ++p;
        if (*p == '\0') break;  // a token with no colon at the end: nothing more
        *p++ = '\0';
        if (*p == '\0') break;  // nothing follows the colon
        char* text = p;
        while (static_cast<unsigned char>(*p) > 30) ++p;
        *p = '\0';
        last_entry = token;
        end_of_entries = p + 1;
        (void)text;
        if (p[1] == '\0') break;
        ++p;
    }
    // An empty token or text in the last entry drops it.
    if (last_entry) {
        const char* last_text = last_entry + std::strlen(last_entry) + 1;
        if (*last_entry == '\0' || *last_text == '\0') end_of_entries = last_entry;
    }
    used += static_cast<size_t>(end_of_entries - start);
    table[used] = '\0';  // the empty token that ends the table
    return nullptr;
}

tk_err tk_msg_load(const char* directory, const char* name, const char* module)
{
    (void)module;
    if (!directory) {
        const void* data = nullptr;
        size_t size = 0;
        if (!os_find_resource(name, "MESSAGES", &data, &size)) return nullptr;
        return tk_msg_load_data(static_cast<const char*>(data), size);
    }
    std::string path = std::string(directory) + "/" + (name ? name : "");
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (used > 0) return tk_make_error_f(TK_ERR_FILE_NOT_FOUND, path.c_str());
        return tk_make_error_text(TK_ERR_FILE_NOT_FOUND, "Messages file not found.");
    }
    std::string data;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.append(buffer, count);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return tk_make_error(TK_ERR_READ);
    return tk_msg_load_data(data.data(), data.size());
}

void tk_msg_clear()
{
    tk_heap_free(&table);
    used = 0;
}

const char* tk_msg_lookup(const char* token)
{
    if (!table) return token;
    const char* p = table;
    while (*p) {
        const char* text = p + std::strlen(p) + 1;
        if (std::strcmp(p, token) == 0) return text;
        p = text + std::strlen(text) + 1;
    }
    return token;
}

tk_err tk_msg_expand(char* text, size_t capacity)
{
    if (!text || capacity == 0) return nullptr;
    size_t length = std::strlen(text);
    int replacements = 0;
    size_t i = 0;
    while (i < length) {
        if (text[i] != '{') {
            ++i;
            continue;
        }
        if (text[i + 1] == '{') {
            std::memmove(text + i, text + i + 1, length - i);  // moves the NUL too
            --length;
            ++i;
            continue;
        }
        // A name of at most 30 characters closed by "}".
        size_t close = i + 1;
        while (close < length && text[close] != '}' && close - (i + 1) <= max_reference) ++close;
        size_t name_length = close - (i + 1);
        if (close >= length || text[close] != '}' || name_length > max_reference) {
            ++i;  // not a reference: the "{" stays literal
            continue;
        }
        char name[max_reference + 1];
        std::memcpy(name, text + i + 1, name_length);
        name[name_length] = '\0';
        const char* replacement = tk_msg_lookup(name);
        size_t replacement_length = std::strlen(replacement);
        size_t new_length = length - (name_length + 2) + replacement_length;
        if (new_length >= capacity || replacements >= max_replacements) {
            i = close + 1;  // left as written
            continue;
        }
        // The replacement may point into the table only, never into TEXT, so a plain move is safe.
        std::memmove(text + i + replacement_length, text + close + 1, length - close);  // with the NUL
        std::memcpy(text + i, replacement, replacement_length);
        length = new_length;
        ++replacements;
        // Scanning goes on at the start of the inserted text, so references inside it expand too.
    }
    return nullptr;
}
