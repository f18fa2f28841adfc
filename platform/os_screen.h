// Watching the display for changes of size, resolution or depth.
#pragma once

// Starts watching (once; later calls do nothing): from then on a change of the primary screen's
// size, resolution or depth, or a new primary screen, posts WM_DISPLAYCHANGE (wparam: bits per
// pixel, lparam: width and height in pixels) to every top-level window of the program. False
// without a window system.
bool os_screen_watch();
