// Path expansion: registry and environment references inside paths.
#pragma once
#include <cstddef>

#include "toolkit/base/error.h"

// Copies PATH to OUT (SIZE bytes) with these rules:
//  - a double quote is dropped;
//  - "<<" gives one "<";
//  - "<" starts a reference that ends at a later ">": a reference text starting with "%" has its
//    "%NAME%" parts replaced by the environment variables of those names ("<%HOME%>"); any other
//    text is a registry path read with tk_reg_read_path ("<HKLM\Software\Tarnwick\Quorix\>", the
//    key's default value). When the expansion fails (a missing value, an unset variable) or is
//    empty, the next ">" is tried as the end; when none gives an expansion the "<" is copied as an
//    ordinary character, so the later file call fails with the path as written;
//  - every other character is copied. Expanded texts are not expanded again.
// When the result has the extension "lnk" (any case) and is a symbolic link, it is replaced by the
// link's target. OUT always ends in a NUL; error 30 when the result was cut to fit.
tk_err tk_path_expand(const char* path, char* out, size_t size);
