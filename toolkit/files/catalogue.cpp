// Catalogue information from the file system.
#include "toolkit/files/catalogue.h"

#include <cerrno>
#include <cstring>

#include "platform/os_error.h"
#include "toolkit/files/clock.h"
#include "toolkit/files/path_expand.h"
#include "toolkit/files/paths.h"
#include "toolkit/files/sys_file.h"

namespace {

// Null until tk_set_type_from_name is called, and then every name's type is TK_TYPE_DATA.
tk_type_from_name_fn type_hook = nullptr;

// ENOTDIR also counts, since a path through a file, such as "f.txt/x", names nothing.
bool not_found(int code) { return code == ENOENT || code == ENOTDIR; }

}  // namespace

void tk_set_type_from_name(tk_type_from_name_fn function) { type_hook = function; }

int tk_type_from_name(const char* path) { return type_hook && path ? type_hook(path) : TK_TYPE_DATA; }

int64_t tk_catinfo_stamp(const tk_catinfo& info)
{
    // Forms a 40-bit stamp. For load 0xFFF12345 and exec 0x89ABCDEF it gives 0x4589ABCDEF.
    return static_cast<int64_t>(info.load & 0xFF) << 32 | info.exec;
}

void tk_catinfo_from(const char* leaf, const os_file_info& info, tk_catinfo* out)
{
    int64_t stamp = tk_stamp_from_unix(info.mtime_sec, info.mtime_nsec);
    int type = tk_type_from_name(leaf);
    out->kind = (info.attributes & OS_ATTR_DIRECTORY) ? TK_OBJECT_DIRECTORY : TK_OBJECT_FILE;
    out->length = static_cast<uint32_t>(info.size);
    // Bits 20–31 are all ones, bits 8–19 hold the type's low 12 bits, and bits 0–7 hold stamp bits
    // 32–39. Length keeps only a size's low 32 bits.
    out->load = 0xFFF00000u | (static_cast<uint32_t>(type & 0xFFF) << 8) | static_cast<uint32_t>((stamp >> 32) & 0xFF);
    out->exec = static_cast<uint32_t>(stamp);
    out->attributes = info.attributes;
    out->file_type = type;
}

tk_err tk_catinfo_read(const char* path, tk_catinfo* out)
{
    *out = {};
    char expanded[TK_PATH_SIZE];
    TK_TRY(tk_path_expand(path, expanded, sizeof expanded));
    // "folder/" names the folder itself.
    for (size_t length = std::strlen(expanded); length > 1 && expanded[length - 1] == '/';) expanded[--length] = '\0';
    os_find search = nullptr;
    os_find_data data;
    bool none = false;
    tk_err err = tk_sys_find_first_file(expanded, &search, &data, &none);
    // A missing object returns no error, with *OUT zeroed (kind 0).
    if (err && not_found(err->number)) return nullptr;
    TK_TRY(err);
    if (none) return nullptr;
    tk_catinfo_from(data.name, data.info, out);
    // The close's error, if any, is the result, even though *OUT is already filled.
    return tk_sys_find_close(search);
}

tk_err tk_object_kind(const char* path, uint32_t* out_kind)
{
    *out_kind = TK_OBJECT_NONE;
    // A null path gives TK_OBJECT_NONE and no error, as a missing object does.
    if (!path) return nullptr;
    char expanded[TK_PATH_SIZE];
    TK_TRY(tk_path_expand(path, expanded, sizeof expanded));
    os_file_info info;
    tk_err err = tk_sys_get_file_attributes(expanded, &info);
    if (err && not_found(err->number)) return nullptr;
    TK_TRY(err);
    *out_kind = (info.attributes & OS_ATTR_DIRECTORY) ? TK_OBJECT_DIRECTORY : TK_OBJECT_FILE;
    return nullptr;
}
