// The poll loop: fetching one message, dispatching it, broadcasting toolkit and user messages.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/blocks.h"
#include "toolkit/error.h"

// One poll: the pre-poll handlers, then a message (peeked while null handlers are registered, in
// which case an empty queue calls them; otherwise waited for), then its dispatch. WM_QUIT raises
// user message 0 and, unless a handler claims it, ends the process with status 0.
void tk_poll();

// Sets the poll-loop-entered flag, broadcasts 65543 and polls until the process ends (with an
// exit hook installed: until an exit is requested).
void tk_poll_loop();

// Whether tk_poll_loop has been entered.
bool tk_poll_started();
// Forgets that the loop was entered (tests).
void tk_poll_reset();

// Dispatches one message: the pre-dispatch filters, keys offered to the window's key handlers,
// dialog navigation, then the window procedure.
void tk_dispatch_message(os_msg* message);

// The toolkit window a window belongs to: the window itself or its nearest ancestor whose
// procedure is the toolkit's; null when there is none.
os_hwnd tk_owning_window(os_hwnd window);

// Calls the EV_TKMSG handlers for NUMBER in registration order; stops at and returns the first
// error.
tk_err tk_broadcast(int32_t number, void* argument, intptr_t extra);

// Builds a user message with ACTION and calls every EV_MESSAGE handler for it. Returns true when
// no handler claimed it.
bool tk_raise_message(int32_t action);

// Reports a handler's error (nothing for null or number 23) and goes on.
void tk_report_handler_error(tk_err err);
