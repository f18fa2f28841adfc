// The messages file: tokens and their texts, and the expansion of "{TOKEN}" references.
#pragma once
#include <cstddef>

#include "toolkit/base/error.h"

// Loads a messages file and appends its entries to the token table. With DIRECTORY the file
// DIRECTORY/NAME on disk is read (error 28 when it is missing); with null the embedded resource
// NAME of type "MESSAGES" is used (a missing resource adds nothing). MODULE is unused and kept for
// callers that name one.
tk_err tk_msg_load(const char* directory, const char* name, const char* module);

// Appends the entries held in DATA (LENGTH bytes) to the token table.
tk_err tk_msg_load_data(const char* data, size_t length);

// Empties the token table (tests).
void tk_msg_clear();

// The text of TOKEN (no braces), or TOKEN itself when it is not defined.
const char* tk_msg_lookup(const char* token);

// Expands every "{TOKEN}" reference in the NUL-terminated TEXT in place, never letting the text
// reach CAPACITY bytes: a reference whose expansion would not fit stays as written. "{{" stands for
// one "{". Returns null.
tk_err tk_msg_expand(char* text, size_t capacity);
