// Start-up of the views module.
#pragma once
#include "toolkit/base/error.h"

// Installs the views' hooks in documents and loading, hands each format its options pane, registers the handlers of the display
// palette and mode messages and of page changes, and the main menu.
tk_err views_init();
// The parts that need a window system: the progress window of long processes.
tk_err views_init_windows();
