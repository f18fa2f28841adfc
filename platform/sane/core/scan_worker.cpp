// The scanner thread: a queue of jobs and the library's initialisation.
#include "platform/sane/core/scan_worker.h"

#include <sane/sane.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::thread thread;
    bool started = false;
};

// Kept for the life of the process: a device call may still be waiting when the program ends,
// and the thread must not be joined then.
Worker* worker()
{
    static Worker* the_worker = new Worker;
    return the_worker;
}

void run(Worker* w)
{
    SANE_Int version = 0;
    sane_init(&version, nullptr);
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(w->mutex);
            w->wake.wait(lock, [w] { return !w->jobs.empty(); });
            job = std::move(w->jobs.front());
            w->jobs.pop_front();
        }
        job();
    }
}

}  // namespace

void scan_worker_post(std::function<void()> job)
{
    Worker* w = worker();
    std::lock_guard<std::mutex> lock(w->mutex);
    w->jobs.push_back(std::move(job));
    if (!w->started) {
        w->started = true;
        w->thread = std::thread(run, w);
        w->thread.detach();
    }
    w->wake.notify_one();
}

void scan_to_ui(std::function<void()> fn)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}
