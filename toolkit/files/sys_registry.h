// The wrapped registry calls: each returns the call's code as an error block naming the call
// ("RegOpenKey", ...), with the key or value name as detail where the call takes one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_registry.h"
#include "toolkit/base/error.h"

tk_err tk_sys_reg_open_key(int root, const char* path, unsigned access, os_hkey* out_key);    // "RegOpenKey"
tk_err tk_sys_reg_create_key(int root, const char* path, unsigned access, os_hkey* out_key);  // "RegCreateKey"
tk_err tk_sys_reg_close_key(os_hkey key);                                                     // "RegCloseKey"
// "RegQueryValueEx": as os_reg_query_value.
tk_err tk_sys_reg_query_value(os_hkey key, const char* name, uint32_t* out_type, void* data, size_t* in_out_size);
// "RegSetValueEx": as os_reg_set_value.
tk_err tk_sys_reg_set_value(os_hkey key, const char* name, uint32_t type, const void* data, size_t size);
// "RegEnumValue": as os_reg_enum_value. Past the last value the block's number is
// OS_ERROR_NO_MORE_ITEMS.
tk_err tk_sys_reg_enum_value(os_hkey key, uint32_t index, char* name, size_t name_size, uint32_t* out_type, void* data,
                             size_t* in_out_size);
