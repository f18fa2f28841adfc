// Start-up: the program's entry.
#pragma once
#include "app/core/initialisers.h"

// Brings the program up, chooses the first document from the command line and runs the poll loop
// (argc counts the program itself). Ends the process with status 0; returns 0 only when an exit
// hook took the process's end (tests).
int app_main(int argc, char** argv);

// app_main with the initialisers of TABLE in place of the program's own (tests).
int app_main_with(int argc, char** argv, const app_initialiser* table);

// The leaf name of the program's own path, as it was started.
const char* app_program_leaf();

// The locale of this run: the user's own when it is UTF-8, else C.UTF-8; numbers are always
// written and read the C way, so files stay the same whoever writes them.
void app_set_locale();
