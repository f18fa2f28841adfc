// Resource lookup over the table the build embeds into every program.
#include "platform/os_resource.h"

#include <strings.h>

#include "platform/os_error.h"
#include "platform/os_resource_table.h"

// Scans the table in order up to the entry with a null type that ends it; the first entry whose
// type and name both match, ignoring case, wins, so a later duplicate is never returned.
bool os_find_resource(const char* name, const char* type, const void** out_data, size_t* out_size)
{
    // A null name or type finds nothing and reports not-found.
    if (name && type) {
        for (const os_resource_entry* entry = qx_resource_table; entry->type; ++entry) {
            if (strcasecmp(entry->type, type) == 0 && strcasecmp(entry->name, name) == 0) {
                *out_data = entry->data;
                *out_size = entry->size;
                return true;
            }
        }
    }
    os_set_last_error(OS_ERROR_RESOURCE_NOT_FOUND);
    return false;
}

// TYPE goes to strcasecmp with no check, so it must not be null.
void os_enum_resources(const char* type, bool (*fn)(const char* name, void* ref), void* ref)
{
    for (const os_resource_entry* entry = qx_resource_table; entry->type; ++entry)
        if (strcasecmp(entry->type, type) == 0 && !fn(entry->name, ref)) return;
}
