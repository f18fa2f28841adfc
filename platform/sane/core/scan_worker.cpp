// The scanner thread: a queue of jobs, the library's initialisation, and an orderly end when the
// program ends.
#include "platform/sane/core/scan_worker.h"

#include <sane/sane.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    std::thread thread;
    bool started = false;
    bool busy = false;
    std::atomic<bool> stopping{false};
};

// Kept for the life of the process: a device call may still be waiting when the program ends, and
// the thread is never joined.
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
            w->busy = false;
            w->idle.notify_all();
            w->wake.wait(lock, [w] { return !w->jobs.empty(); });
            job = std::move(w->jobs.front());
            w->jobs.pop_front();
            w->busy = true;
        }
        job();
    }
}

// When the program ends, the scan under way stops after its current read and queued work is
// dropped, so that no device call is left half done (a few seconds at most: a device that does
// not answer is left as it is). The library stays loaded: the system frees what it holds.
struct EndOfProgram {
    ~EndOfProgram()
    {
        Worker* w = worker();
        std::unique_lock<std::mutex> lock(w->mutex);
        if (!w->started) return;
        w->stopping = true;
        w->jobs.clear();
        w->idle.wait_for(lock, std::chrono::seconds(3), [w] { return !w->busy; });
    }
} end_of_program;

}  // namespace

void scan_worker_post(std::function<void()> job)
{
    Worker* w = worker();
    std::lock_guard<std::mutex> lock(w->mutex);
    if (w->stopping) return;
    w->jobs.push_back(std::move(job));
    if (!w->started) {
        w->started = true;
        w->busy = true;
        w->thread = std::thread(run, w);
        w->thread.detach();
    }
    w->wake.notify_one();
}

bool scan_worker_stopping() { return worker()->stopping; }

void scan_to_ui(std::function<void()> fn)
{
    if (scan_worker_stopping()) return;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}
