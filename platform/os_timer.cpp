// Timers kept as deadlines; the queue turns a due one into WM_TIMER and the event loop sleeps
// until the earliest.
#include "platform/os_timer.h"

#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/os_error.h"
#include "platform/os_internal.h"
#include "platform/os_window.h"

namespace {

// A null window marks a thread timer. The deadline is an os_ticks_ms value.
struct Timer {
    os_hwnd window;
    uintptr_t id;
    uint32_t elapse_ms;
    os_timerproc proc;
    uint64_t deadline;
};

// A plain vector; each lookup walks the whole list.
std::vector<Timer> timers;
uintptr_t next_thread_id = 1;
// When set, this replaces the monotonic clock for every tick reading.
os_clock_fn clock_in_place = nullptr;

Timer* find(os_hwnd window, uintptr_t id)
{
    for (Timer& timer : timers)
        if (timer.window == window && timer.id == id) return &timer;
    return nullptr;
}

}  // namespace

uint64_t os_ticks_ms()
{
    if (clock_in_place) return clock_in_place();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds from the monotonic clock, so a change to the wall clock does not affect them.
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

os_clock_fn os_set_clock(os_clock_fn clock)
{
    os_clock_fn previous = clock_in_place;
    clock_in_place = clock;
    return previous;
}

uintptr_t os_set_timer(os_hwnd window, uintptr_t id, uint32_t elapse_ms, os_timerproc proc)
{
    // A null window is allowed and makes a thread timer.
    if (window && !os_is_window(window)) {
        os_set_last_error(EBADF);
        return 0;
    }
    // A period of 0 becomes 1 ms.
    if (elapse_ms == 0) elapse_ms = 1;
    if (!window) {
        // Thread timers get a fresh id each time, never 0 and never one in use.
        do {
            id = next_thread_id++;
            if (id == 0) id = next_thread_id++;
        } while (find(nullptr, id));
    }
    uint64_t deadline = os_ticks_ms() + elapse_ms;
    // Setting an existing window and ID again replaces its period and procedure, and restarts its
    // period from now.
    if (Timer* timer = find(window, id)) {
        timer->elapse_ms = elapse_ms;
        timer->proc = proc;
        timer->deadline = deadline;
        return id;
    }
    timers.push_back(Timer{window, id, elapse_ms, proc, deadline});
    return id;
}

bool os_kill_timer(os_hwnd window, uintptr_t id)
{
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->window == window && it->id == id) {
            timers.erase(it);
            return true;
        }
    }
    return false;
}

int os_timer_count() { return static_cast<int>(timers.size()); }

bool os_timer_take_due(os_msg* out_message)
{
    uint64_t now = os_ticks_ms();
    Timer* due = nullptr;
    for (Timer& timer : timers)
        if (timer.deadline <= now && (!due || timer.deadline < due->deadline)) due = &timer;
    if (!due) return false;
    *out_message = os_msg{due->window, WM_TIMER, due->id, reinterpret_cast<os_lparam>(due->proc), 0, {0, 0}, 0, 0};
    // A timer that fell behind gives one message and starts its next period now.
    due->deadline = now + due->elapse_ms;
    // The procedure travels in lparam of the WM_TIMER message.
    return true;
}

int64_t os_timer_wait_ms()
{
    if (timers.empty()) return -1;
    uint64_t now = os_ticks_ms();
    uint64_t earliest = timers.front().deadline;
    for (const Timer& timer : timers)
        if (timer.deadline < earliest) earliest = timer.deadline;
    // Returns -1 with no timers, 0 when one is already due, and otherwise the milliseconds until
    // the earliest deadline.
    return earliest <= now ? 0 : static_cast<int64_t>(earliest - now);
}

void os_timer_forget_window(os_hwnd window)
{
    // Removes every timer of the window at once.
    std::erase_if(timers, [window](const Timer& timer) { return timer.window == window; });
}
