// Bringing the toolkit up.
#pragma once
#include "toolkit/base/error.h"

// Starts the toolkit with the application's name (scrap directory and message-box title), the task
// name and the name of the program's icon resource: screen information, the process id, the error
// and template lists and the window classes, the plotting state, the handler table, the date and
// time formats, the pointers, the toolkit's error table, the UI sprites, the messages file (with
// toolkit messages 0x10000, 65542 and 65537 around it) and the toolkit's templates. SIGTERM and
// SIGINT become the quit request. Stops at the first step that fails and returns its error.
tk_err tk_init(const char* app_name, const char* task_name, const char* icon_name);

// The process id recorded at start-up (or, without it, taken when first asked for).
int tk_process_id();
