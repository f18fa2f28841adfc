// Memory totals from sysinfo and the address-space limit.
#include "platform/os_memory.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

void os_memory_status(uint64_t* out_virtual, uint64_t* out_physical, uint64_t* out_page_file)
{
    struct sysinfo info {};
    uint64_t physical = 0;
    uint64_t swap = 0;
    if (sysinfo(&info) == 0) {
        uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        physical = static_cast<uint64_t>(info.totalram) * unit;
        swap = static_cast<uint64_t>(info.totalswap) * unit;
    }
    // The user address space of a 64-bit process (47 bits), unless a limit is set.
    uint64_t address_space = uint64_t(1) << 47;
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < address_space)
        address_space = limit.rlim_cur;
    *out_virtual = address_space;
    *out_physical = physical;
    *out_page_file = physical + swap;
}
