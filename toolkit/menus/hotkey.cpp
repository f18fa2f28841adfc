// Hotkey registration through the platform's global key grabs.
#include "toolkit/menus/hotkey.h"

#include "platform/os_hotkey.h"
#include "toolkit/events/keys.h"
#include "toolkit/menus/keyindex.h"

tk_err tk_register_hotkey(tk_hotkey_fn fn, os_hwnd window, int32_t id, int32_t key_index)
{
    bool added = false;
    // The registry reports through ADDED whether the entry is new; registering the same entry
    // again returns here without asking the system a second time.
    TK_TRY(tk_register(EV_HOTKEY, key_index, tk_word_of(window), id, tk_handler_of(fn), &added));
    if (!added) return nullptr;
    // The key code's modifier bits become the platform's hotkey modifiers, and its low byte is the
    // virtual key.
    int32_t code = tk_key_code(key_index);
    uint32_t modifiers = 0;
    if (code & TK_KEY_SHIFT) modifiers |= MOD_SHIFT;
    if (code & TK_KEY_CTRL) modifiers |= MOD_CONTROL;
    if (code & TK_KEY_ALT) modifiers |= MOD_ALT;
    if (code & TK_KEY_WIN) modifiers |= MOD_WIN;
    if (!os_register_hotkey(window, id, modifiers, code & 0xFF)) {
        // The system's error is read before the entry is removed below.
        tk_err err = tk_os_last_error_always("RegisterHotKey", nullptr);
        // An entry without its hotkey would never fire, and would stop a later attempt.
        tk_deregister(EV_HOTKEY, key_index, tk_word_of(window), id, tk_handler_of(fn));
        return err;
    }
    return nullptr;
}

tk_err tk_deregister_hotkey(tk_hotkey_fn fn, os_hwnd window, int32_t id, int32_t key_index)
{
    bool removed = false;
    TK_TRY(tk_deregister(EV_HOTKEY, key_index, tk_word_of(window), id, tk_handler_of(fn), &removed));
    // The system hotkey is released only when an entry was really removed, so removing an unknown
    // handler leaves any hotkey alone.
    if (removed) os_unregister_hotkey(window, id);
    return nullptr;
}
