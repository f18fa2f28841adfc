// Memory files: a source that a stream opened for reading reads instead of a file, and a sink that
// a stream opened for writing fills instead of a file. The clipboard sets them around one reader or
// writer call, so a file format module can work on clipboard bytes. Each is made for one name: only
// streams opened on exactly that name use it, so any other file the reader or writer opens on the
// way (a profile, a palette) is still read from or written to the disk.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/base/error.h"

// Makes LENGTH bytes at ADDRESS the content of the stream NAME. NAME and the bytes stay the
// caller's and must live until tk_memsrc_clear.
void tk_memsrc_set(const char* name, const void* address, size_t length);
void tk_memsrc_clear();
// Whether a source is set, and whether a stream opened for reading on PATH reads it.
bool tk_memsrc_active();
bool tk_memsrc_serves(const char* path);
// The source's length in bytes (0 when none is set).
size_t tk_memsrc_length();

// Makes the sink the target of streams written on NAME (the caller's, kept until tk_memsink_free):
// when such a stream closes, the sink's block and the length written are stored in *BLOCK and
// *SIZE. The block stays the sink's until tk_memsink_free.
void tk_memsink_set(const char* name, char** block, size_t* size);
// Frees the sink's block, clears the destination (*BLOCK null, *SIZE 0), the length and the name.
void tk_memsink_free();
// Whether a sink is set, and whether a stream opened for writing on PATH fills it.
bool tk_memsink_active();
bool tk_memsink_serves(const char* path);

// For the stream layer.
// Copies up to LENGTH source bytes from POSITION to OUT; returns how many there were.
size_t tk_memsrc_read(int64_t position, void* out, size_t length);
// Puts the source's read position back to its start.
void tk_memsrc_rewind();
// Stores LENGTH bytes at POSITION of the sink's block, growing it in steps of 4096 bytes.
tk_err tk_memsink_write(int64_t position, const void* data, size_t length);
// Hands the block and the length written to the destination and sets the length back to 0.
void tk_memsink_finish();
