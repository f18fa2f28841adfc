// Timers and the monotonic clock.
//
// A timer fires as a WM_TIMER message, made when the queue holds nothing more urgent; a timer
// that falls due again before its message was taken still gives one message. Deadlines are kept
// to the millisecond.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

using os_timerproc = void (*)(os_hwnd window, uint32_t message, uintptr_t id, uint32_t time);

// Milliseconds on a clock that never goes backwards (its origin is arbitrary).
uint64_t os_ticks_ms();

// Puts CLOCK in place of the system's monotonic clock behind os_ticks_ms, and so behind timer
// deadlines and message times; null puts the system's clock back. Returns the clock that was in
// place (null for the system's). Tests use a clock of their own to make timers fall due exactly
// when they move it on; they then poll without waiting (a null handler registered, or peeking),
// since a wait for a timer is measured on the system's clock.
using os_clock_fn = uint64_t (*)();
os_clock_fn os_set_clock(os_clock_fn clock);

// Starts (or, for a known WINDOW and ID, restarts) a repeating timer of ELAPSE_MS milliseconds
// (0 is taken as 1). Without a window the id is chosen by the system and ID is ignored; with a
// window ID is used as given. PROC, when not null, is called by os_dispatch_message in place of
// the window procedure. Returns the timer's id, or 0 on failure (WINDOW not live: last error
// EBADF).
uintptr_t os_set_timer(os_hwnd window, uintptr_t id, uint32_t elapse_ms, os_timerproc proc);

// Stops the timer and drops its pending message. Returns false when there was no such timer.
bool os_kill_timer(os_hwnd window, uintptr_t id);

// The number of running timers (tests).
int os_timer_count();
