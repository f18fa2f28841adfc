// TIFF files: libtiff on the program's streams, and the messages it reports.
#pragma once
#include <tiffio.h>

#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// One open TIFF file on a stream with the messages of the operation under way: libtiff's last
// error ("<module>: <text>") is kept as the operation's error; warnings are shown to the user when
// the Warnings setting asks.
struct TiffFile {
    TIFF* tiff = nullptr;
    tk_stream* stream = nullptr;
    tk_err stream_error = nullptr;  // the stream's own failure, when there was one
    bool quiet = false;             // warnings are dropped (a listing: decoding shows them)
    char message[252] = "";

    ~TiffFile();
};

// Opens FILE on STREAM with MODE ("r" or "w"); libtiff's allocations are kept within the memory
// limit. Fails with libtiff's message.
tk_err tiff_io_open(TiffFile* file, tk_stream* stream, const char* name, const char* mode);
// Closes FILE (flushing a file being written); returns ERR when given, else the first message of
// the operation.
tk_err tiff_io_close(TiffFile* file, tk_err err);
// The operation's error so far: the stream's failure, else libtiff's message, else null.
tk_err tiff_io_error(const TiffFile* file);
// Error 283 unless every byte the current directory refers to (its entries' values, its strips or
// tiles) lies inside the file: libtiff itself passes over some of what a file cut short loses.
tk_err tiff_io_check_extent(TiffFile* file);
// Reports a warning of the program's own the way libtiff's are reported.
void tiff_io_warn(const TiffFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
