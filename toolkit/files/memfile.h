// Memory files: a source that streams opened for reading read instead of a file, and a sink that
// streams opened for writing fill instead of a file. The clipboard sets them around one reader or
// writer call, so a file format module can work on clipboard bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/base/error.h"

// Makes LENGTH bytes at ADDRESS (owned by the caller, kept until tk_memsrc_clear) the source.
void tk_memsrc_set(const void* address, size_t length);
void tk_memsrc_clear();
bool tk_memsrc_active();
// The source's length in bytes (0 when none is set).
size_t tk_memsrc_length();

// Sets the sink's destination: when a stream written to the sink closes, the sink's block and the
// length written are stored in *BLOCK and *SIZE. The block stays the sink's until tk_memsink_free.
void tk_memsink_set(char** block, size_t* size);
// Frees the sink's block, clears the destination (*BLOCK null, *SIZE 0) and the length.
void tk_memsink_free();
bool tk_memsink_active();

// For the stream layer.
// Copies up to LENGTH source bytes from POSITION to OUT; returns how many there were.
size_t tk_memsrc_read(int64_t position, void* out, size_t length);
// Puts the source's read position back to its start.
void tk_memsrc_rewind();
// Stores LENGTH bytes at POSITION of the sink's block, growing it in steps of 4096 bytes.
tk_err tk_memsink_write(int64_t position, const void* data, size_t length);
// Hands the block and the length written to the destination and sets the length back to 0.
void tk_memsink_finish();
