// The toolkit's record of each of its windows, the list of them, and the window state block.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"
#include "toolkit/events/blocks.h"

// Window flags.
enum : uint32_t {
    TK_WF_PANE = 0x8,
    TK_WF_FIXED_POSITION = 0x10,
    TK_WF_NO_DIALOG_KEYS = 0x20,
    TK_WF_SCROLL_CLIENT_ONLY = 0x40,
    TK_WF_POSITIONING = 0x80,
    TK_WF_FIXED_SIZE = 0x100,
    TK_WF_CENTRE = 0x200,
    TK_WF_DDE_SERVER = 0x400,
    TK_WF_WIDE = 0x800,
};

struct tk_window {
    uint32_t flags;
    uint32_t style;
    int32_t scroll_x;            // used when the window has no horizontal scroll bar
    int32_t scroll_y;            // the same for vertical; negated work-area y of the top edge
    int32_t extent_xmin, extent_xmax, extent_ymin, extent_ymax;
    int32_t wheel_y, wheel_direction_y;
    int32_t wheel_x, wheel_direction_x;
    int32_t background;          // background colour code
    int32_t page_y, page_x;      // visible sizes, used when there is no scroll bar
    os_hwnd window;
    os_hwnd owner;               // the creation owner, or null
    tk_window* next;
    tk_window* previous;
};

// The record of a toolkit window, or null for any other window.
tk_window* tk_window_record(os_hwnd window);

// Makes the record of a new window (WM_CREATE): zeroed, the style read, the current creation
// owner taken, linked at the head of the list.
tk_err tk_window_record_create(os_hwnd window);
// Unlinks and frees the record (iterator slots that point at it move on to its successor).
void tk_window_record_free(os_hwnd window);

// The creation owner given to windows created from now on (null for none); returns the old one.
os_hwnd tk_set_creation_owner(os_hwnd owner);

// The first record of the list (the newest window).
tk_window* tk_window_first();

// A protected walk over the list: a handler may delete windows while it runs. Up to sixteen walks
// are protected at once; beyond that a walk goes on unprotected.
struct tk_window_walk {
    int slot;
    tk_window* current;
};
tk_window* tk_window_walk_begin(tk_window_walk* walk);
tk_window* tk_window_walk_next(tk_window_walk* walk);
void tk_window_walk_end(tk_window_walk* walk);

// Flags: new = (old & ~clear) | set. A window without a record has flags 0.
uint32_t tk_get_window_flags(os_hwnd window);
void tk_set_window_flags(os_hwnd window, uint32_t set, uint32_t clear);

// The window's state: visible area in screen OS units, scroll offsets, the window above it and the
// state flags. Works for windows without a record too (scroll offsets 0).
tk_err tk_get_window_state(os_hwnd window, tk_window_state* out_state);
