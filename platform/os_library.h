// Shared libraries loaded at run time, only ever by absolute path, and the folder the program's
// own run-time libraries (the source manager, the scanner service) are installed in.
#pragma once
#include <cstddef>

// A loaded library; released with os_free_library.
struct os_library_state;
using os_library = os_library_state*;

// Loads the library at PATH, which must be absolute (EINVAL otherwise, and nothing is searched:
// no library path, no current folder). Libraries stay mapped once loaded, so code and data they
// handed out stay valid after os_free_library. Null on failure, with the last error set
// (ENOENT when the file is missing, OS_ERROR_NOT_SUPPORTED when it is no loadable library);
// os_library_error then describes the failure.
os_library os_load_library(const char* path);
// The address of the exported symbol NAME, or null (last error ENOENT).
void* os_library_symbol(os_library library, const char* name);
// Releases LIBRARY (null is accepted).
void os_free_library(os_library library);
// The loader's text for the last failure of os_load_library on this thread ("" when none).
const char* os_library_error();

// The folder of the program's run-time libraries, into OUT (SIZE bytes), without a trailing "/":
// the folder set by os_set_library_dir, else "lib/quorix" beside the program's folder when it
// exists (an installed program: bin/quorix and lib/quorix/), else "lib/quorix" inside the
// program's folder (the build tree). False when it cannot be made or does not fit.
bool os_library_dir(char* out, size_t size);
// Sets the folder os_library_dir gives (an absolute path); null or "" goes back to finding it
// from the program's location. Tests whose programs live elsewhere point it at the build tree.
void os_set_library_dir(const char* dir);
// os_library_dir followed by "/" and LEAF.
bool os_library_path(const char* leaf, char* out, size_t size);
