// The desktop's bell through Qt.
#include "platform/os_beep.h"

#include <QApplication>

#include "platform/os_app.h"

void os_beep()
{
    if (os_app_started()) QApplication::beep();
}
