// The About box: the program's name, version and build date, notice and author, and links to its
// home page, mail address and web site.
#include "app/views/about.h"

#include <cstdio>

#include "app/core/appmsg.h"
#include "platform/os_url.h"
#include "platform/os_window.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/dialogs/dialog.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/dialogs/templates.h"
#include "toolkit/events/handlers.h"
#include "toolkit/events/keys.h"
#include "toolkit/windows/winops.h"

namespace {

// The version in hundredths (1.00 is 100).
constexpr int32_t program_version = 10;
// The build date comes from the standard __DATE__ macro and is shown after the version number.
constexpr const char* build_date = __DATE__;

constexpr int32_t name_gadget = 1012;
constexpr int32_t version_gadget = 1013;
constexpr int32_t author_gadget = 1014;
constexpr int32_t notice_gadget = 1015;
constexpr int32_t home_link = 1016;
constexpr int32_t mail_link = 1017;
constexpr int32_t web_link = 1018;

// The one About window on screen, or null; about_box_open sets it and forget clears it.
os_hwnd about_window = nullptr;

tk_err close_about(os_hwnd, void*);
tk_err about_click(os_hwnd, void*, const tk_mouse*);
tk_err about_key(os_hwnd, void*, int32_t, int32_t*);

// Clears the global before taking the window down, so any further call while it goes returns at
// once. The handlers are deregistered with the same null handle and functions that about_box_open
// registered them with.
void forget()
{
    os_hwnd window = about_window;
    if (!window) return;
    about_window = nullptr;
    tk_deregister_close(window, nullptr, close_about);
    tk_deregister_click(window, nullptr, about_click);
    tk_deregister_key(window, nullptr, about_key);
    tk_delete_window(window);
}

// The window's close event removes the box through forget and reports no error.
tk_err close_about(os_hwnd, void*)
{
    forget();
    return nullptr;
}

// Opens the link of the token LINK ("{HOME}"), with PREFIX before it.
tk_err open_link(const char* prefix, const char* link)
{
    // The address is the prefix followed by the link in a 512-byte buffer; e.g. the mail link
    // gives "mailto:" followed by "{EMAIL}".
    char address[512];
    tk_msg_format(sizeof address, address, "%s%s", prefix, link);
    // A failed open returns an error built from the last OS error, carrying the address.
    if (!os_open_url(address)) return tk_os_last_error_always("ShellExecute", "%s", address);
    return nullptr;
}

tk_err about_click(os_hwnd, void*, const tk_mouse* mouse)
{
    // Each link gadget opens its own address; gadget 1 removes the box, and any other click does
    // nothing.
    switch (mouse->gadget) {
    case home_link: return open_link("", "{HOME}");
    case mail_link: return open_link("mailto:", "{EMAIL}");
    case web_link: return open_link("", "{WEB}");
    case 1: forget(); return nullptr;
    default: return nullptr;
    }
}

tk_err about_key(os_hwnd, void*, int32_t, int32_t* key_code)
{
    // Only key codes 13 and 27 close the box; any other key is left unclaimed.
    if (*key_code != 13 && *key_code != 27) return nullptr;
    *key_code = TK_KEY_CLAIMED;
    forget();
    return nullptr;
}

}  // namespace

// Available only when the template lookup reports no error and also yields a template.
bool about_box_available()
{
    const void* dialog = nullptr;
    return tk_find_template(TPL_INFO, &dialog) == nullptr && dialog != nullptr;
}

tk_err about_box_open()
{
    // A box still on screen is brought to the front rather than opened a second time.
    if (about_window && os_is_window(about_window)) {
        os_set_active_window(about_window);
        return nullptr;
    }
    // A handle whose window is gone is dropped, so an early failure in the next step leaves it
    // null.
    about_window = nullptr;
    os_hwnd window = nullptr;
    TK_TRY(tk_create_window(TPL_INFO, "{ABOUT}", &window, nullptr));
    // Recorded before the gadgets are filled, so that forget can remove a half-built box on any
    // later failure.
    about_window = window;
    char text[256];
    // With program_version 10 this gives "0.10" (10 / 100 = 0, 10 % 100 = 10) followed by the
    // build date.
    std::snprintf(text, sizeof text, "%d.%02d %s", program_version / 100, program_version % 100, build_date);
    // Each later step runs only while every step before it succeeded, so err holds the first
    // failure.
    tk_err err = tk_set_abx_command(window, version_gadget, 's', text);
    tk_msg_format(sizeof text, text, "{NAME}");
    if (!err) err = tk_set_abx_command(window, name_gadget, 's', text);
    if (!err) err = tk_set_gadget_textf(window, notice_gadget, "{COPY}");
    if (!err) err = tk_set_gadget_textf(window, author_gadget, "{AUTHOR}");
    if (!err) err = tk_register_close(window, nullptr, close_about);
    if (!err) err = tk_register_click(window, nullptr, about_click);
    if (!err) err = tk_register_key(window, nullptr, about_key);
    if (!err) err = tk_open_centred(window, 0);
    if (err) {
        // Taking the window down again may fail too; the error kept is the first.
        static tk_error_block kept;
        err = tk_error_keep(&kept, nullptr, err);
        forget();
        return err;
    }
    // The box is activated only after its handlers are in place and it is open.
    os_set_active_window(window);
    return nullptr;
}

// Null whenever no box is open.
os_hwnd about_box_window() { return about_window; }
