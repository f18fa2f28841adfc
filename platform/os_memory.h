// The machine's memory totals.
#pragma once
#include <cstdint>

// The totals in bytes: the address space a process may use, the physical memory, and the
// commit limit (physical memory plus swap).
void os_memory_status(uint64_t* out_virtual, uint64_t* out_physical, uint64_t* out_page_file);
