// The percentage display of long processes: the last value given, and a replaceable hook that the
// window layer uses to show it.
#pragma once

using os_progress_hook = void (*)(int percent);

// Records PERCENT (0-100; values outside are clamped) and passes it to the hook, if any.
void os_progress_set(int percent);
// The last value recorded (0 before any).
int os_progress_value();
// Installs HOOK (null removes it) and returns the previous one.
os_progress_hook os_progress_set_hook(os_progress_hook hook);
