// The type lists of the file dialogs: one line per file type, with the patterns that select its
// files (extensions, and the RISC OS type suffix), and the extension that follows the chosen type.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/formats/format.h"

struct FileFilterText {
    char text[128];      // the line shown ("Windows Bitmap")
    char patterns[160];  // "*.bmp;*.69c;*,69c"
};

// The line of FORMAT: its filter text and the patterns of its extensions and type suffix.
void file_filter_for_format(const FileFormat* format, FileFilterText* out_filter);
// The line of a type of the file type tables with no format, such as "All files" (every file).
void file_filter_for_all(int32_t type, FileFilterText* out_filter);

// The formats the save dialog offers, in the order of their type names: those with an options
// dialog. Returns how many went into OUT_FORMATS (at most CAPACITY).
int32_t file_filters_save_formats(const FileFormat** out_formats, int32_t capacity);

// Gives the file name in NAME (CAPACITY bytes, a path) the extension EXTENSION: an extension that
// equals it, ignoring case, stays; another one is replaced; a name without one gets "." and it.
// False (NAME unchanged) when the result would not fit.
bool file_extension_switch(char* name, size_t capacity, const char* extension);

// Makes the file name in NAME name FORMAT's type, as the type list of the save dialog asks: a name
// whose leaf ends in a RISC OS type suffix (",ff9", and no extension) keeps a suffix that already
// names the type and otherwise gets the type's own (",69c"); any other name gets the format's
// first extension as file_extension_switch gives it. False (NAME unchanged) when it would not fit.
bool file_name_switch_type(char* name, size_t capacity, const FileFormat* format);

// The position in FORMATS (COUNT of them) of the format whose type NAME names by its extension or
// RISC OS type suffix; -1 when it names none of them.
int32_t file_name_format(const char* name, const FileFormat* const* formats, int32_t count);
