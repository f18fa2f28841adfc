// Toolkit messages (EV_TKMSG) and user messages (EV_MESSAGE).
#include "toolkit/events/broadcast.h"

#include "toolkit/base/report.h"
#include "toolkit/events/handlers.h"

// Walks the EV_TKMSG handlers keyed on number, passing each entry's handle to its handler. The
// first error ends the walk and is returned.
tk_err tk_broadcast(int32_t number, void* argument, intptr_t extra)
{
    tk_scan scan;
    tk_handler_entry entry;
    while (scan.next(EV_TKMSG, number, TK_ANY, TK_ANY, &entry)) {
        auto fn = tk_handler_as<tk_tkmsg_fn>(entry.fn);
        TK_TRY(fn(number, reinterpret_cast<void*>(entry.handle), argument, extra));
    }
    return nullptr;
}

bool tk_raise_message(int32_t action)
{
    tk_user_message message{};
    // Size is the whole block's byte count; every other word stays zero.
    message.size = static_cast<int32_t>(sizeof message);
    message.action = action;
    return tk_raise_message_block(&message);
}

bool tk_raise_message_block(tk_user_message* message)
{
    bool claimed = false;
    tk_scan scan;
    tk_handler_entry entry;
    // Every handler runs, even after one has claimed the message. Errors are reported and do not
    // stop the walk.
    while (scan.next(EV_MESSAGE, message->action, TK_ANY, TK_ANY, &entry)) {
        auto fn = tk_handler_as<tk_message_fn>(entry.fn);
        tk_report_handler_error(fn(message, &claimed));
    }
    // claimed is shared by all handlers, so any one setting it makes the result false.
    return !claimed;
}

void tk_report_handler_error(tk_err err)
{
    if (err) tk_report_error(err);
}
