// Machine facts and system dialogs: memory totals and the folder chooser.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/base/error.h"

// The system's totals in bytes: the address space, the physical memory, and the commit limit
// (physical memory plus swap).
void tk_memory_status(uint64_t* out_virtual, uint64_t* out_physical, uint64_t* out_page_file);

// Shows the folder chooser titled TITLE with the folder in PATH (SIZE bytes) selected at the
// start. On OK the chosen folder's path replaces PATH and *OUT_CHOSEN (may be null) is set; a
// Cancel leaves PATH as it was. OWNER is the window the chooser belongs to (may be null).
tk_err tk_choose_folder(char* path, size_t size, const char* title, const void* owner, bool* out_chosen);
