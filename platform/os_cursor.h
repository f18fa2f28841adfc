// Pointer shapes: the one current shape shown over the program's windows.
#pragma once
#include <cstdint>

enum : int {
    OS_CURSOR_ARROW = 0,
    OS_CURSOR_APPSTARTING,
    OS_CURSOR_CROSS,
    OS_CURSOR_HELP,
    OS_CURSOR_IBEAM,
    OS_CURSOR_ICON,
    OS_CURSOR_NO,
    OS_CURSOR_SIZE,
    OS_CURSOR_SIZEALL,
    OS_CURSOR_SIZENESW,
    OS_CURSOR_SIZENS,
    OS_CURSOR_SIZENWSE,
    OS_CURSOR_SIZEWE,
    OS_CURSOR_UPARROW,
    OS_CURSOR_WAIT,
    OS_CURSOR_COUNT,
};

struct os_cursor_record;
using os_hcursor = const os_cursor_record*;

// The system's pointer of that shape (OS_CURSOR_...); null for an unknown shape.
os_hcursor os_load_cursor(int shape);
// Makes CURSOR the pointer shown over the program's windows (null hides the pointer) and returns
// the one it replaced. Shown at once, without waiting for the event loop.
os_hcursor os_set_cursor(os_hcursor cursor);
os_hcursor os_get_cursor();
// The shape of a loaded pointer (OS_CURSOR_...), -1 for null.
int os_cursor_shape(os_hcursor cursor);
