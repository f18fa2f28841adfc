// The blocks handlers receive: window state and open requests, mouse and pointer information,
// user messages. Geometry is in OS units (180 to the inch, y upwards).
#pragma once
#include <cstdint>

#include "platform/os_message.h"

struct tk_box {
    int32_t xmin, ymin, xmax, ymax;
};

// State flags of a window state block.
enum : uint32_t {
    TK_STATE_ALWAYS = 0x80000000,
    TK_STATE_SHOWN = 0x10000,
    TK_STATE_MAXIMISED = 0x40000,
    TK_STATE_POSITIONING = 0x200000,
    TK_STATE_MINIMISED = 0x400000,
};

// "Behind" values: no window above, and the z-order requests of an open block.
enum : intptr_t {
    TK_BEHIND_TOP = -1,
    TK_BEHIND_BOTTOM = -2,
    TK_BEHIND_UNCHANGED = -3,
    TK_BEHIND_TOPMOST = -4,
    TK_BEHIND_NOT_TOPMOST = -5,
    TK_BEHIND_HIDE = -6,
};

struct tk_window_state {
    os_hwnd window;
    tk_box visible;     // screen OS units
    int32_t scroll_x;
    int32_t scroll_y;
    intptr_t behind;    // the window above it, or TK_BEHIND_TOP when none
    uint32_t flags;
};

// What EV_OPEN handlers receive: the state's first eight words and the message that caused it.
struct tk_open_request {
    os_hwnd window;
    tk_box visible;
    int32_t scroll_x;
    int32_t scroll_y;
    intptr_t behind;
    uint32_t message;
    os_lparam lparam;
    os_wparam wparam;
};

// Mouse block buttons.
enum : int32_t {
    TK_BUTTON_ADJUST = 1,
    TK_BUTTON_SELECT = 4,
    TK_BUTTON_ADJUST_DRAG = 16,
    TK_BUTTON_SELECT_DRAG = 64,
    TK_BUTTON_ADJUST_DOUBLE = 256,
    TK_BUTTON_SELECT_DOUBLE = 1024,
};

struct tk_mouse {
    int32_t x, y;       // screen OS units
    int32_t buttons;
    os_hwnd window;
    int32_t gadget;     // control id under the pointer, -1 over the work area
};

struct tk_pointer {
    int32_t x, y;       // screen OS units
    int32_t buttons;
    intptr_t window;    // the toolkit window, the raw window, or -1
    int32_t gadget;
};

// A user message, shaped as the desktop's: words of size, sender, references, action and data.
struct tk_user_message {
    int32_t size;
    int32_t sender;
    int32_t my_ref;
    int32_t your_ref;
    int32_t action;
    int32_t data[59];
};

// User message actions the toolkit raises.
enum : int32_t {
    TK_MESSAGE_QUIT = 0,
    TK_MESSAGE_PALETTE_CHANGE = 9,
    TK_MESSAGE_MODE_CHANGE = 0x400C1,
    TK_MESSAGE_FONT_CHANGE = 0x88000,
};

// Toolkit messages (EV_TKMSG numbers) the toolkit broadcasts itself.
enum : int32_t {
    TK_TKMSG_SPRITES_LOADED = 0x10000,
    TK_TKMSG_MESSAGES_LOADED = 65537,
    TK_TKMSG_MESSAGES_LOADING = 65542,
    TK_TKMSG_POLL_STARTED = 65543,
};
