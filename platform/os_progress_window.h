// A small window that shows the percentage of a long process that has run for a while: shown
// after the process has gone on for half a second, hidden soon after the percentages stop coming.
#pragma once

// Makes the window the display of os_progress_set, titled TITLE with the line TEXT above the bar
// (both copied). Without a display nothing is installed. Installing again replaces the texts.
void os_progress_window_install(const char* title, const char* text);
// Takes the window away and puts back the display that was there before.
void os_progress_window_remove();
// Whether the window is on screen (tests).
bool os_progress_window_shown();
// Milliseconds a process runs before the window shows, and without new percentages before it goes.
constexpr int OS_PROGRESS_SHOW_AFTER_MS = 500;
constexpr int OS_PROGRESS_HIDE_AFTER_MS = 400;
