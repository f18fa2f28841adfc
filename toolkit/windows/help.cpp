// Help texts as pop-ups, and interactive help mode through the mouse hook.
#include "toolkit/windows/help.h"

#include <cstring>
#include <string>

#include "platform/os_font.h"
#include "platform/os_popup.h"
#include "platform/os_window.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/busy.h"
#include "toolkit/events/handlers.h"
#include "toolkit/windows/pointer.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/wndproc.h"

namespace {

// True while help_click is registered as a mouse hook. It lets tk_help_mode_arm register the hook
// only once.
bool armed = false;
tk_help_table_fn help_table = nullptr;

// Only the button presses below end help mode; every other mouse message passes through untouched.
tk_err help_click(void*, void*, os_hwnd, const os_mouse_hook_info*, uint32_t message, os_lresult* result)
{
    switch (message) {
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: break;
    default: return nullptr;
    }
    // The hook is removed and the flag cleared first, so help mode ends even when the steps below
    // fail.
    tk_deregister_mousehook(nullptr, nullptr, help_click);
    armed = false;
    // The click itself is swallowed: it neither presses nor focuses what it lands on.
    *result = 1;
    tk_pointer pointer;
    tk_err err = tk_get_pointer_info(&pointer);
    tk_pointer_busy_off();
    tk_pointer_busy_set_help(false);
    // The pointer-info error is returned only after the busy and help pointers are switched off,
    // so a failure still restores the pointer.
    TK_TRY(err);
    auto window = reinterpret_cast<os_hwnd>(pointer.window);
    // A window of -1 means nothing is under the pointer. Help is raised only for windows that have
    // a toolkit record.
    if (pointer.window != -1 && tk_window_record(window)) tk_help_raise(window, pointer.gadget);
    return nullptr;
}

}  // namespace

void tk_help_raise(os_hwnd window, int32_t gadget)
{
    tk_scan scan;
    tk_handler_entry entry;
    // Only the window's first EV_HELP handler is used; with none, nothing shows.
    if (!scan.next(EV_HELP, 0, tk_word_of(window), TK_ANY, &entry)) return;
    const char* text = nullptr;
    if (entry.fn) {
        auto fn = tk_handler_as<tk_help_fn>(entry.fn);
        tk_report_handler_error(fn(window, reinterpret_cast<void*>(entry.ref), gadget, &text));
    }
    // An entry without a function sends the lookup to the help table by its ref.
    tk_help_show(window, entry.ref, gadget, text, entry.fn == nullptr);
}

void tk_help_set_table(tk_help_table_fn table) { help_table = table; }

void tk_help_show(os_hwnd window, intptr_t ref, int32_t gadget, const char* text, bool fn_missing)
{
    if (fn_missing) text = help_table ? help_table(ref, gadget) : nullptr;
    if (!text || !*text) return;
    // A copy, so that a long text outlives whatever buffer the handler gave it in.
    const std::string shown(text);
    // When the gadget id has no child window, the pop-up anchors at the window's own client
    // origin.
    os_hwnd anchor = gadget == -1 ? window : os_get_dlg_item(window, gadget);
    if (!anchor) anchor = window;
    os_point origin{0, 0};
    os_client_to_screen(anchor, &origin);
    os_font font = nullptr;
    size_t size = 0;
    const uint8_t* extra = os_window_extra(window, &size);
    // The font is read only when the window's extra bytes reach past the font slot; otherwise the
    // font stays null.
    if (extra && size >= TK_EXTRA_FONT + sizeof(os_wparam)) {
        os_wparam word = 0;
        std::memcpy(&word, extra + TK_EXTRA_FONT, sizeof word);
        font = reinterpret_cast<os_font>(word);
    }
    char face[64];
    int32_t points = 0;
    os_font_describe(font, face, sizeof face, &points);
    os_show_text_popup(origin.x, origin.y, shown.c_str(), face, points);
}

void tk_help_mode_arm()
{
    if (armed) return;
    // If registration fails, the error is reported, help mode stays unarmed and the pointer is
    // left as it was.
    if (tk_err err = tk_register_mousehook(nullptr, nullptr, help_click)) {
        tk_report_handler_error(err);
        return;
    }
    armed = true;
    tk_pointer_busy_set_help(true);
    tk_pointer_busy_on();
}

bool tk_help_mode_armed() { return armed; }
