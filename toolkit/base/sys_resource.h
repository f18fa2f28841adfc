// The wrapped resource call.
#pragma once
#include <cstddef>

#include "toolkit/base/error.h"

// "FindResource": the bytes of the embedded resource NAME of TYPE (read-only, followed by a NUL
// that *OUT_SIZE does not count). A missing resource is an error whose detail is "(NAME)".
tk_err tk_sys_find_resource(const char* name, const char* type, const void** out_data, size_t* out_size);
