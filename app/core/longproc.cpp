// Long processes: the busy pointer, no feedback, or multitasking with one poll per step.
#include "app/core/longproc.h"

#include "platform/os_progress.h"
#include "platform/os_timer.h"
#include "toolkit/events/busy.h"
#include "toolkit/events/handlers.h"
#include "toolkit/windows/poll.h"

namespace {

constexpr uint64_t long_enough_to_beep_ms = 350;

int32_t style_choice = LP_HOURGLASS;
bool beep_choice = false;

// The one long process; they do not nest.
struct LongProcess {
    bool active;
    bool forced;
    int32_t style;  // the style in force for this process
    int64_t total;
    int64_t steps;
    uint64_t started_ms;
    bool busy_on;
    bool null_registered;
} process;

// Registered while multitasking so that the poll loop peeks instead of waiting.
tk_err null_nothing(void*) { return nullptr; }

void show_percent(int64_t done, int64_t of)
{
    if (of <= 0) return;
    int64_t percent = done * 100 / of;
    os_progress_set(static_cast<int>(percent < 0 ? 0 : percent > 100 ? 100 : percent));
}

// Per step: the percentage, and with multitasking one poll.
void report(int64_t done, int64_t of)
{
    if (!process.active || process.style == LP_FAST) return;
    show_percent(done, of);
    if (process.style == LP_MULTITASK) tk_poll();
}

}  // namespace

int32_t lp_style() { return style_choice; }

void lp_set_style(int32_t style)
{
    style_choice = style == LP_FAST || style == LP_MULTITASK ? style : LP_HOURGLASS;
}

bool lp_beep_enabled() { return beep_choice; }

void lp_set_beep(bool beep) { beep_choice = beep; }

void lp_begin(bool forced, int32_t total_steps)
{
    // A new process replaces the previous one; what that one turned on is turned off first, so a
    // missing lp_end never leaves the busy pointer or the null handler behind.
    if (process.active) lp_end();
    process = {};
    process.active = true;
    process.forced = forced;
    process.style = forced ? LP_HOURGLASS : style_choice;
    process.total = total_steps;
    switch (process.style) {
    case LP_HOURGLASS:
        tk_pointer_busy_on();
        process.busy_on = true;
        break;
    case LP_MULTITASK:
        if (beep_choice) os_beep();
        process.started_ms = os_ticks_ms();
        process.null_registered = tk_register_null(null_nothing, &process) == nullptr;
        break;
    default: break;
    }
}

bool lp_running() { return process.active; }

void lp_step()
{
    if (!process.active) return;
    int64_t done = process.steps + 1;
    process.steps = done;
    report(done, process.total);
}

void lp_progress(int64_t done, int64_t of) { report(done, of); }

void lp_end()
{
    if (!process.active) return;
    if (process.busy_on) tk_pointer_busy_off();
    if (process.style == LP_MULTITASK) {
        if (beep_choice && os_ticks_ms() - process.started_ms > long_enough_to_beep_ms) os_beep();
        if (process.null_registered) tk_deregister_null(null_nothing, &process);
    }
    process = {};
}
