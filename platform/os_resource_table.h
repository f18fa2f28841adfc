// The record of one embedded resource, as the build-time embedder writes it.
#pragma once
#include <cstddef>

struct os_resource_entry {
    const char* type;            // resource type, e.g. "MESSAGES"
    const char* name;            // resource name, e.g. "Messages.txt"
    const unsigned char* data;   // the bytes, followed by one NUL that size does not count
    size_t size;
};

// Defined by the generated table that every program links (qx_resources), ended by a null type.
extern const os_resource_entry qx_resource_table[];
