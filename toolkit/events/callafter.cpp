// Timed calls kept as EV_CALLAFTER entries whose ref is the deadline, driven by one timer.
#include "toolkit/events/callafter.h"

#include "platform/os_timer.h"
#include "toolkit/events/broadcast.h"

namespace {

uintptr_t timer_id = 0;

void rearm(bool from_timer);

void on_timer(os_hwnd, uint32_t, uintptr_t, uint32_t) { rearm(true); }

// Kills the timer; when called from it, runs every due call (each removed before it runs); then
// sets the timer for the earliest remaining deadline.
void rearm(bool from_timer)
{
    if (timer_id) {
        os_kill_timer(nullptr, timer_id);
        timer_id = 0;
    }
    bool any = false;
    int32_t earliest = 0;
    {
        tk_scan scan;
        tk_handler_entry entry;
        while (scan.next(EV_CALLAFTER, 0, TK_ANY, TK_ANY, &entry)) {
            int32_t deadline = static_cast<int32_t>(entry.ref);
            if (from_timer && deadline - tk_time_cs() <= 0) {
                tk_deregister(EV_CALLAFTER, entry.key, entry.handle, entry.ref, entry.fn);
                auto fn = tk_handler_as<tk_handle_fn>(entry.fn);
                tk_report_handler_error(fn(reinterpret_cast<void*>(entry.handle)));
                continue;
            }
            if (!any || deadline - earliest < 0) earliest = deadline;
            any = true;
        }
    }
    // A call registered by a handler above re-armed the timer itself; this one supersedes it.
    if (timer_id) {
        os_kill_timer(nullptr, timer_id);
        timer_id = 0;
    }
    if (!tk_handler_exists(EV_CALLAFTER, 0, TK_ANY, TK_ANY)) return;
    if (!any) {
        // Entries were added by the calls themselves after the walk passed them: walk again.
        rearm(false);
        return;
    }
    int32_t wait_cs = earliest - tk_time_cs();
    uint32_t wait_ms = wait_cs > 0 ? static_cast<uint32_t>(wait_cs) * 10u : 1u;
    timer_id = os_set_timer(nullptr, 0, wait_ms, on_timer);
}

// The pending entry of (fn, handle): false when there is none.
bool find_pending(tk_handle_fn fn, void* handle, tk_handler_entry* out_entry)
{
    tk_scan scan;
    tk_handler_entry entry;
    while (scan.next(EV_CALLAFTER, 0, tk_word_of(handle), TK_ANY, &entry)) {
        if (entry.fn == tk_handler_of(fn)) {
            *out_entry = entry;
            return true;
        }
    }
    return false;
}

}  // namespace

int32_t tk_time_cs() { return static_cast<int32_t>(static_cast<uint32_t>(os_ticks_ms() / 10u)); }

tk_err tk_call_after(tk_handle_fn fn, void* handle, int32_t delay_cs)
{
    tk_handler_entry pending;
    if (find_pending(fn, handle, &pending))
        tk_deregister(pending.event, pending.key, pending.handle, pending.ref, pending.fn);
    int32_t deadline = static_cast<int32_t>(static_cast<uint32_t>(tk_time_cs()) + static_cast<uint32_t>(delay_cs));
    TK_TRY(tk_register(EV_CALLAFTER, 0, tk_word_of(handle), deadline, tk_handler_of(fn)));
    rearm(false);
    return nullptr;
}

tk_err tk_cancel_call_after(tk_handle_fn fn, void* handle)
{
    tk_handler_entry pending;
    if (!find_pending(fn, handle, &pending)) return nullptr;
    tk_deregister(pending.event, pending.key, pending.handle, pending.ref, pending.fn);
    rearm(false);
    return nullptr;
}
