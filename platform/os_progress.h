// Feedback of long processes: the percentage display (the last value given, and a replaceable
// hook that the window layer uses to show it) and the system's default beep.
#pragma once

using os_progress_hook = void (*)(int percent);

// Records PERCENT (0-100; values outside are clamped) and passes it to the hook, if any.
void os_progress_set(int percent);
// The last value recorded (0 before any).
int os_progress_value();
// Installs HOOK (null removes it) and returns the previous one.
os_progress_hook os_progress_set_hook(os_progress_hook hook);

// Sounds the system's default beep (nothing without a display). A hook, when set, is called
// instead (tests count beeps with it).
using os_beep_hook = void (*)();
void os_beep();
os_beep_hook os_set_beep_hook(os_beep_hook hook);
