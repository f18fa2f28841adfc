// Dragging a file out of a window to another program: the file is written only when the program
// the drag ends on asks for it.
#pragma once
#include <cstddef>

#include "platform/os_message.h"
#include "toolkit/base/error.h"

// Writes the file a drag hands over and puts its path into OUT_PATH (CAPACITY bytes).
using tk_drag_write_fn = tk_err (*)(void* ref, char* out_path, size_t capacity);

// Drags a file out of WINDOW while the button that started the drag is held; WRITE makes the file
// when the target first asks for it. *OUT_TAKEN (when given) says whether a target took it.
// Returns WRITE's error, if it failed.
tk_err tk_drag_file_out(os_hwnd window, tk_drag_write_fn write, void* ref, bool* out_taken = nullptr);
