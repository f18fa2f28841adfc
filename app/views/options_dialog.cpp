// The frame every options dialog shares: one open at a time, made from its template, filled from
// the format's settings, OK writing them back (with the association mask), Cancel dropping them.
#include "app/views/options_dialog.h"

#include "toolkit/dialogs/dialog.h"
#include "toolkit/events/handlers.h"
#include "toolkit/events/keys.h"
#include "toolkit/windows/winops.h"

namespace {

struct OpenOptions {
    os_hwnd window;
    const OptionsKind* kind;
    const FileFormat* format;
    int32_t mask;          // the working copy of the association mask
    int32_t* mask_target;  // the format's own, written on OK
} open;

tk_err close_handler(os_hwnd, void*);
tk_err click_handler(os_hwnd, void*, const tk_mouse*);
tk_err key_handler(os_hwnd, void*, int32_t, int32_t*);

void forget()
{
    os_hwnd window = open.window;
    if (!window) return;
    tk_deregister_close(window, nullptr, close_handler);
    tk_deregister_click(window, nullptr, click_handler);
    tk_deregister_key(window, nullptr, key_handler);
    options_assoc_forget(&open.mask);
    open = {};
    tk_delete_window(window);
}

tk_err confirm()
{
    TK_TRY(open.kind->apply(open.window));
    *open.mask_target = open.mask;
    tk_err err = options_save_choices(open.format, open.mask);
    forget();
    return err;
}

tk_err close_handler(os_hwnd, void*)
{
    forget();
    return nullptr;
}

tk_err click_handler(os_hwnd window, void*, const tk_mouse* mouse)
{
    switch (mouse->gadget) {
    case 1: return confirm();
    case 2: forget(); return nullptr;
    case OPTIONS_ASSOC_MENU: return options_assoc_popup(window, open.format, &open.mask);
    default: return nullptr;
    }
}

// Return and Escape without a button to press.
tk_err key_handler(os_hwnd, void*, int32_t, int32_t* key_code)
{
    if (*key_code == 13) {
        *key_code = TK_KEY_CLAIMED;
        return confirm();
    }
    if (*key_code == 27) {
        *key_code = TK_KEY_CLAIMED;
        forget();
    }
    return nullptr;
}

}  // namespace

tk_err options_dialog_open(const OptionsKind* kind, os_hwnd parent, int32_t* associations)
{
    forget();
    const FileFormat* format = find_format(kind->file_type);
    if (!format) return nullptr;
    os_hwnd window = nullptr;
    TK_TRY(tk_create_window(kind->template_key, nullptr, &window, parent));
    open = {window, kind, format, *associations, associations};
    tk_err err = kind->fill(window);
    if (!err) err = options_assoc_show(window, format, open.mask);
    if (!err) err = tk_register_close(window, nullptr, close_handler);
    if (!err) err = tk_register_click(window, nullptr, click_handler);
    if (!err) err = tk_register_key(window, nullptr, key_handler);
    if (!err) err = tk_open_centred(window, 0);
    if (err) forget();
    return err;
}

os_hwnd options_window() { return open.window; }
