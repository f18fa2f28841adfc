// The per-kind registration pairs: each fills in the entry's fields for its kind.
#include "toolkit/events/handlers.h"

namespace {
int null_count = 0;
}  // namespace

// One pair for a kind registered by (window, ref).
#define TK_WINDOW_PAIR(name, event, fn_type)                                                         \
    tk_err tk_register_##name(os_hwnd window, void* ref, fn_type fn, bool* out_changed)              \
    {                                                                                                \
        return tk_register(event, 0, tk_word_of(window), tk_word_of(ref), tk_handler_of(fn), out_changed);   \
    }                                                                                                \
    tk_err tk_deregister_##name(os_hwnd window, void* ref, fn_type fn, bool* out_changed)            \
    {                                                                                                \
        return tk_deregister(event, 0, tk_word_of(window), tk_word_of(ref), tk_handler_of(fn), out_changed); \
    }

tk_err tk_register_null(tk_handle_fn fn, void* handle, bool* out_changed)
{
    bool added = false;
    tk_err err = tk_register(EV_NULL, 0, tk_word_of(handle), 0, tk_handler_of(fn), &added);
    if (added) ++null_count;
    if (out_changed) *out_changed = added;
    return err;
}

tk_err tk_deregister_null(tk_handle_fn fn, void* handle, bool* out_changed)
{
    bool removed = false;
    tk_err err = tk_deregister(EV_NULL, 0, tk_word_of(handle), 0, tk_handler_of(fn), &removed);
    if (removed) --null_count;
    if (out_changed) *out_changed = removed;
    return err;
}

int tk_null_handler_count() { return null_count; }

tk_err tk_register_prepoll(tk_handle_fn fn, void* handle, bool* out_changed)
{
    return tk_register(EV_PREPOLL, 0, tk_word_of(handle), 0, tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_prepoll(tk_handle_fn fn, void* handle, bool* out_changed)
{
    return tk_deregister(EV_PREPOLL, 0, tk_word_of(handle), 0, tk_handler_of(fn), out_changed);
}

TK_WINDOW_PAIR(redraw, EV_REDRAW, tk_window_fn)
TK_WINDOW_PAIR(open, EV_OPEN, tk_open_fn)
TK_WINDOW_PAIR(close, EV_CLOSE, tk_window_fn)
TK_WINDOW_PAIR(click, EV_CLICK, tk_click_fn)
TK_WINDOW_PAIR(key, EV_KEY, tk_key_fn)
TK_WINDOW_PAIR(owner_closed, EV_OWNER_CLOSED, tk_window_fn)
TK_WINDOW_PAIR(help, EV_HELP, tk_help_fn)
TK_WINDOW_PAIR(activate, EV_ACTIVATE, tk_activate_fn)
TK_WINDOW_PAIR(pointer, EV_POINTER, tk_pointer_fn)
TK_WINDOW_PAIR(gadget_changed, EV_GADGET_CHANGED, tk_gadget_changed_fn)
TK_WINDOW_PAIR(gadget_focus, EV_GADGET_FOCUS, tk_gadget_focus_fn)
TK_WINDOW_PAIR(drop_query, EV_DROP_QUERY, tk_drop_query_fn)
TK_WINDOW_PAIR(drop_load, EV_DROP_LOAD, tk_drop_load_fn)
TK_WINDOW_PAIR(drop_done, EV_DROP_DONE, tk_drop_done_fn)

tk_err tk_register_message(int32_t action, tk_message_fn fn, bool* out_changed)
{
    return tk_register(EV_MESSAGE, action, 0, 0, tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_message(int32_t action, tk_message_fn fn, bool* out_changed)
{
    return tk_deregister(EV_MESSAGE, action, 0, 0, tk_handler_of(fn), out_changed);
}

tk_err tk_register_tkmsg(int32_t number, void* handle, tk_tkmsg_fn fn, bool* out_changed)
{
    return tk_register(EV_TKMSG, number, tk_word_of(handle), 0, tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_tkmsg(int32_t number, void* handle, tk_tkmsg_fn fn, bool* out_changed)
{
    return tk_deregister(EV_TKMSG, number, tk_word_of(handle), 0, tk_handler_of(fn), out_changed);
}

tk_err tk_register_loadfile(int32_t file_type, tk_loadfile_fn fn, bool* out_changed)
{
    return tk_register(EV_LOADFILE, 0, file_type, 0, tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_loadfile(int32_t file_type, tk_loadfile_fn fn, bool* out_changed)
{
    return tk_deregister(EV_LOADFILE, 0, file_type, 0, tk_handler_of(fn), out_changed);
}

tk_err tk_register_loadfile_done(int32_t file_type, tk_loadfile_done_fn fn, bool* out_changed)
{
    return tk_register(EV_LOADFILE_DONE, 0, file_type, 0, tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_loadfile_done(int32_t file_type, tk_loadfile_done_fn fn, bool* out_changed)
{
    return tk_deregister(EV_LOADFILE_DONE, 0, file_type, 0, tk_handler_of(fn), out_changed);
}

tk_err tk_register_filter_msg(uint32_t message, os_hwnd window, void* ref, tk_filter_fn fn, bool* out_changed)
{
    return tk_register(EV_FILTER_MSG, message, tk_word_of(window), tk_word_of(ref), tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_filter_msg(uint32_t message, os_hwnd window, void* ref, tk_filter_fn fn, bool* out_changed)
{
    return tk_deregister(EV_FILTER_MSG, message, tk_word_of(window), tk_word_of(ref), tk_handler_of(fn),
                         out_changed);
}

tk_err tk_register_filter_all(void* ref, tk_filter_fn fn, bool* out_changed)
{
    return tk_register(EV_FILTER_ALL, TK_ANY, TK_ANY, tk_word_of(ref), tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_filter_all(void* ref, tk_filter_fn fn, bool* out_changed)
{
    return tk_deregister(EV_FILTER_ALL, TK_ANY, TK_ANY, tk_word_of(ref), tk_handler_of(fn), out_changed);
}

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

tk_err tk_register_wpfilter_all(void* ref, tk_wpfilter_fn fn, bool* out_changed)
{
    return tk_register(EV_WPFILTER_ALL, TK_ANY, TK_ANY, tk_word_of(ref), tk_handler_of(fn), out_changed);
}

tk_err tk_deregister_wpfilter_all(void* ref, tk_wpfilter_fn fn, bool* out_changed)
{
    return tk_deregister(EV_WPFILTER_ALL, TK_ANY, TK_ANY, tk_word_of(ref), tk_handler_of(fn), out_changed);
}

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
