// The poll loop: fetching one message and dispatching it to its window.
#pragma once
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"
#include "toolkit/events/blocks.h"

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
