// The mouse state machine shared by all toolkit windows: idle, pressed (a button went down and the
// press is kept) or dragging (a drag box is running, toolkit/windows/drag.h).
#pragma once
#include <cstdint>

#include "platform/os_message.h"

// Mouse buttons, moves, double clicks, the wheel and WM_CAPTURECHANGED of a toolkit window.
// Returns true when the message was dealt with (else the default procedure gets it).
bool tk_mouse_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);

// Cancels a press or a drag that belongs to WINDOW (closing it). A drag so cancelled ends as if
// released, so its end handler hears of it.
void tk_pointer_states_cancel(os_hwnd window);

// Forgets a pending press without releasing the capture (a drag taking over).
void tk_mouse_press_forget();

enum : int { TK_MOUSE_IDLE = 0, TK_MOUSE_PRESSED = 1, TK_MOUSE_DRAGGING = 2 };
// The present state (TK_MOUSE_...).
int tk_mouse_state();
