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

// The shape of pointers made from images.
enum : int { OS_CURSOR_IMAGE = 100 };
// A pointer made from an image of WIDTH x HEIGHT pixels 0xAARRGGBB (alpha 0 transparent, 255
// solid), with its hot spot at (HOT_X, HOT_Y) from the top-left corner. Null when a side is not
// 1 to 256 pixels. Freed with os_destroy_cursor.
os_hcursor os_create_cursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y);
// Frees a pointer made by os_create_cursor; when it is the one shown, the arrow is shown instead.
void os_destroy_cursor(os_hcursor cursor);
