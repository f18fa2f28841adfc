// The platform's last-error code and the system's text for an error code.
//
// Codes are errno values; the few conditions that have no errno of their own use the
// OS_ERROR_* numbers below, which lie above every errno.
#pragma once
#include <cstddef>

enum {
    OS_ERROR_RESOURCE_NOT_FOUND = 10001,  // no embedded resource of that name and type
    OS_ERROR_NO_DISPLAY = 10002,          // a window service was asked for without a display
    OS_ERROR_NOT_SUPPORTED = 10003,       // the service does not exist on this display system
    OS_ERROR_BAD_REGISTRY = 10004,        // the registry store could not be understood
    OS_ERROR_NO_MORE_FILES = 10005,       // a directory search has no (more) matching entries
    OS_ERROR_NO_MORE_ITEMS = 10006,       // an enumeration of registry values or keys is over
};

// The last error recorded by a failing platform call on this thread (0 when none).
int os_last_error();
void os_set_last_error(int code);
// Records errno as the last error and returns it.
int os_set_last_error_from_errno();

// The system's message for CODE, NUL-terminated and cut to fit SIZE bytes.
void os_error_text(int code, char* out, size_t size);
