// Showing errors and texts to the user in a message box titled with the task name.
#pragma once

#include "toolkit/base/error.h"

// The names the toolkit was started with. The title of every message box is the task name, or the
// application name when no task name was given.
void tk_set_names(const char* app_name, const char* task_name, const char* icon_name);
const char* tk_app_name();
const char* tk_task_name();
const char* tk_icon_name();

// Shows a non-null BLOCK as an error (nothing for null or number 23).
void tk_report_error(tk_err block);
// Shows BLOCK and waits: exclamation icon with WARNING set, else the error icon. Number 23 shows
// nothing.
void tk_show_error(tk_err block, bool warning);
// Copies TEXT into a fresh block (number 0), expands its tokens and shows it.
void tk_show_text(const char* text, bool warning);
// tk_show_text as a warning; used for library warnings.
void tk_warn(const char* text);
