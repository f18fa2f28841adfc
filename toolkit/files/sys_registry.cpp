// The wrapped registry calls.
#include "toolkit/files/sys_registry.h"

namespace {

// A registry call returns its code rather than leaving a last error, so the code is passed in
// directly; zero gives a null block.
tk_err check(int code, const char* call) { return code ? tk_os_error(code, call, nullptr) : nullptr; }

tk_err check_on(int code, const char* call, const char* name)
{
    // A null name becomes an empty detail.
    return code ? tk_os_error(code, call, "%s", name ? name : "") : nullptr;
}

}  // namespace

tk_err tk_sys_reg_open_key(int root, const char* path, unsigned access, os_hkey* out_key)
{
    return check_on(os_reg_open_key(root, path, access, out_key), "RegOpenKey", path);
}

tk_err tk_sys_reg_create_key(int root, const char* path, unsigned access, os_hkey* out_key)
{
    return check_on(os_reg_create_key(root, path, access, out_key), "RegCreateKey", path);
}

tk_err tk_sys_reg_close_key(os_hkey key) { return check(os_reg_close_key(key), "RegCloseKey"); }

tk_err tk_sys_reg_query_value(os_hkey key, const char* name, uint32_t* out_type, void* data, size_t* in_out_size)
{
    // IN_OUT_SIZE is passed straight through, so the caller sees whatever os_reg_query_value
    // leaves there, whether the call succeeds or fails.
    return check_on(os_reg_query_value(key, name, out_type, data, in_out_size), "RegQueryValueEx", name);
}

tk_err tk_sys_reg_set_value(os_hkey key, const char* name, uint32_t type, const void* data, size_t size)
{
    return check_on(os_reg_set_value(key, name, type, data, size), "RegSetValueEx", name);
}

tk_err tk_sys_reg_enum_value(os_hkey key, uint32_t index, char* name, size_t name_size, uint32_t* out_type, void* data,
                             size_t* in_out_size)
{
    // No detail, because the value is picked by INDEX and not by name; the end of the values
    // arrives as an error block, unlike the end of a file search, which is a flag.
    return check(os_reg_enum_value(key, index, name, name_size, out_type, data, in_out_size), "RegEnumValue");
}
