// Loading a file by type through the EV_LOADFILE handlers, deferred until the poll loop runs when
// it is asked for before.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"

// Loads PATH with its type from its name (tk_type_from_name). With EXTRA non-zero or once the poll loop has started
// the load happens at once; before that it is kept until the loop starts and *OUT_HANDLED is true.
tk_err tk_load_file(const char* path, intptr_t extra, bool* out_handled);
// Loads at once: the first EV_LOADFILE handler for FILE_TYPE gets (path, type, 0, extra) and
// *OUT_HANDLED becomes true; when it returns no error the first EV_LOADFILE_DONE handler for the
// type runs. The error of either is returned. With no handler nothing happens.
tk_err tk_load_file_typed(int32_t file_type, const char* path, intptr_t extra, bool* out_handled);
