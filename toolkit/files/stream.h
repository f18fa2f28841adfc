// The buffered stream through which every image reader and writer does its input and output.
//
// A stream reads and writes a file, the memory source or sink (toolkit/files/memfile.h), or, with no
// path and no sink, only its own buffer, which then grows to hold everything written. The buffer
// holds a window of the data starting at `start`; transfers larger than the buffer bypass it, so a
// large read costs one system call.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_file.h"
#include "toolkit/base/error.h"

enum : uint32_t {
    TK_STREAM_MEMORY = 1,       // reads the memory source or writes the memory sink
    TK_STREAM_DIRTY = 2,        // the buffer holds bytes not yet written
    TK_STREAM_STALE = 4,        // the buffer does not hold the bytes at the current position
    TK_STREAM_MEMORY_ONLY = 8,  // no file: the buffer is the whole content and grows
    TK_STREAM_MODE_SHIFT = 8,   // bits 8-15: the open mode character
};

struct tk_stream {
    char* buffer;      // heap block
    int64_t size;      // the buffer's size
    int64_t valid;     // valid bytes in the buffer
    int64_t position;  // the current position
    int64_t start;     // the position of the buffer's first byte
    os_file file;
    uint32_t flags;
    // A file written afresh is written under a temporary name beside it and put in its place only
    // when the stream closes without error, so a failed save leaves the old file as it was: a heap
    // block holding the temporary path and the target path, NUL after each (null otherwise).
    char* replacement;
};

// Opens STREAM on PATH with MODE ("r", "u" or a writing mode, as tk_file_open) and a buffer of
// BUFFER_SIZE bytes, halved after each refused allocation down to more than 128. A reading stream
// on the memory source's name reads the source, a writing stream on the memory sink's name fills
// the sink; otherwise a null PATH gives a stream that lives in its buffer. A writing mode other than "u" on an existing
// regular file (or a new one) writes a replacement that closing puts in place.
tk_err tk_stream_open(const char* path, const char* mode, int64_t buffer_size, tk_stream* stream);
// Flushes and closes STREAM and frees its buffer (a memory source is rewound, a memory sink gets
// the bytes, a replacement takes the place of its file; with ERR, or when the close fails, the
// replacement is deleted and the file is left as it was). Returns ERR when given, else the first
// error of the close.
tk_err tk_stream_close(tk_stream* stream, tk_err err);

// The next byte, or -1 at the end; peek leaves the position where it is.
tk_err tk_stream_getc(tk_stream* stream, int* out_byte);
tk_err tk_stream_peek(tk_stream* stream, int* out_byte);
tk_err tk_stream_putc(tk_stream* stream, int byte);

// Up to LENGTH bytes; *OUT_COUNT is short only at the end of the data.
tk_err tk_stream_read(tk_stream* stream, void* address, size_t length, size_t* out_count);
// Exactly LENGTH bytes, else error 3.
tk_err tk_stream_read_all(tk_stream* stream, void* address, size_t length);
tk_err tk_stream_write(tk_stream* stream, const void* address, size_t length, size_t* out_count);
// Exactly LENGTH bytes, else error 4.
tk_err tk_stream_write_all(tk_stream* stream, const void* address, size_t length);

// Little-endian 32-bit and 16-bit values. Reading a half clears *OUT_VALUE first, so a failed read
// leaves 0; a failed word read leaves *OUT_VALUE unchanged.
tk_err tk_stream_read_word(tk_stream* stream, uint32_t* out_value);
tk_err tk_stream_write_word(tk_stream* stream, uint32_t value);
tk_err tk_stream_read_half(tk_stream* stream, uint32_t* out_value);
tk_err tk_stream_write_half(tk_stream* stream, uint32_t value);

// Moves to POSITION, or by OFFSET; only the position changes until the next transfer.
tk_err tk_stream_seek(tk_stream* stream, int64_t position);
tk_err tk_stream_seek_by(tk_stream* stream, int64_t offset);
tk_err tk_stream_tell(tk_stream* stream, int64_t* out_position);
// The length of the data: the file's length (bytes still in a dirty buffer included), the memory
// source's, or what a memory-only stream holds. Readers check sizes stated in headers against it.
tk_err tk_stream_length(tk_stream* stream, int64_t* out_length);
