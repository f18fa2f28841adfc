// The process-wide window system connection.
#pragma once

// Starts the window system for this process (once; later calls do nothing). Returns false when
// no display can be reached; the program can then still run without windows.
bool os_app_start(int argc, char** argv);

// Whether os_app_start has succeeded.
bool os_app_started();

// Whether a display is there to be started at all: a display server (the one a platform named in
// the environment needs), or a headless platform named there.
bool os_display_available();

// The process's id.
int os_process_id();

// From now on SIGTERM and SIGINT (the session ending, or an interrupt) ask the program to quit as
// os_post_quit_message(0) does. Returns false when the signals cannot be watched.
bool os_quit_on_signals();
