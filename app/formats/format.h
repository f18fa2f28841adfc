// File formats: the record each format module registers, the table of registered formats, and the
// file type table built from them.
#pragma once
#include <cstdint>

#include "app/image/image.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"

struct Document;
struct FormatOptions;
struct View;

// One file format. Each module holds its record(s) as constant data, written with designated
// initialisers, and registers them at start-up; absent operations are null and callers test before
// calling. What registration computes (the index, the expanded type name, the icon name) is kept in
// the table beside the record, and so is the options pane, which the views fill in
// (format_set_options): formats know nothing of windows.
struct FileFormat {
    int32_t file_type = 0;  // RISC OS file type number
    // Reads the file (or the memory source standing in for one) into the document being loaded
    // (load_document), adding one frame per image.
    tk_err (*load)(const char* path, int32_t type, View* target, int32_t forced) = nullptr;
    // Called after a successful load, before the new view opens.
    int32_t (*load_done)(View* view) = nullptr;
    const char* short_name_token = nullptr;  // "{SPRITE}"
    const char* long_name_token = nullptr;   // the same except Draw and EPS
    // Writes the frame being saved (save_frame_state) to PATH.
    tk_err (*save)(const char* path, int32_t type) = nullptr;
    // For WHAT 1, the bit mask of the extensions associated with the program (bit n for the n-th
    // extension); 0 for anything else.
    int32_t (*associations)(int32_t what) = nullptr;
    // Decodes frame FRAME of DOC, whose image is not in memory, from DOC's file.
    tk_err (*load_frame)(Document* doc, int32_t frame) = nullptr;
    tk_err (*write_image)(const char* path, int32_t type, Image* image) = nullptr;
    const char* extensions = nullptr;  // "spr\0ff9\0": each ended by a NUL, the list by an empty one
    const char* filter_text = nullptr;
};

// Inserts FORMAT into the table, kept sorted by type number in descending order (after any record
// of the same type), and computes its index, type name and icon name. The record must outlive the
// table. Error 2 when memory runs out.
tk_err register_format(const FileFormat* format);
// The record registered for TYPE (by binary search), or null.
const FileFormat* find_format(int32_t type);
// Number of registered formats; the format at POSITION in type order.
int32_t formats_count();
const FileFormat* format_at(int32_t position);
// The format at POSITION in the order of their type names (ignoring case), once
// formats_build_tables has run.
const FileFormat* format_by_name(int32_t position);
// What registration computed for a registered FORMAT: the number of formats registered before it,
// the expanded short name ("Sprite"), and "si" with the type in lower-case hexadecimal (the
// icon's sprite name). -1 and "" for a record that is not registered.
int32_t format_index(const FileFormat* format);
const char* format_type_name(const FileFormat* format);
const char* format_icon_name(const FileFormat* format);
// The options pane of the format of TYPE (null: none), kept by type so that it can be set before
// or after the format registers. The views set them at start-up.
void format_set_options(int32_t type, const FormatOptions* options);
// FORMAT's options pane, or null when it has none (then it is not offered for saving either).
const FormatOptions* format_options(const FileFormat* format);
// The N-th extension of FORMAT, or null past the last.
const char* format_extension(const FileFormat* format, int32_t n);

// After every module has registered: builds the formats file type table (one entry per extension
// of every format, in table order) and puts it in the chain, sorts the name order, registers every
// type with the toolkit's file loading, and installs the frame loader of the documents. Building
// again does nothing.
tk_err formats_build_tables();
// Forgets every format and the built tables (tests; the file type chain is the caller's to clear).
void formats_clear();
