// The one thread that talks to the scanner library: every call into it runs there, in order, so
// that the window system's thread never waits for a device.
#pragma once
#include <functional>

// Runs JOB on the scanner thread after the jobs queued before it (the library is initialised
// before the first job).
void scan_worker_post(std::function<void()> job);
// Whether the program is ending: scans stop at their next read.
bool scan_worker_stopping();
// Runs FN on the window system's thread, from its event loop.
void scan_to_ui(std::function<void()> fn);
