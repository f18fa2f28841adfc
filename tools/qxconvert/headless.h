// Bringing the program's modules up and down without a window system, for command-line tools.
#pragma once
#include "toolkit/base/error.h"

// The toolkit's non-window parts (names, handler table, time formats, error tables, messages),
// then the application's initialisers except those that need windows: configuration, memory
// manager, documents, file formats, scrap directory. Message boxes become lines on standard error,
// each starting with TOOL_NAME.
tk_err headless_start(const char* tool_name);
// Tells the modules the program is quitting and removes this run's scrap directory.
void headless_stop();
