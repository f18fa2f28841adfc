// File type numbers from names: the chain of file type tables (extension to RISC OS type).
#pragma once
#include <cstddef>

// One entry of a file type table: the type number, an extension without its dot (null for a
// table's default entry) and the type's name as shown in file dialogs. A table ends with an
// entry whose type is -1.
struct FileTypeEntry {
    int type;
    const char* extension;
    const char* name;
};

// The link that holds a registered table in the chain (owned by the caller, outliving it).
struct FileTypeTableLink {
    const FileTypeEntry* table;
    FileTypeTableLink* next;
};

// Puts TABLE in front of the chain: it is searched before every table registered earlier.
void filetypes_register(const FileTypeEntry* table, FileTypeTableLink* link);
// Registers the base table (text, obey, data, CSV, palette, metafile, print file, all files) and
// makes type_from_name the toolkit's source of file types. Registering it again does nothing.
void filetypes_register_base();
// Empties the chain and forgets the toolkit's source of file types (tests).
void filetypes_clear();

// The type of PATH: its leaf name's extension, or when it has no dot the text after the last
// comma of the leaf (a RISC OS type suffix such as ",ff9"), looked up ignoring case in the chain.
// No extension or suffix, or one that no table knows, gives 0xFFD (data).
int type_from_name(const char* path);
// The first extension of TYPE in the chain, or "dat" when none has it.
const char* first_extension(int type);
// The name of TYPE in the file type tables without its patterns ("Text" for "Text (*.txt)"),
// into OUT (CAPACITY bytes); "" when no table names it.
void type_name_of(int type, char* out, size_t capacity);
