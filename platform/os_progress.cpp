// Feedback of long processes: the percentage display and the beep.
#include "platform/os_progress.h"

#include <QApplication>

namespace {
int last_percent = 0;
os_progress_hook display = nullptr;
os_beep_hook beep_hook = nullptr;
}  // namespace

void os_progress_set(int percent)
{
    // Values are clamped before they are recorded: 150 is kept as 100 and -5 as 0.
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

void os_beep()
{
    // With a hook set, the system beep is not sounded.
    if (beep_hook) {
        beep_hook();
        return;
    }
    // The beep sounds only when the application object is a QApplication; with a QCoreApplication
    // or none, nothing happens.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

os_beep_hook os_set_beep_hook(os_beep_hook hook)
{
    os_beep_hook previous = beep_hook;
    beep_hook = hook;
    return previous;
}
