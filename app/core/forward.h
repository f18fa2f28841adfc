// Handing the files named on the command line to the copy of the program that is already running,
// so that a desktop launcher or a second start opens them there.
#pragma once

// The service the running copy answers open requests on.
constexpr const char APP_REQUEST_SERVICE[] = "quorix";
// The option that starts a copy of its own even while another runs.
constexpr const char APP_NEW_INSTANCE_OPTION[] = "--new-instance";

// Removes every APP_NEW_INSTANCE_OPTION from ARGV (ARGC is updated); returns whether there was one.
bool app_take_new_instance_option(int* argc, char** argv);

// When ARGV names files (anything but nothing or the lone "-dde") and a copy of the program of this
// user is listening, asks it to open each of them (relative paths made absolute here) and returns
// true with *OUT_STATUS 0 when every file was opened, 1 otherwise (the reasons are written to
// standard error). Returns false, having sent nothing, when no copy is listening.
bool app_forward_files(int argc, char** argv, int* out_status);
