// Start-up and shutdown of the program.
#pragma once

// Brings the program up, chooses the first document from the command line and runs the poll loop.
// Returns the process's exit status.
int app_main(int argc, char** argv);
