// File formats: the record each format module registers, the table of registered formats, and the
// file type table built from them.
#pragma once
#include <cstdint>

#include "app/image/image.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"

struct Document;
struct View;

// One file format. Each module holds its record(s) as static data and registers them at start-up;
// absent operations are null and callers test before calling.
struct FileFormat {
    int32_t file_type;  // RISC OS file type number
    int32_t reserved0;
    // Reads the file (or the memory source standing in for one) into the document being loaded
    // (load_document), adding one frame per image.
    tk_err (*load)(const char* path, int32_t type, View* target, int32_t forced);
    // Called after a successful load, before the new view opens.
    int32_t (*load_done)(View* view);
    const char* short_name_token;  // "{SPRITE}"
    const char* long_name_token;   // the same except Draw and EPS
    // Writes the frame being saved (save_frame_state) to PATH.
    tk_err (*save)(const char* path, int32_t type);
    tk_err (*open_options)(os_hwnd parent);
    int32_t index;  // set by registration: the number of formats registered before it
    // For WHAT 1, the bit mask of the extensions associated with the program (bit n for the n-th
    // extension); 0 for anything else.
    int32_t (*associations)(int32_t what);
    // Decodes frame FRAME of DOC, whose image is not in memory, from DOC's file.
    tk_err (*load_frame)(Document* doc, int32_t frame);
    char type_name[16];  // the expanded short name ("Sprite"), filled at registration
    char icon_name[24];  // "si" and the type in lower-case hexadecimal, filled at registration
    tk_err (*write_image)(const char* path, int32_t type, Image* image);
    const char* extensions;  // "spr\0ff9\0": each ended by a NUL, the list by an empty one
    const char* filter_text;
    int32_t reserved1;
};

// Inserts FORMAT into the table, kept sorted by type number in descending order (after any record
// of the same type), and sets its index, type name and icon name. Error 2 when memory runs out.
tk_err register_format(FileFormat* format);
// The record registered for TYPE (by binary search), or null.
FileFormat* find_format(int32_t type);
// Number of registered formats; the format at POSITION in type order.
int32_t formats_count();
FileFormat* format_at(int32_t position);
// The format at POSITION in the order of their type names (ignoring case), once
// formats_build_tables has run.
FileFormat* format_by_name(int32_t position);
// The N-th extension of FORMAT, or null past the last.
const char* format_extension(const FileFormat* format, int32_t n);

// After every module has registered: builds the formats file type table (one entry per extension
// of every format, in table order) and puts it in the chain, sorts the name order, registers every
// type with the toolkit's file loading, and installs the frame loader of the documents. Building
// again does nothing.
tk_err formats_build_tables();
// Forgets every format and the built tables (tests; the file type chain is the caller's to clear).
void formats_clear();
