// Reading a processing command from its text (NAME:KEY=VALUE,...), and the list of commands.
#include <strings.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/process/command.h"
#include "toolkit/base/strfmt.h"

namespace {

// Runs TEXT through tk_msg_format with a plain "%s" into a 1024-byte buffer, so the result is
// bounded by that buffer; a null TEXT reads as empty.
std::string expanded(const char* text)
{
    char buffer[1024];
    tk_msg_format(sizeof buffer, buffer, "%s", text ? text : "");
    return buffer;
}

// "%.10g" gives at most ten significant digits and no trailing zeros, so 100 prints as "100" and
// 0.5 as "0.5".
std::string number_text(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

// The prefix of a choice name that takes text ("file:" of "file:NAME"), or its whole length.
size_t choice_prefix(const char* name)
{
    // For "file:" the colon is at index 4, so the prefix is 5; for "none" there is no colon and
    // the result is the length, 4.
    const char* colon = std::strchr(name, ':');
    return colon ? static_cast<size_t>(colon - name + 1) : std::strlen(name);
}

// What KEY takes, for errors and the list: "none|ordered|fs", "0|1", "1 to 100".
std::string takes(const ProcessKey& key)
{
    switch (key.kind) {
    case PROCESS_INTEGER:
    case PROCESS_NUMBER: {
        // Integer and number keys both show the expanded word followed by the range, as in "...
        // 1..100" for minimum 1 and maximum 100.
        std::string text = key.kind == PROCESS_INTEGER ? "{DOWHOLE}" : "{DONUMBER}";
        return expanded(text.c_str()) + " " + number_text(key.minimum) + ".." + number_text(key.maximum);
    }
    case PROCESS_CHOICE: {
        std::string text;
        // Names are joined with "|" in table order; a key with no names list yields empty text.
        for (const char* const* name = key.names; name && *name; ++name) text += (text.empty() ? "" : "|") + std::string(*name);
        return text;
    }
    case PROCESS_FLAG: return "0|1";
    default: return expanded("{DOTEXT}");
    }
}

// from_chars does not accept a leading '+', so it is skipped by hand; a lone "+" leaves nothing
// and fails, "12x" fails because the whole text must be read, and a value too large for int64_t
// fails through the error code.
bool parse_integer(const std::string& text, int64_t* out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, *out);
    return first != last && error == std::errc() && end == last;
}

bool parse_number(const std::string& text, double* out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    // chars_format::fixed takes no exponent, so "1e3" stops at the 'e' and is refused.
    auto [end, error] = std::from_chars(first, last, *out, std::chars_format::fixed);
    return first != last && error == std::errc() && end == last;
}

// Reads TEXT as a value of KEY.
bool parse_value(const ProcessKey& key, const std::string& text, ProcessValue* out)
{
    *out = ProcessValue{};
    // Empty text is refused for every kind of key, text keys included.
    if (text.empty()) return false;
    switch (key.kind) {
    case PROCESS_INTEGER:
        if (!parse_integer(text, &out->integer)) return false;
        out->number = static_cast<double>(out->integer);
        // The range test is made on the double copy, against the key's double minimum and maximum.
        if (out->number < key.minimum || out->number > key.maximum) return false;
        break;
    case PROCESS_NUMBER:
        if (!parse_number(text, &out->number)) return false;
        // Written as a negation so that a NaN, for which both comparisons are false, is refused as
        // well.
        if (!(out->number >= key.minimum && out->number <= key.maximum)) return false;
        break;
    case PROCESS_FLAG:
        if (text != "0" && text != "1") return false;
        // Only "0" and "1" get here, giving 0 or 1.
        out->integer = text[0] - '0';
        out->number = static_cast<double>(out->integer);
        break;
    case PROCESS_CHOICE: {
        bool found = false;
        // The first matching name wins, and its index is kept in out->integer. With names {"none",
        // "file:"}, "FILE:a.txt" has a prefix of 5 and a length of 10, so it gives text "a.txt"
        // and integer 1, while "file:" alone fails because nothing follows the prefix.
        for (int64_t i = 0; !found && key.names && key.names[i]; ++i) {
            const char* name = key.names[i];
            size_t prefix = choice_prefix(name);
            if (name[prefix - 1] == ':') {
                // A name that takes text: its prefix, then at least one character.
                if (text.size() > prefix && strncasecmp(text.c_str(), name, prefix) == 0) {
                    out->text = text.substr(prefix);
                    found = true;
                }
            } else if (strcasecmp(text.c_str(), name) == 0) {
                found = true;
            }
            if (found) out->integer = i;
        }
        if (!found) return false;
        break;
    }
    // Any other kind keeps the text exactly as written.
    default: out->text = text; break;
    }
    // present lets process_parse catch a key given twice and lets finish skip the default.
    out->present = true;
    return true;
}

// Whether a key name followed by "=" starts at TEXT.
bool key_starts(const char* text)
{
    // At least one letter, digit or '_' must come before the '=': "a=1" passes, but "=1" and "a
    // b=1" do not.
    const char* p = text;
    while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') ++p;
    return p > text && *p == '=';
}

// The key table ends at the first entry with a null name; a null table counts as 0 keys.
int32_t key_count(const ProcessCommand* command)
{
    int32_t count = 0;
    while (command->keys && command->keys[count].name) ++count;
    return count;
}

// Absent keys take their defaults; then the command fills its settings.
tk_err finish(const ProcessCommand* command, std::vector<ProcessValue>& values, ProcessStep* out_step)
{
    // Defaults are read as text by the same parse_value, so they obey the same range and choice
    // rules as typed values.
    int32_t count = key_count(command);
    for (int32_t i = 0; i < count; ++i) {
        const ProcessKey& key = command->keys[i];
        if (values[i].present || !key.default_value) continue;
        // A default that its own key refuses is a fault of the command's table.
        if (!parse_value(key, key.default_value, &values[i])) return tk_make_error(5);
    }
    out_step->command = command;
    // Settings are zeroed first, so fill finds zeros in any field it does not set.
    std::memset(out_step->settings, 0, sizeof out_step->settings);
    // With no fill function, the step gets the command and the zeroed settings.
    if (command->fill) return command->fill(values.data(), out_step->settings);
    return nullptr;
}

}  // namespace

// The command name runs up to the first colon, or over the whole text. "NAME" alone gives all
// defaults, but "NAME:" with nothing after it is a syntax error.
tk_err process_parse(const char* step_text, ProcessStep* out_step)
{
    try {
        std::string text = step_text;
        size_t colon = text.find(':');
        std::string name = text.substr(0, colon);
        const ProcessCommand* command = process_find(name.c_str());
        if (!command) return tk_make_error_text(0, "{DOCMD}", name.c_str());
        int32_t count = key_count(command);
        std::vector<ProcessValue> values(static_cast<size_t>(count));
        size_t position = colon == std::string::npos ? text.size() : colon + 1;
        if (colon != std::string::npos && position == text.size()) return tk_make_error_text(0, "{DOSYNTAX}", step_text);
        // Each pass reads one KEY=VALUE and moves position past it and past its separating comma.
        while (position < text.size()) {
            size_t equals = text.find('=', position);
            if (equals == std::string::npos || !key_starts(text.c_str() + position))
                return tk_make_error_text(0, "{DOSYNTAX}", step_text);
            std::string key_name = text.substr(position, equals - position);
            // The value runs to the next comma that starts another KEY=, or to the end.
            size_t end = equals + 1;
            while (end < text.size() && !(text[end] == ',' && key_starts(text.c_str() + end + 1))) ++end;
            // For "text=a,b,size=3" the comma before "b" does not start a KEY= ("b," has no '='),
            // so text gets "a,b" and size gets "3".
            std::string value_text = text.substr(equals + 1, end - equals - 1);
            position = end < text.size() ? end + 1 : end;

            int32_t index = 0;
            while (index < count && strcasecmp(command->keys[index].name, key_name.c_str()) != 0) ++index;
            if (index == count) return tk_make_error_text(0, "{DOKEY}", command->name, key_name.c_str());
            // A key given twice is an error, even when both values are the same.
            if (values[index].present) return tk_make_error_text(0, "{DOTWICE}", key_name.c_str(), command->name);
            const ProcessKey& key = command->keys[index];
            if (!parse_value(key, value_text, &values[index]))
                return tk_make_error_text(0, "{DOVALUE}", value_text.c_str(), key.name, command->name,
                                          takes(key).c_str());
        }
        return finish(command, values, out_step);
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
}

// No value is present, so every key that has a default takes it; keys without one stay an empty
// ProcessValue with present false.
tk_err process_defaults(const ProcessCommand* command, ProcessStep* out_step)
{
    try {
        std::vector<ProcessValue> values(static_cast<size_t>(key_count(command)));
        return finish(command, values, out_step);
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
}

std::string process_list_text()
{
    std::string text;
    // Commands are listed in the order process_command_at gives them, until it returns null.
    for (int32_t n = 0; const ProcessCommand* command = process_command_at(n); ++n) {
        text += command->name;
        if (command->summary) text += "  " + expanded(command->summary);
        text += "\n";
        for (const ProcessKey* key = command->keys; key && key->name; ++key) {
            std::string line = "    " + std::string(key->name) + "=" + takes(*key);
            // Each key line is padded to 40 columns so the defaults line up; longer lines are left
            // at their full length.
            if (line.size() < 40) line.resize(40, ' ');
            line += "  (" + expanded("{DODEFAULT}") + ": ";
            // A key without a default value shows its expanded default_note instead.
            line += key->default_value ? std::string(key->default_value) : expanded(key->default_note);
            text += line + ")\n";
        }
    }
    return text;
}
