// Last-error codes per thread and their texts.
#include "platform/os_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// Initial-exec: the libraries loaded at run time that hold a copy of this (the source manager and
// the scanner service) keep it in the static thread storage too, which the leak checker of the
// sanitizer builds reads reliably; the dynamic kind crashed its scan at exit.
__attribute__((tls_model("initial-exec"))) thread_local int last_error = 0;
}

int os_last_error() { return last_error; }

void os_set_last_error(int code) { last_error = code; }

int os_set_last_error_from_errno()
{
    last_error = errno;
    return last_error;
}

void os_error_text(int code, char* out, size_t size)
{
    if (size == 0) return;
    const char* text = nullptr;
    switch (code) {
    case OS_ERROR_RESOURCE_NOT_FOUND: text = "The specified resource could not be found."; break;
    case OS_ERROR_NO_DISPLAY: text = "No display is available."; break;
    case OS_ERROR_NOT_SUPPORTED: text = "The request is not supported on this display."; break;
    case OS_ERROR_BAD_REGISTRY: text = "The registry store is damaged."; break;
    case OS_ERROR_NO_MORE_FILES: text = "There are no more files."; break;
    case OS_ERROR_NO_MORE_ITEMS: text = "No more data is available."; break;
    default: break;
    }
    if (!text) {
        char buffer[256];
        // GNU strerror_r returns a pointer that may or may not be the buffer.
        text = strerror_r(code, buffer, sizeof buffer);
        std::snprintf(out, size, "%s", text);
        return;
    }
    std::snprintf(out, size, "%s", text);
}
