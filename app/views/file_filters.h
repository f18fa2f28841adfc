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
