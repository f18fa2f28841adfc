// JPEG files: how libjpeg meets the program's streams and error blocks.
#pragma once
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

// The error manager of one compression or decompression: every libjpeg error becomes an error
// block with libjpeg's text and jumps back to JUMP, which the caller sets before any libjpeg
// call. When reading, warnings about damaged data are errors too; other warnings and traces are
// dropped.
struct JpegErrors {
    jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
    jmp_buf jump;
    tk_err error;
    bool reading;
};
jpeg_error_mgr* jpeg_io_errors(JpegErrors* errors, bool reading);

// A source reading a stream through a buffer of 64 KB. The end of the data before the image
// ends is libjpeg's "Premature end of input file" error, never padding.
struct JpegSource {
    jpeg_source_mgr manager;  // first
    tk_stream* stream;
    tk_err error;  // the stream's own failure, when there was one
    JOCTET buffer[65536];
};
void jpeg_io_source(j_decompress_ptr cinfo, JpegSource* source, tk_stream* stream);

// A destination writing a stream through a buffer of 64 KB.
struct JpegDestination {
    jpeg_destination_mgr manager;  // first
    tk_stream* stream;
    tk_err error;
    JOCTET buffer[65536];
};
void jpeg_io_destination(j_compress_ptr cinfo, JpegDestination* destination, tk_stream* stream);
