// Registry paths: "ROOT\key path\value name" texts read, written and opened.
//
// ROOT is HKEY_CLASSES_ROOT (HKCR), HKEY_CURRENT_USER (HKCU), HKEY_LOCAL_MACHINE (HKLM),
// HKEY_USERS (HKU) or HKEY_CURRENT_CONFIG (HKCC), compared ignoring case. An empty value name
// (a text ending in "\") is the key's default value.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_registry.h"
#include "toolkit/base/error.h"

using tk_hkey = os_hkey;

// The root named by the text before the first "\" of TEXT, or -1.
int tk_reg_root(const char* text);

// Reads the string value named by TEXT into OUT. *IN_OUT_SIZE holds OUT's size and receives the
// bytes stored, the terminating NUL included. On any failure (no such key or value, not a string,
// too long) OUT is empty, *IN_OUT_SIZE is 0 and the result is false.
bool tk_reg_read_path(const char* text, char* out, size_t* in_out_size);

// Opens the key "ROOT\key path" of TEXT: MODE "r" for reading, "w" for writing, else for both.
// A text without "\" gives no key (*OUT_KEY null) and no error.
tk_err tk_reg_open(const char* text, tk_hkey* out_key, const char* mode);

// Creates or opens the key of TEXT up to its last "\" and sets the string value named after it.
// A text without "\", or with an unknown root, does nothing.
tk_err tk_reg_write_path(const char* text, const char* value);

// Closes *KEY when there is one and clears it. Returns ERR when given, else the close's error.
tk_err tk_reg_close(tk_hkey* key, tk_err err);

// The value at *INDEX of KEY (name, type, data as os_reg_enum_value gives them), then moves *INDEX
// on. Past the last value the error's number is OS_ERROR_NO_MORE_ITEMS.
tk_err tk_reg_enum_value(tk_hkey key, char* name, size_t name_size, uint32_t* out_type, void* data,
                         size_t* in_out_size, uint32_t* index);
