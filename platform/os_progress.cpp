// The percentage display: a recorded value and a hook.
#include "platform/os_progress.h"

namespace {
int last_percent = 0;
os_progress_hook display = nullptr;
}  // namespace

void os_progress_set(int percent)
{
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    last_percent = percent;
    if (display) display(percent);
}

int os_progress_value() { return last_percent; }

os_progress_hook os_progress_set_hook(os_progress_hook hook)
{
    os_progress_hook previous = display;
    display = hook;
    return previous;
}
