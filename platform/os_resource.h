// Resources embedded in the program: found by name and type, ignoring case.
#pragma once
#include <cstddef>

// Finds the resource NAME of type TYPE (both compared without regard to case).
// On success stores the read-only bytes (followed by a NUL not counted in the size) and returns
// true; otherwise sets the platform's last error to OS_ERROR_RESOURCE_NOT_FOUND and returns false.
bool os_find_resource(const char* name, const char* type, const void** out_data, size_t* out_size);

// Calls fn(name, ref) for every resource of TYPE in table order; stops early when fn returns false.
void os_enum_resources(const char* type, bool (*fn)(const char* name, void* ref), void* ref);
