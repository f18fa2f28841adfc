// Path helpers: joining, leaf names and extensions.
#pragma once
#include <cstddef>

#include "toolkit/base/error.h"

// The separator between a folder and a name in file paths.
inline constexpr char TK_DIR_SEP = '/';
// Room for any path the system accepts, with its NUL.
inline constexpr size_t TK_PATH_SIZE = 4096;

// Appends "/" (unless BUFFER already ends with one) and LEAF to BUFFER of SIZE bytes. When it
// does not fit, BUFFER holds what fitted and the result is error 30 naming "fs_strcat".
tk_err fs_strcat(char* buffer, size_t size, const char* leaf);
// OUT = DIRECTORY + "/" + LEAF, bounded by SIZE (error 30 when cut).
tk_err tk_path_join(char* out, size_t size, const char* directory, const char* leaf);

// The text after the last "/" or "\", else after the last ":", else the whole path.
const char* tk_leaf_name(const char* path);
// The text after the last dot of the leaf name, or null when the leaf has no dot.
const char* tk_extension(const char* path);
// Whether PATH's extension equals EXTENSION, ignoring case (no extension: not equal).
bool tk_has_extension(const char* path, const char* extension);
// Gives PATH (a buffer of SIZE bytes) the extension: appends "." and EXTENSION when it has none,
// replaces a different one, keeps one that differs only in case. Error 30, PATH unchanged, when
// the result would not fit.
tk_err tk_set_extension(char* path, size_t size, const char* extension);
// Inserts TEXT just before the extension's dot, or appends it when there is no extension.
// Error 30, PATH unchanged, when the result would not fit.
tk_err tk_insert_before_extension(char* path, size_t size, const char* text);
