// Running another program and waiting for it.
#pragma once

// Runs the program ARGV[0] (looked up in PATH when it has no "/") with the arguments ARGV (ended
// by null), its output discarded, and waits for it. Returns its exit status, or -1 (last error
// set) when it could not be started or did not exit normally.
int os_run_program(const char* const* argv);

// Opens ADDRESS (a file:// address or a web address) in the desktop's browser by running
// "xdg-open ADDRESS" (looked up in PATH) without a shell and without waiting for it; the child
// is reaped when it ends. False (last error set) when it could not be started.
bool os_open_address(const char* address);
