// Broadcasting toolkit messages (EV_TKMSG) and user messages (EV_MESSAGE) through the handler
// table, and reporting what a handler returned.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"
#include "toolkit/events/blocks.h"

// Calls the EV_TKMSG handlers for NUMBER in registration order; stops at and returns the first
// error.
tk_err tk_broadcast(int32_t number, void* argument, intptr_t extra);

// Builds a user message with ACTION and calls every EV_MESSAGE handler for it. Returns true when
// no handler claimed it.
bool tk_raise_message(int32_t action);
// The same with a block the caller filled (its action, data and size).
bool tk_raise_message_block(tk_user_message* message);

// Reports a handler's error (nothing for null or number 23) and goes on.
void tk_report_handler_error(tk_err err);
