// Small string helpers: comparisons, line copies, heap copies, replacement, string lists,
// "|" escapes and sizes as text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/base/error.h"

// Comparisons that fold both sides to upper case byte by byte: below 0, 0 or above 0.
int tk_stricmp(const char* a, const char* b);
int tk_strnicmp(const char* a, const char* b, size_t count);
// Plain byte comparison.
int tk_strcmp(const char* a, const char* b);

// Copies TEXT up to its first control character (below 32) into OUT, cut to SIZE - 1 characters
// and terminated. Returns the length copied.
size_t tk_copy_line(char* out, const char* text, size_t size);

// A copy of TEXT in a new heap block (*OUT_BLOCK; freed with tk_heap_free).
tk_err tk_strdup(const char* text, char** out_block);

// Replaces the first OLD_TEXT in TEXT (a buffer of SIZE bytes) by NEW_TEXT. Nothing happens when
// OLD_TEXT is not there; error 30 and TEXT unchanged when the result would not fit.
tk_err tk_replace_first(char* text, size_t size, const char* old_text, const char* new_text);

// The number of strings in LIST: NUL-terminated strings back to back, ended by an empty one.
int tk_count_strings(const char* list);

// Decodes "|" escapes of TEXT into OUT (SIZE bytes): "|" and a character of code 64-95 give that
// code minus 64, "|?" gives 127, "|!" adds 128 to the next character (itself possibly an escape),
// "|" and any other character give that character (a "|" at the very end stays). The result ends
// at the first zero it produces. *OUT_LENGTH (may be null) is its length. Error 30 when it was cut.
tk_err tk_gstrans(char* out, size_t size, const char* text, int* out_length);

// BYTES as a short size in a static buffer: "1000", "2K", "1M", "1.50M".
const char* tk_size_text(uint64_t bytes);
