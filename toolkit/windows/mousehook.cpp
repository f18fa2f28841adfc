// The thread mouse hook, present while any EV_MOUSEHOOK handler is registered.
#include "platform/os_hook.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/handlers.h"

namespace {

// Offers the hooked mouse message to every EV_MOUSEHOOK handler in turn, all sharing one result;
// the hook reports the message as taken when any handler has left that result non-zero. A
// handler's error is reported and the scan goes on to the next one.
bool hook_proc(uint32_t message, const os_mouse_hook_info* info)
{
    os_lresult result = 0;
    tk_scan scan;
    tk_handler_entry entry;
    while (scan.next(EV_MOUSEHOOK, 0, TK_ANY, TK_ANY, &entry)) {
        auto fn = tk_handler_as<tk_mousehook_fn>(entry.fn);
        tk_report_handler_error(fn(reinterpret_cast<void*>(entry.handle), reinterpret_cast<void*>(entry.ref),
                                   info->window, info, message, &result));
    }
    return result != 0;
}

// Keeps the hook's presence in step with the handler list: installed while at least one
// EV_MOUSEHOOK handler exists, removed with null otherwise.
void update_hook()
{
    bool wanted = tk_handler_exists(EV_MOUSEHOOK, 0, TK_ANY, TK_ANY);
    os_set_mouse_hook(wanted ? hook_proc : nullptr);
}

}  // namespace

tk_err tk_register_mousehook(void* handle, void* ref, tk_mousehook_fn fn, bool* out_changed)
{
    // TK_TRY returns on failure, so the hook is only re-checked after the list really changed or
    // was left as it was.
    TK_TRY(tk_register(EV_MOUSEHOOK, 0, tk_word_of(handle), tk_word_of(ref), tk_handler_of(fn), out_changed));
    update_hook();
    return nullptr;
}

tk_err tk_deregister_mousehook(void* handle, void* ref, tk_mousehook_fn fn, bool* out_changed)
{
    TK_TRY(tk_deregister(EV_MOUSEHOOK, 0, tk_word_of(handle), tk_word_of(ref), tk_handler_of(fn), out_changed));
    update_hook();
    return nullptr;
}
