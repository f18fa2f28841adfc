// The file type tables and name-to-type lookup.
#include "app/formats/filetypes.h"

#include <cstring>

#include "toolkit/base/strings.h"
#include "toolkit/files/catalogue.h"
#include "toolkit/files/paths.h"

namespace {

// Type -2 is the fallback for type-to-extension lookups.
const FileTypeEntry base_table[] = {
    {0xFFF, "txt", "Text (*.txt)"},
    {0xFFF, "fff", "Text (*.txt)"},
    {0xFEB, "obe", "Obey (*.obe)"},
    {0xFEB, "feb", "Obey (*.obe)"},
    {0xFFD, nullptr, "Data (*.dat)"},
    {0xFFD, "dat", "Data (*.dat)"},
    {0xFFD, "ffd", "Data (*.dat)"},
    {0xDFE, "csv", "CSV (*.csv)"},
    {0xDFE, "dfe", "CSV (*.csv)"},
    {0xFED, "pal", "RISC OS palette (*.pal)"},
    {0xFED, "fed", "RISC OS palette (*.pal)"},
    {0xB2F, "b2f", "Windows meta file (*.wmf)"},
    {0xB2F, "wmf", "Windows meta file (*.wmf)"},
    {0x102, "prn", "Print file (*.prn)"},
    {0x103, "*", "All files (*.*)"},
    {-2, "dat", "Data (*.dat)"},
    {-1, nullptr, nullptr},
};
FileTypeTableLink base_link;

FileTypeTableLink* chain = nullptr;

// The type of the first entry with EXTENSION (ignoring case), or the default type.
int lookup(const char* extension)
{
    for (const FileTypeTableLink* link = chain; link; link = link->next)
        for (const FileTypeEntry* entry = link->table; entry->type != -1; ++entry)
            if (entry->type >= 0 && entry->extension && tk_stricmp(entry->extension, extension) == 0)
                return entry->type;
    return TK_TYPE_DATA;
}

}  // namespace

// The link becomes the new head and is not copied, so it and TABLE must stay valid while the chain
// is in use.
void filetypes_register(const FileTypeEntry* table, FileTypeTableLink* link)
{
    link->table = table;
    link->next = chain;
    chain = link;
}

void filetypes_register_base()
{
    // base_link doubles as the marker of the base table: finding it anywhere in the chain means it
    // is already registered.
    for (const FileTypeTableLink* link = chain; link; link = link->next)
        if (link == &base_link) return;
    filetypes_register(base_table, &base_link);
    tk_set_type_from_name(type_from_name);
}

void filetypes_clear()
{
    // The links and tables are only dropped from the chain, not freed; they stay their owners'.
    chain = nullptr;
    tk_set_type_from_name(nullptr);
}

int type_from_name(const char* path)
{
    if (!path) return TK_TYPE_DATA;
    // The dot takes precedence over the comma: "a.b,ff9" looks up "b,ff9", while "photo,ff9" looks
    // up "ff9". A trailing dot looks up "".
    const char* leaf = tk_leaf_name(path);
    const char* dot = std::strrchr(leaf, '.');
    if (dot) return lookup(dot + 1);
    const char* comma = std::strrchr(leaf, ',');
    if (comma) return lookup(comma + 1);
    return TK_TYPE_DATA;
}

const char* first_extension(int type)
{
    // Two passes: first the exact type in every table, and only then the -2 fallback. For 0xFFD
    // the base table's null-extension entry is skipped and "dat" is found; for an unknown type
    // such as 0x999 the second pass gives the -2 entry's "dat".
    for (const FileTypeTableLink* link = chain; link; link = link->next)
        for (const FileTypeEntry* entry = link->table; entry->type != -1; ++entry)
            if (entry->type == type && entry->extension) return entry->extension;
    for (const FileTypeTableLink* link = chain; link; link = link->next)
        for (const FileTypeEntry* entry = link->table; entry->type != -1; ++entry)
            if (entry->type == -2 && entry->extension) return entry->extension;
    return "dat";
}

void type_name_of(int type, char* out, size_t capacity)
{
    // With no room even for the terminator nothing is written.
    if (capacity == 0) return;
    out[0] = '\0';
    for (const FileTypeTableLink* link = chain; link; link = link->next)
        for (const FileTypeEntry* entry = link->table; entry->type != -1; ++entry) {
            if (entry->type != type || !entry->name) continue;
            // The name is cut before " (": "Text (*.txt)" gives length 4, "Text"; with CAPACITY 3
            // the length drops to 2, "Te".
            const char* open = std::strstr(entry->name, " (");
            size_t length = open ? static_cast<size_t>(open - entry->name) : std::strlen(entry->name);
            if (length >= capacity) length = capacity - 1;
            std::memcpy(out, entry->name, length);
            out[length] = '\0';
            return;
        }
}
