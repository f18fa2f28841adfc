// Helpers shared by the image readers and writers: error numbers, size checks, packed-row work.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "toolkit/base/error.h"

// Application error numbers the format modules raise.
enum : int32_t {
    FMT_ERR_NOT_TYPE = 256,       // "{ENOTTYPE}" Unidentified file type.
    FMT_ERR_CORRUPT = 283,        // "{ECR}" Corruption in file.
    FMT_ERR_FILE_NOT_FOUND = 384, // "{FS11}" File not found (%s).
    FMT_ERR_BAD_BITS = 512,       // "{EBADBITS}" Image has too many bits resolution for file format.
    FMT_ERR_UNKNOWN_MODE = 1280,  // "{EMODE}" Unknown sprite mode.
    FMT_ERR_NO_IMAGES = 1552,     // "{ED00}" No images to load in file.
};

// Runs WORK (returning tk_err) and turns an allocation that fails inside it into error 2, so that no
// exception leaves a format module.
template <class Work>
tk_err fmt_guarded(Work&& work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return tk_make_error(TK_ERR_NO_MEMORY);
    }
}

// Error 283: a header states sizes or offsets that the file cannot hold.
tk_err fmt_corrupt();

// Error 283 unless the bytes [START, START + LENGTH) lie within a file of FILE_LENGTH bytes.
tk_err fmt_check_within(int64_t start, int64_t length, int64_t file_length);
// The same for ROWS rows of ROW_BYTES bytes each: the product of two sizes read from a header can
// wrap even in 64 bits, so it is only formed once it is known to fit.
tk_err fmt_check_rows_within(int64_t start, int64_t row_bytes, int64_t rows, int64_t file_length);

// Moves the packed little-endian bit stream ROW (BYTES long) down by BITS (0-31) bits, so that the
// bit at BITS becomes bit 0; the top bits are filled with zeros.
void fmt_row_shift_down(uint8_t* row, size_t bytes, int bits);

// Clears the bits of ROW beyond the first USED_BITS, up to the end of its last 32-bit word.
void fmt_row_clear_tail(uint8_t* row, size_t bytes, int64_t used_bits);

// Names stored in files in Latin-1 (sprite names) as UTF-8 text and back. Both stop at the end of
// the input or when OUT (CAPACITY bytes, always terminated) is full, never splitting a character;
// characters that Latin-1 lacks become "?".
void fmt_latin1_to_utf8(const char* in, char* out, size_t capacity);
void fmt_utf8_to_latin1(const char* in, char* out, size_t capacity);

// A mask value of IN_BITS bits scaled to OUT_BITS bits: value x maxOut + max(maxIn / 2 - 1, 0),
// divided by maxIn (maxIn and maxOut being the largest values of each depth). An 8-bit value
// becomes a solid 1-bit one from 129 up, a 4-bit one from 9 up, a 2-bit one only at 3.
uint32_t fmt_mask_scale(uint32_t value, int in_bits, int out_bits);

// The value of pixel X of a packed row of BITS (1, 2, 4, 8, 16 or 32) bits per pixel, leftmost
// pixel in the low bits, multi-byte values little-endian.
uint32_t fmt_pixel_get(const uint8_t* row, int bits, int32_t x);
// Stores VALUE (cut to BITS bits) as pixel X of such a row.
void fmt_pixel_put(uint8_t* row, int bits, int32_t x, uint32_t value);

// Converts WIDTH mask values of IN_BITS bits (packed, leftmost in the low bits) from IN into
// OUT_BITS-bit values in OUT, with fmt_mask_scale. OUT is cleared first up to OUT_BYTES.
void fmt_mask_row_convert(const uint8_t* in, int in_bits, uint8_t* out, int out_bits, size_t out_bytes, int32_t width);
