// Device contexts: drawing surfaces on a window's backing image, and the system colours.
//
// Painting happens between os_begin_paint and os_end_paint (clipped to the update region, which
// they validate) or between os_get_dc and os_release_dc (the whole client area). Colours are
// 0x00BBGGRR values.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

struct os_dc_record;
using os_dc = os_dc_record*;

struct os_paint {
    os_dc dc;
    bool erase;       // the background still needs erasing (WM_ERASEBKGND left it)
    os_rect paint;    // bounding box of the region being painted, client pixels
};

// Starts painting WINDOW: sends WM_ERASEBKGND when an erase was asked for, validates the update
// region and returns a context clipped to it (null for a dead window).
os_dc os_begin_paint(os_hwnd window, os_paint* out_paint);
// Ends painting and puts what was drawn on the screen.
void os_end_paint(os_hwnd window, const os_paint* paint);

// A context on the whole client area, and releasing it (which puts what was drawn on the screen).
os_dc os_get_dc(os_hwnd window);
bool os_release_dc(os_hwnd window, os_dc dc);

// The window a context draws on.
os_hwnd os_dc_window(os_dc dc);
// The bounding box of the context's clip region; false when the region is empty.
bool os_get_clip_box(os_dc dc, os_rect* out_rect);
// Narrows the clip region to RECT.
void os_intersect_clip_rect(os_dc dc, const os_rect* rect);

void os_fill_rect(os_dc dc, const os_rect* rect, uint32_t colour);
void os_set_pixel(os_dc dc, int32_t x, int32_t y, uint32_t colour);
uint32_t os_get_pixel(os_dc dc, int32_t x, int32_t y);

// System colour indexes.
enum : int {
    OS_COLOR_SCROLLBAR = 0,
    OS_COLOR_BACKGROUND = 1,
    OS_COLOR_WINDOW = 5,
    OS_COLOR_WINDOWTEXT = 8,
    OS_COLOR_HIGHLIGHT = 13,
    OS_COLOR_HIGHLIGHTTEXT = 14,
    OS_COLOR_BTNFACE = 15,
    OS_COLOR_BTNSHADOW = 16,
    OS_COLOR_GRAYTEXT = 17,
    OS_COLOR_BTNTEXT = 18,
    OS_COLOR_BTNHIGHLIGHT = 20,
    OS_COLOR_MENU = 4,
    OS_COLOR_MENUTEXT = 7,
};
// The colour of a system colour index, from the desktop's palette.
uint32_t os_get_sys_color(int index);
