// The parts of start-up and quitting whose modules are not built yet (see startup_hooks.h).
#include "app/core/startup_hooks.h"

tk_err startup_page_setup_defaults() { return nullptr; }
