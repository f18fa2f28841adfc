// Waiting for the window system: Qt's event loop runs until something arrives or a deadline passes.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/os_app.h"
#include "platform/os_internal.h"

bool os_loop_run(bool wait, int64_t wait_ms)
{
    if (!os_app_started() || !QCoreApplication::instance()) return false;
    // Widgets of destroyed windows go now; the program never runs Qt's own loop, which would
    // otherwise be where they are deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!wait || wait_ms == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return true;
    }
    // One precise single-shot timer wakes the wait at the next deadline (timers are kept to the
    // millisecond, which Qt's coarse timers are not).
    static QTimer* wake = nullptr;
    if (!wake) {
        wake = new QTimer(QCoreApplication::instance());
        wake->setSingleShot(true);
        wake->setTimerType(Qt::PreciseTimer);
    }
    if (wait_ms > 0) wake->start(static_cast<int>(wait_ms > 0x7FFFFFFF ? 0x7FFFFFFF : wait_ms));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wake->stop();
    return true;
}
