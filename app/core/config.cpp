// The configuration file: the section list and reading the file's lines into the registered keys.
#include "app/core/config.h"

#include <cstring>
#include <vector>

#include "toolkit/files/stream.h"

namespace {

CfgSection* section_list = nullptr;

bool is_word_char(char c) { return static_cast<unsigned char>(c) > ' '; }

const char* skip_spaces(const char* p)
{
    while (*p == ' ') p++;
    return p;
}

// The word at P (after spaces) into [*OUT_START, return value).
const char* take_word(const char* p, const char** out_start)
{
    p = skip_spaces(p);
    *out_start = p;
    while (is_word_char(*p)) p++;
    return p;
}

bool word_is(const char* start, const char* end, const char* name)
{
    size_t length = static_cast<size_t>(end - start);
    return std::strlen(name) == length && std::memcmp(start, name, length) == 0;
}

// A decimal number with an optional sign at P (no spaces skipped), within [LOW, HIGH]. False, and
// *OUT_VALUE untouched, when there is none or it is out of range. *OUT_END is after its digits.
bool parse_number(const char* p, int64_t low, int64_t high, int64_t* out_value, const char** out_end)
{
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    if (*p < '0' || *p > '9') return false;
    // Accumulate towards the sign so that the most negative value fits.
    int64_t value = 0;
    bool in_range = true;
    for (; *p >= '0' && *p <= '9'; p++) {
        int digit = *p - '0';
        if (negative) {
            if (value < (low + digit) / 10) in_range = false;
            else value = value * 10 - digit;
        } else {
            if (value > (high - digit) / 10) in_range = false;
            else value = value * 10 + digit;
        }
    }
    *out_end = p;
    if (!in_range || value < low || value > high) return false;
    *out_value = value;
    return true;
}

void set_integer(const CfgKey* key, const char* text)
{
    int64_t value = 0;
    const char* end = nullptr;
    if (key->size == 8) {
        if (parse_number(text, INT64_MIN, INT64_MAX, &value, &end)) *static_cast<int64_t*>(key->variable) = value;
    } else if (parse_number(text, INT32_MIN, INT32_MAX, &value, &end)) {
        *static_cast<int32_t*>(key->variable) = static_cast<int32_t>(value);
    }
}

void set_string(const CfgKey* key, char* text)
{
    if (key->converter) {
        key->converter(key, 0, text, std::strlen(text) + 1);
        return;
    }
    size_t length = std::strlen(text);
    if (key->size > 0 && length < static_cast<size_t>(key->size))
        std::memcpy(key->variable, text, length + 1);
}

void set_enum(const CfgKey* key, const char* text)
{
    const char* start = nullptr;
    const char* end = take_word(text, &start);
    for (const CfgEnum* entry = key->names; entry && entry->name; entry++) {
        if (word_is(start, end, entry->name)) {
            *static_cast<int32_t*>(key->variable) = entry->value;
            return;
        }
    }
}

// The fields of one record of a record array, in the format's order.
struct RecordField {
    char kind;     // 'I' or 'S'
    int32_t size;  // bytes
};

// The fields of FORMAT; false when it is malformed.
bool record_fields(const char* format, std::vector<RecordField>* out_fields, int32_t* out_record_size)
{
    int64_t total = 0;
    for (const char* p = format; *p;) {
        if (*p == 'I') {
            out_fields->push_back({'I', 4});
            p++;
        } else if (*p == 'S') {
            int64_t size = 0;
            const char* end = nullptr;
            if (!parse_number(p + 1, 1, CFG_LINE_MAX + 1, &size, &end) || p[1] == '-' || p[1] == '+') return false;
            out_fields->push_back({'S', static_cast<int32_t>(size)});
            p = end;
        } else {
            return false;
        }
        total += out_fields->back().size;
    }
    *out_record_size = static_cast<int32_t>(total);
    return total > 0;
}

// A record string: "\s" gives a space, "\" and another character that character; it ends at a
// space or control character. Cut to fit SIZE bytes with its terminator.
const char* take_record_string(const char* p, char* out, int32_t size)
{
    int32_t length = 0;
    while (is_word_char(*p)) {
        char c = *p++;
        if (c == '\\' && is_word_char(*p)) {
            c = *p == 's' ? ' ' : *p;
            p++;
        }
        if (length < size - 1) out[length++] = c;
    }
    out[length] = '\0';
    return p;
}

void set_record(const CfgKey* key, const char* text, int32_t index)
{
    std::vector<RecordField> fields;
    int32_t record_size = 0;
    if (!key->records || !record_fields(key->records->format, &fields, &record_size)) return;
    if (index < 0 || index >= key->records->count) return;
    // The record changes only when every field parsed.
    uint8_t* record = static_cast<uint8_t*>(key->variable) + static_cast<int64_t>(index) * record_size;
    std::vector<uint8_t> parsed(record, record + record_size);
    uint8_t* field_at = parsed.data();
    const char* p = text;
    for (const RecordField& field : fields) {
        if (field.kind == 'I') {
            int64_t value = 0;
            const char* end = nullptr;
            p = skip_spaces(p);
            if (!parse_number(p, INT32_MIN, INT32_MAX, &value, &end)) return;
            int32_t word = static_cast<int32_t>(value);
            std::memcpy(field_at, &word, sizeof word);
            p = end;
        } else {
            char value[CFG_LINE_MAX + 2];
            p = take_record_string(p, value, field.size);
            std::memcpy(field_at, value, std::strlen(value) + 1);
        }
        field_at += field.size;
        // Fields are separated by exactly one space (an empty string is two spaces in a row).
        if (*p == ' ') p++;
    }
    std::memcpy(record, parsed.data(), parsed.size());
}

const CfgKey* find_key(const CfgSection* section, const char* start, const char* end)
{
    for (const CfgKey* key = section->table; key && key->name; key++) {
        if (word_is(start, end, key->name)) return key;
    }
    return nullptr;
}

// Which record the next line of each record-array key fills.
struct RecordCounter {
    const CfgKey* key;
    int32_t next;
};

void read_line(char* line, std::vector<RecordCounter>* counters)
{
    const char* start = nullptr;
    const char* end = take_word(line, &start);
    if (start == end || word_is(start, end, "//")) return;
    const CfgSection* section = section_list;
    while (section && !word_is(start, end, section->name)) section = section->next;
    if (!section) return;
    end = take_word(end, &start);
    const CfgKey* key = find_key(section, start, end);
    if (!key) return;
    char* value = line + (skip_spaces(end) - line);
    switch (key->type) {
    case CFG_INTEGER: set_integer(key, value); break;
    case CFG_STRING: set_string(key, value); break;
    case CFG_ENUM: set_enum(key, value); break;
    case CFG_RECORDS: {
        RecordCounter* counter = nullptr;
        for (RecordCounter& c : *counters) {
            if (c.key == key) counter = &c;
        }
        if (!counter) {
            counters->push_back({key, 0});
            counter = &counters->back();
        }
        set_record(key, value, counter->next++);
        break;
    }
    default: break;
    }
}

// Splits text into lines at every CR and LF (so CR LF and LF CR leave an empty line between,
// which is skipped like any other) and reads each. An over-long line is skipped whole: a piece of
// it must never pass for a line of its own.
class CfgLineReader {
public:
    void feed(const char* data, size_t length)
    {
        for (size_t i = 0; i < length; i++) {
            char c = data[i];
            if (c == '\r' || c == '\n') {
                end_line();
            } else if (length_ < static_cast<size_t>(CFG_LINE_MAX)) {
                line_[length_++] = c;
            } else {
                too_long_ = true;
            }
        }
    }
    // The last line, when the text does not end with a line end.
    void finish() { end_line(); }

private:
    void end_line()
    {
        if (!too_long_ && length_ > 0) {
            line_[length_] = '\0';
            read_line(line_, &counters_);
        }
        length_ = 0;
        too_long_ = false;
    }

    char line_[CFG_LINE_MAX + 1];
    size_t length_ = 0;
    bool too_long_ = false;
    std::vector<RecordCounter> counters_;
};

}  // namespace

void cfg_register(const CfgKey* table, CfgSection* section)
{
    for (CfgSection* s = section_list; s; s = s->next) {
        if (s == section) return;
    }
    section->table = table;
    section->next = section_list;
    section_list = section;
}

const CfgSection* cfg_sections() { return section_list; }

void cfg_clear() { section_list = nullptr; }

void cfg_read_text(const char* text, size_t length)
{
    CfgLineReader reader;
    reader.feed(text, length);
    reader.finish();
}

tk_err cfg_read(const char* path)
{
    tk_stream stream;
    TK_TRY(tk_stream_open(path, "r", 4096, &stream));
    CfgLineReader reader;
    char chunk[4096];
    tk_err err = nullptr;
    for (;;) {
        size_t count = 0;
        err = tk_stream_read(&stream, chunk, sizeof chunk, &count);
        if (err || count == 0) break;
        reader.feed(chunk, count);
    }
    if (!err) reader.finish();
    return tk_stream_close(&stream, err);
}
