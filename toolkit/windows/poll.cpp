// One poll, the dispatch of one message, and the loop.
#include "toolkit/windows/poll.h"

#include "platform/os_dialog_keys.h"
#include "platform/os_window.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/handlers.h"
#include "toolkit/events/keys.h"
#include "toolkit/events/parts.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/wndproc.h"

namespace {

// Set by tk_poll_loop and cleared only by tk_poll_reset; tk_poll_started reads it.
bool loop_entered = false;

// Calls every handler of EVENT with its handle; a handler's error is reported and the rest are
// still called.
void call_handle_handlers(int32_t event)
{
    tk_scan scan;
    tk_handler_entry entry;
    while (scan.next(event, 0, TK_ANY, TK_ANY, &entry)) {
        auto fn = tk_handler_as<tk_handle_fn>(entry.fn);
        tk_report_handler_error(fn(reinterpret_cast<void*>(entry.handle)));
    }
}

void quit()
{
    // Exits with status 0 only when raising the quit user message returns true; otherwise the poll
    // just returns and the loop goes on.
    if (tk_raise_message(TK_MESSAGE_QUIT)) os_exit_process(0);
}

// Pre-dispatch filters; true when one of them claimed the message.
bool filtered(os_msg* message)
{
    // Claimed, result and spare are shared by every filter of both scans, so a later filter sees
    // what an earlier one left there; only claimed decides the outcome.
    bool claimed = false;
    os_lresult result = 0;
    intptr_t spare = 0;
    tk_handler_entry entry;
    {
        tk_scan scan;
        // First the filters registered for this message number and window, then every
        // EV_FILTER_ALL filter; both scans run in full even after a claim.
        while (scan.next(EV_FILTER_MSG, message->message, tk_word_of(message->hwnd), TK_ANY, &entry)) {
            auto fn = tk_handler_as<tk_filter_fn>(entry.fn);
            tk_report_handler_error(fn(message, reinterpret_cast<void*>(entry.ref), &claimed, &result, &spare));
        }
    }
    {
        tk_scan scan;
        while (scan.next(EV_FILTER_ALL, TK_ANY, TK_ANY, TK_ANY, &entry)) {
            auto fn = tk_handler_as<tk_filter_fn>(entry.fn);
            tk_report_handler_error(fn(message, reinterpret_cast<void*>(entry.ref), &claimed, &result, &spare));
        }
    }
    return claimed;
}

// Dialog navigation for the owning toolkit window, unless it does without or has a menu bar.
bool taken_by_dialog(os_hwnd owner, const os_msg* message)
{
    if (!owner) return false;
    if (tk_get_window_flags(owner) & TK_WF_NO_DIALOG_KEYS) return false;
    if (tk_part_window_has_menu_bar(owner)) return false;
    return os_is_dialog_message(owner, message);
}

}  // namespace

os_hwnd tk_owning_window(os_hwnd window)
{
    for (os_hwnd each = window; each; each = os_get_parent(each))
        if (os_get_window_proc(each) == tk_window_proc) return each;
    return nullptr;
}

void tk_dispatch_message(os_msg* message)
{
    if (filtered(message)) return;
    os_hwnd owner = tk_owning_window(message->hwnd);
    if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN) {
        // Keys go to the toolkit key handlers only when the message's window is the owning toolkit
        // window itself, not one of its child controls; a handler that takes the key ends the
        // dispatch.
        if (message->hwnd && owner == message->hwnd) {
            int32_t code = 0;
            if (tk_key_code_of_message(message->message, message->wparam, &code) && tk_raise_key(owner, &code))
                return;
        }
        if (taken_by_dialog(owner, message)) return;
        os_translate_message(message);
        // The keys-offered flag is set only for this dispatch and put back afterwards, so a
        // dispatch nested inside it leaves the outer value as it was.
        bool was_offered = tk_keys_offered();
        tk_set_keys_offered(true);
        os_dispatch_message(message);
        tk_set_keys_offered(was_offered);
        return;
    }
    if (taken_by_dialog(owner, message)) return;
    os_translate_message(message);
    os_dispatch_message(message);
}

void tk_poll()
{
    call_handle_handlers(EV_PREPOLL);
    os_msg message{};
    if (tk_null_handler_count() > 0) {
        // With null handlers registered the queue is peeked instead of waited on, so an empty
        // queue runs the EV_NULL handlers rather than blocking.
        if (!os_peek_message(&message, true)) {
            call_handle_handlers(EV_NULL);
            return;
        }
        if (message.message == WM_QUIT) {
            quit();
            return;
        }
    } else {
        int got = os_get_message(&message);
        // A negative result is a failure and the poll returns without dispatching; zero is the
        // quit message.
        if (got < 0) return;
        if (got == 0) {
            quit();
            return;
        }
    }
    tk_dispatch_message(&message);
}

void tk_poll_loop()
{
    // The flag is set before the broadcast, so its handlers already see tk_poll_started as true.
    loop_entered = true;
    tk_report_handler_error(tk_broadcast(TK_TKMSG_POLL_STARTED, nullptr, 0));
    while (!os_exit_requested()) tk_poll();
}

bool tk_poll_started() { return loop_entered; }

void tk_poll_reset() { loop_entered = false; }
