// Identifying a file's type from its first bytes (files handed over by acquisition sources).
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/base/error.h"

// The type of the file PATH from its first bytes: TIFF (II* or MM*), GIF, BMP (BM), PNG (bytes 1-3
// "PNG") or JPEG (a JFIF or Exif application segment first). Error 31 ("Unknown file type.") when
// none matches; a read error as it comes.
tk_err type_from_contents(const char* path, int32_t* out_type);
// The same test on the first LENGTH bytes of a file held in memory.
tk_err type_from_bytes(const uint8_t* bytes, size_t length, int32_t* out_type);
