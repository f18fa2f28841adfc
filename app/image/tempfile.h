// Temporary files of this run: numbered paths in the run's scrap directory.
//
// The run directory is <base>/<application name><run number>. Numbers are taken from a set: 0 is
// the run directory itself, other multiples of 32 are subdirectories, the rest are files. The
// path of number n is the run directory followed, for each non-zero 5-bit group of n from the top
// (bits 25-29 down to 0-4), by "D%02d" for the upper groups or "F%02d" for the lowest; so number 1
// is <run>/F01 and number 33 is <run>/D01/F01.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/base/error.h"

// The ScrapPath choice: the base directory (empty: the per-user cache directory). At most 259
// characters; a longer text is refused with error 30.
const char* temp_scrap_path();
tk_err temp_set_scrap_path(const char* path);

// Start-up: takes the base from ScrapPath and deletes every entry of it named after the
// application followed only by decimal digits (left over from earlier runs), except run
// directories that a running copy of the program still holds. Nothing is created yet.
tk_err temp_files_init();
// The run directory's path ("" until a number has been taken).
const char* temp_run_dir();

// Takes the first free file number, creating the run directory and the subdirectories its path
// needs. The file itself is not created.
tk_err temp_file_take(int32_t* out_number);
// The path of NUMBER (a file, a subdirectory or, for 0, the run directory). Error 30 when it does
// not fit CAPACITY.
tk_err temp_file_path(int32_t number, char* out_path, size_t capacity);
// Frees NUMBER and removes the subdirectories whose numbers are all free again. The file itself is
// the caller's to delete first.
void temp_file_free(int32_t number);

// Shutdown: deletes the run directory with everything in it and frees every number.
void temp_files_shutdown();
