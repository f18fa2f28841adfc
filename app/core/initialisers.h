// The module initialisers, run in a fixed order at start-up.
#pragma once
#include "toolkit/base/error.h"

// One module's initialiser: registers what the module owns and returns an error block or null.
struct app_initialiser {
    const char* module;
    tk_err (*init)();
    bool needs_windows = false;  // skipped when start-up runs without a window system
};

// The program's initialisers, in order, ended by an entry whose init is null.
extern const app_initialiser app_initialisers[];

// Start-up without a window system (the command-line tools): initialisers that need windows are
// skipped, in nested chains too.
void app_set_headless(bool without_windows);

// Runs TABLE's initialisers in order and returns the first error (the rest are not run).
tk_err app_run_initialisers(const app_initialiser* table);
