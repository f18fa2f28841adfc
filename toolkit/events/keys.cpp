// Key codes and the EV_KEY dispatch.
#include "toolkit/events/keys.h"

#include "platform/os_window.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/handlers.h"

namespace {
bool keys_offered = false;
}

bool tk_key_code_of_message(uint32_t message, os_wparam wparam, int32_t* out_code)
{
    switch (message) {
    case WM_UNICHAR:
        // UNICODE_NOCHAR carries no character, so no code is produced.
        if (wparam == UNICODE_NOCHAR) return false;
        [[fallthrough]];
    case WM_CHAR:
    case WM_IME_CHAR: *out_code = static_cast<int32_t>(wparam); return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // Virtual keys are offset by TK_KEY_VIRTUAL, then each held modifier adds its own offset.
        // Example: a virtual key with Shift and Ctrl held gives its low 16 bits + TK_KEY_VIRTUAL +
        // TK_KEY_SHIFT + TK_KEY_CTRL.
        int32_t code = static_cast<int32_t>(wparam & 0xFFFF) + TK_KEY_VIRTUAL;
        if (os_get_key_state(VK_SHIFT)) code += TK_KEY_SHIFT;
        if (os_get_key_state(VK_CONTROL)) code += TK_KEY_CTRL;
        if (os_get_key_state(VK_MENU)) code += TK_KEY_ALT;
        if (os_get_key_state(VK_LWIN) || os_get_key_state(VK_RWIN)) code += TK_KEY_WIN;
        *out_code = code;
        return true;
    }
    default: return false;
    }
}

int32_t tk_focused_gadget(os_hwnd window)
{
    os_hwnd focus = os_get_focus();
    // Only a focused direct child of WINDOW yields a gadget id; focus elsewhere, or no focus,
    // yields -1.
    if (focus && os_get_parent(focus) == window) return static_cast<int32_t>(os_get_window_id(focus));
    return -1;
}

bool tk_raise_key(os_hwnd window, int32_t* key_code)
{
    int32_t gadget = tk_focused_gadget(window);
    tk_scan scan;
    tk_handler_entry entry;
    // Stops as soon as a handler sets the code to TK_KEY_CLAIMED, so later handlers for the window
    // are not called.
    while (*key_code != TK_KEY_CLAIMED && scan.next(EV_KEY, 0, tk_word_of(window), TK_ANY, &entry)) {
        auto fn = tk_handler_as<tk_key_fn>(entry.fn);
        // The ref word goes back to the pointer it was registered with. An error is reported, and
        // the walk goes on.
        tk_report_handler_error(fn(window, reinterpret_cast<void*>(entry.ref), gadget, key_code));
    }
    return *key_code == TK_KEY_CLAIMED;
}

bool tk_keys_offered() { return keys_offered; }

void tk_set_keys_offered(bool offered) { keys_offered = offered; }
