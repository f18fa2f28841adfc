// The pointer: where it is and over what, moving it, and its shape.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"
#include "toolkit/events/blocks.h"

// Fills the pointer information block for the pointer's present position: screen OS units, the
// buttons held (4 left, else 1 right, else 0), the toolkit window under it (or the raw window, or
// -1) and the control id of the deepest child under it (or -1).
tk_err tk_get_pointer_info(tk_pointer* out_pointer);

// Moves the pointer to the screen point (OS units).
tk_err tk_set_pointer_position(int32_t x, int32_t y);

// Pointer shape codes.
enum : int32_t {
    TK_POINTER_UNCHANGED = -2,
    TK_POINTER_NONE = -1,
    TK_POINTER_ARROW = 0,
    TK_POINTER_RESOURCE = 1,     // a cursor resource of a module (the program's own here)
    TK_POINTER_WAIT = 15,        // 2-15: the system's shapes (see the table in pointer.cpp)
    TK_POINTER_OWN = 16,         // the program's own cursor resource
};

// Shows the pointer of CODE. For the resource codes NAME is the cursor resource (type "CURSOR");
// MODULE names the module holding it, null for the program. A resource that is missing or damaged
// gives an error and leaves the pointer as it was.
tk_err tk_set_pointer_shape(int32_t code, const char* name, const char* module);
