// The one orderly way out: the quit request, the quit handler and shutdown.
#pragma once
#include "toolkit/base/error.h"
#include "toolkit/events/blocks.h"

// Posts the system quit request with status 0 (File > Exit, the last view closed).
void app_request_quit();
// After a view was closed: when no document remains, reports ERR (if any) and requests the quit.
void app_quit_if_empty(tk_err err);
// The quit handler: asks about modified documents; returns true when the user cancelled.
bool app_quit();
// Broadcasts APPMSG_QUITTING, deletes this run's scrap directory and ends the process with STATUS
// (0 for an ordinary quit, 1 when start-up failed).
void app_shutdown(int status = 0);
// The EV_MESSAGE handler for the quit request: claims it when the user cancels.
tk_err app_quit_handler(tk_user_message* message, bool* claimed);
