// The configuration file: named sections of typed keys bound to module variables, read once at
// start-up and written back by the Choices dialog's Save.
//
// Each module registers one section from its initialiser with a static table of keys:
//
//     static const CfgEnum orientations[] = {{"Landscape", 0}, {"Portrait", 1}, {nullptr, 0}};
//     static const CfgKey print_keys[] = {
//         cfg_int("cx", &print_cx),
//         cfg_enum("Orientation", &print_orientation, orientations),
//         cfg_end(),
//     };
//     static CfgSection print_section = {"PRINT", nullptr, nullptr};
//     cfg_register(print_keys, &print_section);
//
// File format: one line per key, "Section Key value", CR LF when written (any of CR, LF, CR LF or
// LF CR when read), at most 1023 characters a line; lines whose first word is "//", whose section
// or key is not registered, or whose value does not parse, are skipped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "toolkit/base/error.h"

// Key types.
enum : int32_t {
    CFG_INTEGER = 1,  // "%s %s %d"
    CFG_STRING = 2,   // "%s %s %s": the rest of the line
    CFG_ENUM = 3,     // "%s %s %s": one of the names of an enumeration list
    CFG_RECORDS = 4,  // one line per record, its fields separated by single spaces
};

// Longest line of a configuration file, without its line end.
constexpr int32_t CFG_LINE_MAX = 1023;

// One name of an enumeration; a list ends with a null name.
struct CfgEnum {
    const char* name;
    int32_t value;
};

// An array of COUNT records laid out back to back. FORMAT gives each record's fields in order:
// 'I' a 32-bit integer, 'S' followed by a decimal byte count a string field of that size. In the
// file, strings write each space as "\s" and each backslash as "\\".
struct CfgRecords {
    int32_t count;
    const char* format;
};

struct CfgKey;
// Converts a string key between its text and its variable: with PRODUCE 1 writes the text for the
// variable into TEXT (CAPACITY bytes), with 0 takes the text into the variable.
using cfg_converter = tk_err (*)(const CfgKey* key, int32_t produce, char* text, size_t capacity);

// One key of a section; a table ends with an entry whose name is null.
struct CfgKey {
    const char* name;  // compared exactly (case matters)
    int32_t type;      // CFG_INTEGER ...
    void* variable;
    // CFG_INTEGER: bytes of the variable (4 or 8); CFG_STRING: the variable's capacity in bytes.
    int32_t size;
    const CfgEnum* names;         // CFG_ENUM: the enumeration list
    const CfgRecords* records;    // CFG_RECORDS: the record description
    cfg_converter converter;      // CFG_STRING only; null to copy the text
};

constexpr CfgKey cfg_int(const char* name, int32_t* variable)
{
    return {name, CFG_INTEGER, variable, 4, nullptr, nullptr, nullptr};
}
constexpr CfgKey cfg_int(const char* name, int64_t* variable)
{
    return {name, CFG_INTEGER, variable, 8, nullptr, nullptr, nullptr};
}
constexpr CfgKey cfg_string(const char* name, char* variable, int32_t capacity, cfg_converter converter = nullptr)
{
    return {name, CFG_STRING, variable, capacity, nullptr, nullptr, converter};
}
constexpr CfgKey cfg_enum(const char* name, int32_t* variable, const CfgEnum* names)
{
    return {name, CFG_ENUM, variable, 4, names, nullptr, nullptr};
}
constexpr CfgKey cfg_records(const char* name, void* first_record, const CfgRecords* records)
{
    return {name, CFG_RECORDS, first_record, 0, nullptr, records, nullptr};
}
constexpr CfgKey cfg_end() { return {nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr}; }

// A registered section: its name, the next (older) section and its key table.
struct CfgSection {
    const char* name;  // compared exactly
    CfgSection* next;
    const CfgKey* table;
};

// Puts SECTION (with TABLE as its keys) at the head of the section list; the record must outlive
// the registration. A section already in the list is left where it is. Never fails.
void cfg_register(const CfgKey* table, CfgSection* section);
// The newest section (the head of the list), or null.
const CfgSection* cfg_sections();
// Forgets every section (tests).
void cfg_clear();

// Reads the file at PATH (expanded by the toolkit's path expansion) and sets every key it names.
// A file that cannot be opened (also a missing one) is the operating-system error; nothing else
// in the file is an error.
tk_err cfg_read(const char* path);
// The same for a file's contents already in memory.
void cfg_read_text(const char* text, size_t length);

// Writes every registered section to the file at PATH: the text goes to a new file beside it,
// which replaces PATH only once everything was written, so a failed write leaves the old file
// as it was. Error 19 when an enumeration's value has no name; the operating-system error when
// the file cannot be written.
tk_err cfg_write(const char* path);
// The text cfg_write writes, with LEAF_NAME and TIME_TEXT in its header.
tk_err cfg_write_text(const char* leaf_name, const char* time_text, std::string* out_text);
