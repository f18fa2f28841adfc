// The desktop's bell.
#pragma once

// Sounds the bell (nothing without a window system).
void os_beep();
