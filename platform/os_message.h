// Messages and the thread's message queue: posting, sending, getting and peeking.
//
// The queue is the one the toolkit polls. Input from the window system is posted to it; geometry,
// focus and activation changes are sent straight to the window procedure. While nothing is queued,
// getting a message waits inside the window system's event loop, so an idle program uses no
// processor time.
#pragma once
#include <cstdint>

#include "platform/os_msgids.h"

// A window handle names a window by its creation serial, never by the address of its record, so
// a handle kept after its window has gone can never be taken for a later window. Only the
// platform turns a handle into its record; elsewhere it is an opaque value to compare and pass on.
struct os_window_handle;
using os_hwnd = os_window_handle*;
using os_wparam = uintptr_t;
using os_lparam = intptr_t;
using os_lresult = intptr_t;

struct os_point {
    int32_t x;
    int32_t y;
};

struct os_rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Modifier and button state carried by input messages (os_msg::input).
enum : uint32_t {
    OS_INPUT_SHIFT = 0x1,
    OS_INPUT_CONTROL = 0x2,
    OS_INPUT_ALT = 0x4,
    OS_INPUT_WIN = 0x8,
    OS_INPUT_LBUTTON = 0x10,
    OS_INPUT_RBUTTON = 0x20,
    OS_INPUT_MBUTTON = 0x40,
};

struct os_msg {
    os_hwnd hwnd;         // the target window, or null for a thread message
    uint32_t message;     // WM_...
    os_wparam wparam;
    os_lparam lparam;
    uint32_t time;        // os_ticks_ms() when it was queued, truncated
    os_point pt;          // pointer position in screen pixels when it was queued
    uint32_t input;       // OS_INPUT_* held when it was queued
    uint32_t character;   // for key-down messages: the character os_translate_message makes, or 0
};

using os_wndproc = os_lresult (*)(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);

// Packing of two 16-bit halves, as mouse positions and notifications use them.
inline os_lparam os_make_lparam(int low, int high)
{
    return static_cast<os_lparam>(static_cast<int32_t>((static_cast<uint32_t>(high) << 16) |
                                                       (static_cast<uint32_t>(low) & 0xFFFF)));
}
inline int os_low_word(uintptr_t value) { return static_cast<int>(value & 0xFFFF); }
inline int os_high_word(uintptr_t value) { return static_cast<int>((value >> 16) & 0xFFFF); }
// The signed halves (pointer positions may be negative).
inline int os_signed_low(intptr_t value) { return static_cast<int16_t>(value & 0xFFFF); }
inline int os_signed_high(intptr_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

// Appends a message for WINDOW (null: a thread message) to the queue. Fails (false, last error
// EBADF) when WINDOW is not a live window.
bool os_post_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);

// Appends MESSAGE as it stands (time, position and input state included). Input translation and
// tests use it to queue what the user did.
bool os_post_input(const os_msg* message);

// Asks the thread to quit: once the queue holds nothing else, getting a message gives WM_QUIT
// with STATUS as its wparam.
void os_post_quit_message(int status);

// Calls WINDOW's procedure at once and returns its result; 0 for a window that is not live.
os_lresult os_send_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);

// Waits for the next message and removes it from the queue. Returns 1 for a message, 0 for
// WM_QUIT, -1 on failure (no window system to wait in and nothing that could arrive; last error
// set). Posted messages come first, then the quit request, then redraws, then timers.
int os_get_message(os_msg* out_message);

// As os_get_message without waiting: returns false when nothing is there. With REMOVE the message
// is taken off the queue (a redraw stays until its window is validated).
bool os_peek_message(os_msg* out_message, bool remove);

// For a key-down message that makes a character, queues the character message (WM_CHAR, or
// WM_SYSCHAR while Alt is held) right behind it. Returns whether it queued one.
bool os_translate_message(const os_msg* message);

// Delivers MESSAGE: a WM_TIMER with a timer procedure calls the procedure, anything for a window
// calls that window's procedure. Returns the procedure's result.
os_lresult os_dispatch_message(const os_msg* message);

// The input state (OS_INPUT_*) of the message most recently got or peeked; os_get_key_state
// answers from it, so keys read while handling a message agree with that message.
uint32_t os_current_input();

// Whether the key VK_... is held as far as the message stream has gone (modifiers and buttons).
bool os_get_key_state(int virtual_key);

// Drops every queued message for WINDOW (the window is going away).
void os_purge_messages(os_hwnd window);

// The number of messages waiting in the queue (posted ones only).
int os_queued_count();

// Forgets everything queued, the quit request included (tests).
void os_queue_reset();

// Ends the process with STATUS. With an exit hook installed the hook is called instead and the
// call returns, after which os_exit_requested() is true; the poll loop then comes to an end. This
// lets tests watch a program end without the test process ending.
void os_exit_process(int status);
using os_exit_hook = void (*)(int status);
os_exit_hook os_set_exit_hook(os_exit_hook hook);
bool os_exit_requested();
// Clears the request left by an exit hook (tests).
void os_exit_request_clear();
