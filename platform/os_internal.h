// What the platform's own modules ask of one another (not for use outside platform/).
#pragma once
#include <cstdint>

#include "platform/os_message.h"

// Windows (os_window.cpp).
os_wndproc os_window_proc_of(os_hwnd window);
// The first window whose update region is not empty, or null.
os_hwnd os_window_next_to_paint();

// Timers (os_timer.cpp): takes the message of the first timer that is due; false when none.
bool os_timer_take_due(os_msg* out_message);
// Milliseconds until the next timer is due (0 when one is due), or -1 when there is none.
int64_t os_timer_wait_ms();
// Drops the timers of a window that goes away.
void os_timer_forget_window(os_hwnd window);

// The event loop (os_eventloop.cpp): runs the window system's pending events; with WAIT_MS >= 0
// or -1 (forever), first waits up to that long for one to arrive. Returns false when there is no
// window system to wait in.
bool os_loop_run(bool wait, int64_t wait_ms);

// Keys (os_keymap.cpp): the virtual key code (VK_...) of a Qt key, its keypad flag and the
// character it produced (which finds the unshifted key of shifted punctuation); 0 for none.
int os_virtual_key_from_qt(int qt_key, bool keypad, uint32_t character);
// The X keysym of a virtual key code, or 0 (hotkey grabs).
uint32_t os_keysym_from_virtual_key(int virtual_key);

// Hotkeys (os_hotkey.cpp): drops the grabs of a window that goes away.
void os_hotkey_forget_window(os_hwnd window);
// The Qt key of a virtual key code (synthetic input), or 0.
int os_qt_key_from_virtual_key(int virtual_key);

// Menus (os_menu.cpp): opens the item of WINDOW's menu bar whose access key is CHARACTER (Alt with
// a letter); false when there is none.
bool os_menu_bar_mnemonic(os_hwnd window, uint32_t character);
