// The wrapped resource call.
#include "toolkit/base/sys_resource.h"

#include "platform/os_resource.h"

tk_err tk_sys_find_resource(const char* name, const char* type, const void** out_data, size_t* out_size)
{
    // On success the result is null; otherwise the error is built from the system's last error,
    // and a null NAME shows as "()".
    if (os_find_resource(name, type, out_data, out_size)) return nullptr;
    return tk_os_last_error_always("FindResource", "(%s)", name ? name : "");
}
