// The list of user filters: reading Filters.txt (a broken filter is left out and named, the rest
// load), writing it back, and finding a filter by name.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

#include "app/process/filters.h"
#include "toolkit/base/heap.h"
#include "toolkit/files/files.h"
#include "toolkit/files/stream.h"

namespace {

// The list in file order. Pointers from user_filter_at and user_filter_find may move when the list
// is added to, removed from or replaced by reading.
std::vector<UserFilter> filters;
const char* file_path = USER_FILTERS_FILE;  // where the editing dialog writes the list

// Reads up to COUNT whole numbers apart by commas from LINE into OUT (the others stay 0); false
// when the line holds anything else or a number outside 32 bits.
bool read_numbers(const char* line, int32_t* out, int32_t count)
{
    // A blank line, or one ending early, is accepted and the rest stay 0: "1,2" read into five
    // gives 1,2,0,0,0. After COUNT numbers only blanks may follow, so "1,2,3" read into two fails.
    const char* p = line;
    for (int32_t n = 0; n < count; ++n) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) return true;
        char* end = nullptr;
        errno = 0;
        // errno catches values beyond long; the bounds catch longs that don't fit in 32 bits.
        const long value = std::strtol(p, &end, 10);
        if (end == p || errno || value < INT32_MIN || value > INT32_MAX) return false;
        out[n] = static_cast<int32_t>(value);
        p = end;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == ',') ++p;
        else if (*p) return false;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return !*p;
}

void add_problem(std::string* problems, const std::string& text)
{
    // Problems are joined one per line; a null PROBLEMS drops them.
    if (!problems) return;
    if (!problems->empty()) *problems += '\n';
    *problems += text;
}

// The text of TOKEN with the line number, the filter's name and a line's text put in.
std::string expanded(const char* token, int32_t line, const char* name, const char* text = "")
{
    // The token is expanded by the error maker and only its text is kept.
    return tk_make_error_text(0, token, line, name, text)->text;
}

}  // namespace

tk_err user_filters_read_text(const char* text, size_t size, std::string* out_problems)
{
    std::vector<UserFilter> read;
    try {
        // The file as lines, each with its number.
        std::vector<std::string> lines;
        // Lines end at LF, CR, CR LF or NUL. A last line with no ending is kept, and a final line
        // break adds no empty line.
        size_t at = 0;
        while (at < size) {
            size_t stop = at;
            while (stop < size && text[stop] != '\n' && text[stop] != '\r' && text[stop] != '\0') ++stop;
            lines.emplace_back(text + at, stop - at);
            // A CR LF pair ends one line.
            at = stop + 1;
            if (stop < size && text[stop] == '\r' && at < size && text[at] == '\n') ++at;
        }
        // A record is a name line, five kernel lines and one shift,scale line. Empty lines and
        // lines starting with '/' are skipped only where a name is expected.
        size_t n = 0;
        while (n < lines.size()) {
            const std::string& first = lines[n];
            if (first.empty() || first[0] == '/') {
                ++n;
                continue;
            }
            const int32_t name_line = static_cast<int32_t>(n + 1);
            UserFilter filter{};
            // Longer names are cut to USER_FILTER_NAME_SIZE - 1 characters; filter{} zeroes the
            // rest, so the name stays terminated.
            std::strncpy(filter.name, first.c_str(), USER_FILTER_NAME_SIZE - 1);
            // Fewer than six lines after the name ends reading: the partial filter is reported and
            // dropped, and the earlier ones are kept.
            if (n + 7 > lines.size()) {
                add_problem(out_problems, expanded("{FLTSHORT}", name_line, filter.name));
                break;
            }
            bool good = true;
            for (int32_t row = 0; row < 5 && good; ++row) {
                if (!read_numbers(lines[n + 1 + size_t(row)].c_str(), filter.kernel + 5 * row, 5)) {
                    add_problem(out_problems, expanded("{FLTBADLINE}", name_line + 1 + row, filter.name,
                                                       lines[n + 1 + size_t(row)].c_str()));
                    good = false;
                }
            }
            int32_t pair[2] = {0, 0};
            if (good && !read_numbers(lines[n + 6].c_str(), pair, 2)) {
                add_problem(out_problems, expanded("{FLTBADLINE}", name_line + 6, filter.name, lines[n + 6].c_str()));
                good = false;
            }
            // The pair is shift, then scale, the order user_filters_text writes.
            filter.shift = pair[0];
            filter.scale = pair[1];
            if (good && filter.scale == 0) {
                add_problem(out_problems, expanded("{FLTZEROSCALE}", name_line + 6, filter.name));
                good = false;
            }
            if (good) read.push_back(filter);
            // A bad filter still uses up its seven lines, and reading goes on with the next.
            n += 7;
        }
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    // The list is replaced only once the whole text is read, so running out of memory keeps the
    // old list.
    filters.swap(read);
    return nullptr;
}

tk_err user_filters_load(const char* path)
{
    char* text = nullptr;
    int64_t length = 0;
    TK_TRY(tk_file_load(path, &text, &length));
    // A null text empties the list and is not an error.
    if (!text) {
        user_filters_clear();
        return nullptr;
    }
    std::string problems;
    tk_err err = user_filters_read_text(text, static_cast<size_t>(length), &problems);
    tk_heap_free(&text);
    TK_TRY(err);
    // Good filters stay loaded even when problems are reported; the returned error lists all of
    // them.
    if (problems.empty()) return nullptr;
    return tk_make_error_text(0, "%s", problems.c_str());
}

std::string user_filters_text()
{
    std::string text;
    char line[200];
    for (const UserFilter& filter : filters) {
        // Each filter is preceded by two "//" lines, which the reader skips as it looks for a
        // name.
        std::snprintf(line, sizeof line, "//\n//\n%s\n", filter.name);
        text += line;
        for (int32_t row = 0; row < 5; ++row) {
            const int32_t* k = filter.kernel + 5 * row;
            std::snprintf(line, sizeof line, "%d,%d,%d,%d,%d\n", k[0], k[1], k[2], k[3], k[4]);
            text += line;
        }
        std::snprintf(line, sizeof line, "%d,%d\n", filter.shift, filter.scale);
        text += line;
    }
    return text;
}

tk_err user_filters_save(const char* path)
{
    std::string text;
    try {
        text = user_filters_text();
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    tk_stream stream{};
    TK_TRY(tk_stream_open(path, "w", 4096, &stream));
    size_t written = 0;
    return tk_stream_close(&stream, tk_stream_write(&stream, text.data(), text.size(), &written));
}

int32_t user_filter_count() { return static_cast<int32_t>(filters.size()); }

const UserFilter* user_filter_at(int32_t n)
{
    return n >= 0 && n < user_filter_count() ? &filters[size_t(n)] : nullptr;
}

const UserFilter* user_filter_find(const char* name)
{
    // An exact match wins over a case-insensitive one; otherwise the first case-insensitive match
    // in the list is returned.
    for (const UserFilter& filter : filters)
        if (std::strcmp(filter.name, name) == 0) return &filter;
    for (const UserFilter& filter : filters)
        if (strcasecmp(filter.name, name) == 0) return &filter;
    return nullptr;
}

tk_err user_filter_add(const UserFilter* filter)
{
    try {
        filters.push_back(*filter);
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    // The name is made to end within its array, whatever the caller passed.
    filters.back().name[USER_FILTER_NAME_SIZE - 1] = '\0';
    return nullptr;
}

void user_filters_clear() { filters.clear(); }

tk_err user_filter_replace(int32_t n, const UserFilter* filter)
{
    // Error 5 for an index outside the list.
    if (n < 0 || n >= user_filter_count()) return tk_make_error(5);
    filters[size_t(n)] = *filter;
    filters[size_t(n)].name[USER_FILTER_NAME_SIZE - 1] = '\0';
    return nullptr;
}

void user_filter_remove(int32_t n)
{
    // Indexes outside the list are ignored; later filters move down by one.
    if (n >= 0 && n < user_filter_count()) filters.erase(filters.begin() + n);
}

const char* user_filters_path() { return file_path; }
// A null path goes back to USER_FILTERS_FILE. Only the pointer is stored, so the string must last
// as long as it is in use.
void user_filters_set_path(const char* path) { file_path = path ? path : USER_FILTERS_FILE; }
