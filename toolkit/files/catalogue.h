// Catalogue information: what an object is, its length, file type and date stamp, in the RISC OS
// form.
#pragma once
#include <cstdint>

#include "platform/os_file.h"
#include "toolkit/base/error.h"

// Object kinds.
enum : uint32_t { TK_OBJECT_NONE = 0, TK_OBJECT_FILE = 1, TK_OBJECT_DIRECTORY = 2 };

// The file type of names the application knows nothing about.
inline constexpr int TK_TYPE_DATA = 0xFFD;

struct tk_catinfo {
    uint32_t kind;        // TK_OBJECT_*
    uint32_t length;      // the low 32 bits of the size
    uint32_t load;        // 0xFFF00000 | file type << 8 | bits 32-39 of the date stamp
    uint32_t exec;        // bits 0-31 of the date stamp
    uint32_t attributes;  // OS_ATTR_* bits
    int32_t file_type;    // from the name (tk_type_from_name)
};

// An entry of a directory listing: the information and the leaf name.
struct tk_dir_entry {
    tk_catinfo info;
    char name[256];
};

// Gives the file type of a path; the application sets it at start-up (the file type tables live
// in the application). Until then, and after setting null, every name is TK_TYPE_DATA.
using tk_type_from_name_fn = int (*)(const char* path);
void tk_set_type_from_name(tk_type_from_name_fn function);
int tk_type_from_name(const char* path);

// The date stamp held in INFO's load and exec words (40 bits).
int64_t tk_catinfo_stamp(const tk_catinfo& info);
// Fills OUT for the object LEAF described by INFO.
void tk_catinfo_from(const char* leaf, const os_file_info& info, tk_catinfo* out);

// Reads the catalogue information of PATH (expanded first). A missing object gives kind 0 and no
// error.
tk_err tk_catinfo_read(const char* path, tk_catinfo* out);
// The kind of PATH (expanded first): 0, 1 or 2. A null or missing path gives 0 and no error.
tk_err tk_object_kind(const char* path, uint32_t* out_kind);
