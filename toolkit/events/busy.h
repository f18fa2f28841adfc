// The busy pointer: a nesting count; while it is above zero the pointer over the program's
// windows is the busy one (or the help one while interactive help is armed).
#pragma once

void tk_pointer_busy_on();
// Going back to zero shows the arrow.
void tk_pointer_busy_off();
int tk_pointer_busy_count();
// Shows the busy pointer in its present variant (the window procedure, on WM_SETCURSOR).
void tk_pointer_busy_show();
// Switches the busy pointer between its normal and its help variant.
void tk_pointer_busy_set_help(bool help);
// Loads the pointers (start-up).
void tk_pointer_busy_init();
