// The per-kind registration pairs: each fills in the entry's fields for its kind.
#include "toolkit/events/handlers.h"

namespace {

// Counts EV_NULL entries added by tk_register_null and not yet removed by tk_deregister_null. It
// moves only when the registry reports a real add or removal, so duplicate registrations and
// removals of absent entries leave it unchanged.
int null_count = 0;

// The entry of a kind registered by (window, ref).
tk_err add_window_entry(int32_t event, os_hwnd window, void* ref, tk_handler_fn fn, bool* out_changed)
{
    // Key is always zero for these kinds, so entries are told apart by window, ref and fn. The
    // window and ref pointers are stored as words and are turned back into pointers at dispatch.
    return tk_register(event, 0, tk_word_of(window), tk_word_of(ref), fn, out_changed);
}
tk_err remove_window_entry(int32_t event, os_hwnd window, void* ref, tk_handler_fn fn, bool* out_changed)
{
    // Must pass the same zero key and the same converted words as add_window_entry; otherwise the
    // registry's exact five-field match finds nothing and *OUT_CHANGED stays false.
    return tk_deregister(event, 0, tk_word_of(window), tk_word_of(ref), fn, out_changed);
}

}  // namespace

tk_err tk_register_null(tk_handle_fn fn, void* handle, bool* out_changed)
{
    // A local flag is used even when the caller gave none, because the count below depends on
    // whether an entry was really added.
    bool added = false;
    // Key and ref are zero and the handle word separates entries, so one fn may be registered for
    // many handles, once each.
    tk_err err = tk_register(EV_NULL, 0, tk_word_of(handle), 0, tk_handler_of(fn), &added);
    // tk_register clears the flag before any early return, so a missing table or failed growth
    // leaves the count alone while the error is still returned.
    if (added) ++null_count;
    if (out_changed) *out_changed = added;
    return err;
}

tk_err tk_deregister_null(tk_handle_fn fn, void* handle, bool* out_changed)
{
    // Mirrors tk_register_null: a local flag, because the count must follow only real removals.
    bool removed = false;
    tk_err err = tk_deregister(EV_NULL, 0, tk_word_of(handle), 0, tk_handler_of(fn), &removed);
    // Example: register (f, h) twice, then deregister it twice. The first register adds and the
    // count is 1, and the second finds a duplicate and leaves it at 1. The first deregister
    // removes the entry and the count is 0, and the second finds nothing and leaves it at 0.
    if (removed) --null_count;
    if (out_changed) *out_changed = removed;
    return err;
}

int tk_null_handler_count() { return null_count; }

// Same field layout as null entries, but under EV_PREPOLL and with no count kept.
tk_err tk_register_prepoll(tk_handle_fn fn, void* handle, bool* out_changed)
{
    return tk_register(EV_PREPOLL, 0, tk_word_of(handle), 0, tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_prepoll(tk_handle_fn fn, void* handle, bool* out_changed)
{
    return tk_deregister(EV_PREPOLL, 0, tk_word_of(handle), 0, tk_handler_of(fn), out_changed);
}

// tk_handler_of erases the kind's own function type. The dispatcher must restore it with
// tk_handler_as and the same type before calling, or the call goes through the wrong signature.
tk_err tk_register_redraw(os_hwnd window, void* ref, tk_window_fn fn, bool* out_changed)
{
    return add_window_entry(EV_REDRAW, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_redraw(os_hwnd window, void* ref, tk_window_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_REDRAW, window, ref, tk_handler_of(fn), out_changed);
}

// Open handlers take a request pointer as well, but are stored exactly like redraw handlers, with
// only the event kind telling them apart.
tk_err tk_register_open(os_hwnd window, void* ref, tk_open_fn fn, bool* out_changed)
{
    return add_window_entry(EV_OPEN, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_open(os_hwnd window, void* ref, tk_open_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_OPEN, window, ref, tk_handler_of(fn), out_changed);
}

tk_err tk_register_close(os_hwnd window, void* ref, tk_window_fn fn, bool* out_changed)
{
    return add_window_entry(EV_CLOSE, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_close(os_hwnd window, void* ref, tk_window_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_CLOSE, window, ref, tk_handler_of(fn), out_changed);
}

// Click entries use the window-and-ref layout, so one fn may be registered for many refs on the
// same window.
tk_err tk_register_click(os_hwnd window, void* ref, tk_click_fn fn, bool* out_changed)
{
    return add_window_entry(EV_CLICK, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_click(os_hwnd window, void* ref, tk_click_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_CLICK, window, ref, tk_handler_of(fn), out_changed);
}

// tk_raise_key walks these entries for the window with any ref, so every ref registered here is
// offered the key until one claims it.
tk_err tk_register_key(os_hwnd window, void* ref, tk_key_fn fn, bool* out_changed)
{
    return add_window_entry(EV_KEY, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_key(os_hwnd window, void* ref, tk_key_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_KEY, window, ref, tk_handler_of(fn), out_changed);
}

tk_err tk_register_owner_closed(os_hwnd window, void* ref, tk_window_fn fn, bool* out_changed)
{
    return add_window_entry(EV_OWNER_CLOSED, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_owner_closed(os_hwnd window, void* ref, tk_window_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_OWNER_CLOSED, window, ref, tk_handler_of(fn), out_changed);
}

tk_err tk_register_help(os_hwnd window, void* ref, tk_help_fn fn, bool* out_changed)
{
    return add_window_entry(EV_HELP, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_help(os_hwnd window, void* ref, tk_help_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_HELP, window, ref, tk_handler_of(fn), out_changed);
}

tk_err tk_register_activate(os_hwnd window, void* ref, tk_activate_fn fn, bool* out_changed)
{
    return add_window_entry(EV_ACTIVATE, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_activate(os_hwnd window, void* ref, tk_activate_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_ACTIVATE, window, ref, tk_handler_of(fn), out_changed);
}

tk_err tk_register_pointer(os_hwnd window, void* ref, tk_pointer_fn fn, bool* out_changed)
{
    return add_window_entry(EV_POINTER, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_pointer(os_hwnd window, void* ref, tk_pointer_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_POINTER, window, ref, tk_handler_of(fn), out_changed);
}

// The handler type puts the gadget before ref, but registration still stores ref in the ref field
// like every window kind.
tk_err tk_register_gadget_changed(os_hwnd window, void* ref, tk_gadget_changed_fn fn, bool* out_changed)
{
    return add_window_entry(EV_GADGET_CHANGED, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_gadget_changed(os_hwnd window, void* ref, tk_gadget_changed_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_GADGET_CHANGED, window, ref, tk_handler_of(fn), out_changed);
}

tk_err tk_register_gadget_focus(os_hwnd window, void* ref, tk_gadget_focus_fn fn, bool* out_changed)
{
    return add_window_entry(EV_GADGET_FOCUS, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_gadget_focus(os_hwnd window, void* ref, tk_gadget_focus_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_GADGET_FOCUS, window, ref, tk_handler_of(fn), out_changed);
}

// Drop queries share the window-and-ref layout with the other window kinds; the path and pointer
// arrive only at call time.
tk_err tk_register_drop_query(os_hwnd window, void* ref, tk_drop_query_fn fn, bool* out_changed)
{
    return add_window_entry(EV_DROP_QUERY, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_drop_query(os_hwnd window, void* ref, tk_drop_query_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_DROP_QUERY, window, ref, tk_handler_of(fn), out_changed);
}

tk_err tk_register_drop_load(os_hwnd window, void* ref, tk_drop_load_fn fn, bool* out_changed)
{
    return add_window_entry(EV_DROP_LOAD, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_drop_load(os_hwnd window, void* ref, tk_drop_load_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_DROP_LOAD, window, ref, tk_handler_of(fn), out_changed);
}

tk_err tk_register_drop_done(os_hwnd window, void* ref, tk_drop_done_fn fn, bool* out_changed)
{
    return add_window_entry(EV_DROP_DONE, window, ref, tk_handler_of(fn), out_changed);
}
tk_err tk_deregister_drop_done(os_hwnd window, void* ref, tk_drop_done_fn fn, bool* out_changed)
{
    return remove_window_entry(EV_DROP_DONE, window, ref, tk_handler_of(fn), out_changed);
}

// The action is widened into the key field, with handle and ref zero, so one fn is held once per
// action. An action of -1 equals TK_ANY's value, so a scan for it matches every message entry.
tk_err tk_register_message(int32_t action, tk_message_fn fn, bool* out_changed)
{
    return tk_register(EV_MESSAGE, action, 0, 0, tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_message(int32_t action, tk_message_fn fn, bool* out_changed)
{
    return tk_deregister(EV_MESSAGE, action, 0, 0, tk_handler_of(fn), out_changed);
}

// The number goes in the key field and the handle in the handle field, so the same fn may be held
// for many (number, handle) pairs.
tk_err tk_register_tkmsg(int32_t number, void* handle, tk_tkmsg_fn fn, bool* out_changed)
{
    return tk_register(EV_TKMSG, number, tk_word_of(handle), 0, tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_tkmsg(int32_t number, void* handle, tk_tkmsg_fn fn, bool* out_changed)
{
    return tk_deregister(EV_TKMSG, number, tk_word_of(handle), 0, tk_handler_of(fn), out_changed);
}

// The file type goes in the handle field, not the key; key and ref are zero. Scans for one file
// type must therefore pass it as the handle.
tk_err tk_register_loadfile(int32_t file_type, tk_loadfile_fn fn, bool* out_changed)
{
    return tk_register(EV_LOADFILE, 0, file_type, 0, tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_loadfile(int32_t file_type, tk_loadfile_fn fn, bool* out_changed)
{
    return tk_deregister(EV_LOADFILE, 0, file_type, 0, tk_handler_of(fn), out_changed);
}

// Same layout as tk_register_loadfile under its own kind, so a done handler never matches a load
// scan.
tk_err tk_register_loadfile_done(int32_t file_type, tk_loadfile_done_fn fn, bool* out_changed)
{
    return tk_register(EV_LOADFILE_DONE, 0, file_type, 0, tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_loadfile_done(int32_t file_type, tk_loadfile_done_fn fn, bool* out_changed)
{
    return tk_deregister(EV_LOADFILE_DONE, 0, file_type, 0, tk_handler_of(fn), out_changed);
}

// The message number is the key, the window the handle and ref the ref; removal must give all
// three and fn again.
tk_err tk_register_filter_msg(uint32_t message, os_hwnd window, void* ref, tk_filter_fn fn, bool* out_changed)
{
    return tk_register(EV_FILTER_MSG, message, tk_word_of(window), tk_word_of(ref), tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_filter_msg(uint32_t message, os_hwnd window, void* ref, tk_filter_fn fn, bool* out_changed)
{
    return tk_deregister(EV_FILTER_MSG, message, tk_word_of(window), tk_word_of(ref), tk_handler_of(fn),
                         out_changed);
}

// Key and handle are stored as TK_ANY, so only a scan that passes TK_ANY in both fields finds
// these entries; a scan for one message number or window does not.
tk_err tk_register_filter_all(void* ref, tk_filter_fn fn, bool* out_changed)
{
    return tk_register(EV_FILTER_ALL, TK_ANY, TK_ANY, tk_word_of(ref), tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_filter_all(void* ref, tk_filter_fn fn, bool* out_changed)
{
    return tk_deregister(EV_FILTER_ALL, TK_ANY, TK_ANY, tk_word_of(ref), tk_handler_of(fn), out_changed);
}

// Same three-field layout as tk_register_filter_msg, under the window-procedure filter kind.
tk_err tk_register_wpfilter_msg(uint32_t message, os_hwnd window, void* ref, tk_wpfilter_fn fn, bool* out_changed)
{
    return tk_register(EV_WPFILTER_MSG, message, tk_word_of(window), tk_word_of(ref), tk_handler_of(fn),
                       out_changed);
}

tk_err tk_deregister_wpfilter_msg(uint32_t message, os_hwnd window, void* ref, tk_wpfilter_fn fn, bool* out_changed)
{
    return tk_deregister(EV_WPFILTER_MSG, message, tk_word_of(window), tk_word_of(ref), tk_handler_of(fn),
                         out_changed);
}

// Like tk_register_filter_all, key and handle hold TK_ANY, and only wildcard scans reach these
// entries.
tk_err tk_register_wpfilter_all(void* ref, tk_wpfilter_fn fn, bool* out_changed)
{
    return tk_register(EV_WPFILTER_ALL, TK_ANY, TK_ANY, tk_word_of(ref), tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_wpfilter_all(void* ref, tk_wpfilter_fn fn, bool* out_changed)
{
    return tk_deregister(EV_WPFILTER_ALL, TK_ANY, TK_ANY, tk_word_of(ref), tk_handler_of(fn), out_changed);
}

// The key holds TK_ANY and the window is the handle, so scans for this kind must pass TK_ANY as
// the key and may name the window.
tk_err tk_register_wpfilter_window(os_hwnd window, void* ref, tk_wpfilter_fn fn, bool* out_changed)
{
    return tk_register(EV_WPFILTER_WINDOW, TK_ANY, tk_word_of(window), tk_word_of(ref), tk_handler_of(fn),
                       out_changed);
}

tk_err tk_deregister_wpfilter_window(os_hwnd window, void* ref, tk_wpfilter_fn fn, bool* out_changed)
{
    return tk_deregister(EV_WPFILTER_WINDOW, TK_ANY, tk_word_of(window), tk_word_of(ref), tk_handler_of(fn),
                         out_changed);
}
