// The list of palette files and loading one as the palette of a conversion.
#include "app/process/palette_files.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "app/formats/palette_file.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/files/catalogue.h"
#include "toolkit/files/dirscan.h"
#include "toolkit/files/path_expand.h"
#include "toolkit/files/paths.h"

namespace {

// The folder and the sorted file names of the last scan, shared by every function below through
// list().
struct PaletteList {
    std::string folder;  // expanded, ending in "/"
    std::vector<std::string> names;
};
PaletteList& list()
{
    static PaletteList palettes;
    return palettes;
}

// Strips from the last dot: "warm.pal" gives "warm", "a.b.c" gives "a.b", and a name with no dot
// is returned unchanged.
std::string shown_name(const std::string& name)
{
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

tk_err scan_palette_files() { return scan_palette_files_in(PALETTES_FOLDER); }

tk_err scan_palette_files_in(const char* folder)
{
    try {
        // Both are cleared first, so a failed scan or a folder that is not a directory leaves an
        // empty list with a count of 0.
        list().names.clear();
        list().folder.clear();
        char path[TK_PATH_SIZE];
        TK_TRY(tk_path_expand(folder, path, sizeof path));
        std::string expanded = path;
        // The trailing '/' lets load_palette_kind_file form a path as folder + name.
        if (expanded.empty() || expanded.back() != '/') expanded += '/';
        uint32_t kind = TK_OBJECT_NONE;
        TK_TRY(tk_object_kind(expanded.c_str(), &kind));
        if (kind != TK_OBJECT_DIRECTORY) return nullptr;
        list().folder = expanded;
        os_find saved;
        // The directory-scan state is saved before the loop and restored after it, even when the
        // scan failed, before that error is returned.
        tk_dir_scan_save(&saved);
        tk_err err = nullptr;
        std::vector<std::string> names;
        for (;;) {
            tk_dir_entry entry;
            bool done = false;
            err = tk_dir_scan_raw(expanded.c_str(), "*", &entry, &done);
            if (err || done) break;
            uint32_t attributes = entry.info.attributes;
            // Directories, system files and hidden files never enter the list.
            if (attributes & (OS_ATTR_DIRECTORY | OS_ATTR_SYSTEM | OS_ATTR_HIDDEN)) continue;
            names.push_back(entry.name);
        }
        tk_dir_scan_restore(saved);
        TK_TRY(err);
        // Sorted, so index n means the same file to palette_file_name, palette_file_find and the
        // kinds from 5 upwards.
        std::sort(names.begin(), names.end());
        list().names = std::move(names);
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    return nullptr;
}

int32_t palette_file_count() { return static_cast<int32_t>(list().names.size()); }

const char* palette_file_name(int32_t n)
{
    if (n < 0 || n >= palette_file_count()) return nullptr;
    return list().names[static_cast<size_t>(n)].c_str();
}

int32_t palette_file_find(const char* name)
{
    const std::vector<std::string>& names = list().names;
    // Four passes: exact full name, exact shown name, full name ignoring case, shown name ignoring
    // case; the earliest pass to match wins, so "Warm" finds "warm.pal" only in the fourth.
    for (int pass = 0; pass < 4; ++pass) {
        for (size_t n = 0; n < names.size(); ++n) {
            std::string candidate = pass % 2 == 0 ? names[n] : shown_name(names[n]);
            bool same = pass < 2 ? candidate == name : strcasecmp(candidate.c_str(), name) == 0;
            if (same) return static_cast<int32_t>(n);
        }
    }
    return -1;
}

std::string palette_kind_name(int32_t kind)
{
    static const char* const tokens[] = {"PALNONE", "PALRGB", "PALRISCOS", "PALOPT", "PALGREY"};
    // Kinds 0..4 are message tokens; from 5 upwards, kind minus 5 is a file index, and an index
    // past the list gives an empty string.
    if (kind >= 0 && kind < 5) return tk_msg_lookup(tokens[kind]);
    const char* name = palette_file_name(kind - 5);
    return name ? shown_name(name) : std::string();
}

tk_err load_palette_kind_file(int32_t n, Image* image)
{
    const char* name = palette_file_name(n);
    if (!name) return tk_make_error(5);
    PaletteFileData data;
    std::string path = list().folder + name;
    TK_TRY(palette_file_read(path.c_str(), &data));
    if (data.highest < 0) return tk_make_error_text(0, "{PALEMPTY}", name);
    // Entries that are not set take the colour of the nearest set entry before them, and those
    // before the first set entry take its colour: with entries 2 and 5 set and highest 5, entries
    // 0, 1, 3 and 4 all get entry 2's colour.
    int32_t first_set = 0;
    while (!data.set[first_set]) ++first_set;
    uint32_t last_colour = data.entries[first_set];
    for (int32_t i = 0; i <= data.highest; ++i) {
        if (data.set[i]) last_colour = data.entries[i];
        image->palette[i] = last_colour;
    }
    // The palette's size becomes the highest entry in the file plus one.
    image->palette_size = data.highest + 1;
    return nullptr;
}
