// The subclass relay: EV_SUBCLASS entries keyed by the gadget's original procedure.
#include "toolkit/windows/subclass.h"

#include "platform/os_window.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/keys.h"
#include "toolkit/windows/poll.h"

namespace {

// The original procedure of a subclassed gadget, from any of its entries; null when none.
os_wndproc original_of(os_hwnd gadget)
{
    tk_scan scan;
    tk_handler_entry entry;
    // Every entry of a gadget carries the same key, the procedure it had before the relay was
    // installed, so the first match is enough.
    if (scan.next(EV_SUBCLASS, TK_ANY, tk_word_of(gadget), TK_ANY, &entry))
        return reinterpret_cast<os_wndproc>(entry.key);
    return nullptr;
}

os_lresult relay(os_hwnd gadget, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    // The original is read before the handlers run because a handler may remove the last entry,
    // after which nothing is left to read it from.
    os_wndproc original = original_of(gadget);
    bool claimed = false;
    os_lresult result = 0;
    {
        tk_scan scan;
        tk_handler_entry entry;
        // Stops at the first handler that sets claimed, so later handlers never see a claimed
        // message.
        while (!claimed && scan.next(EV_SUBCLASS, TK_ANY, tk_word_of(gadget), TK_ANY, &entry)) {
            auto fn = tk_handler_as<tk_subclass_fn>(entry.fn);
            // A handler's error is reported, not returned, and does not stop the loop.
            tk_report_handler_error(
                fn(reinterpret_cast<void*>(entry.ref), gadget, message, wparam, lparam, &claimed, &result));
        }
    }
    if (claimed) return result;
    // With no entries left while the relay is still installed, the default procedure gets the
    // message.
    if (!original) original = os_def_window_proc;
    return os_call_window_proc(original, gadget, message, wparam, lparam);
}

tk_err key_relay(void* ref, os_hwnd, uint32_t message, os_wparam wparam, os_lparam, bool* claimed,
                 os_lresult* result)
{
    // Only key-down and character messages are translated; anything else stays unclaimed and
    // reaches the gadget.
    if (message != WM_KEYDOWN && message != WM_CHAR) return nullptr;
    int32_t code = 0;
    if (!tk_key_code_of_message(message, wparam, &code)) return nullptr;
    // REF is the window given to tk_subclass_gadget_keys, and its owning toolkit window gets the
    // key.
    os_hwnd window = tk_owning_window(static_cast<os_hwnd>(ref));
    // The message is claimed only when tk_raise_key takes the key, and then the relay returns 0 to
    // the system.
    if (window && tk_raise_key(window, &code)) {
        *claimed = true;
        *result = 0;
    }
    return nullptr;
}

}  // namespace

tk_err tk_subclass_gadget(os_hwnd window, int32_t gadget, void* ref, tk_subclass_fn fn)
{
    os_hwnd control = os_get_dlg_item(window, gadget);
    if (!control) return tk_os_last_error_always("GetDlgItem", nullptr);
    // An existing entry means the relay is already in place; installing it again would make the
    // relay its own original.
    os_wndproc original = original_of(control);
    bool installed_here = false;
    if (!original) {
        // The procedure this call replaces becomes the key of the new entry.
        original = os_set_window_proc(control, relay);
        installed_here = true;
    }
    tk_err err = tk_register(EV_SUBCLASS, reinterpret_cast<tk_word>(original), tk_word_of(control), tk_word_of(ref),
                             tk_handler_of(fn));
    // Without this the gadget would keep a relay that finds no entries and sends everything to the
    // default procedure.
    if (err && installed_here) os_set_window_proc(control, original);
    return err;
}

tk_err tk_unsubclass_gadget(os_hwnd window, int32_t gadget, void* ref, tk_subclass_fn fn)
{
    os_hwnd control = os_get_dlg_item(window, gadget);
    if (!control) return tk_os_last_error_always("GetDlgItem", nullptr);
    os_wndproc original = original_of(control);
    // No entry means nothing was subclassed, which counts as success.
    if (!original) return nullptr;
    TK_TRY(tk_deregister(EV_SUBCLASS, reinterpret_cast<tk_word>(original), tk_word_of(control), tk_word_of(ref),
                         tk_handler_of(fn)));
    // Other handlers still need the relay, so the original goes back only after the last entry is
    // removed.
    if (!original_of(control)) os_set_window_proc(control, original);
    return nullptr;
}

tk_err tk_subclass_gadget_keys(os_hwnd window, int32_t gadget)
{
    // The window is also the ref, so key_relay can find the owning window and the same pair
    // identifies the entry to remove.
    return tk_subclass_gadget(window, gadget, window, key_relay);
}

tk_err tk_unsubclass_gadget_keys(os_hwnd window, int32_t gadget)
{
    return tk_unsubclass_gadget(window, gadget, window, key_relay);
}
