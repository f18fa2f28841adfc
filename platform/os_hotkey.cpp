// System-wide hotkeys as key grabs on the X root window. A grab is made for each state of the
// Caps Lock and Num Lock modifiers, so the key works whichever of them is on.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <cerrno>
#include <vector>
#include <xcb/xcb.h>
// Xlib last: its macros would clash with names in the headers above.
#include <X11/Xlib.h>

#include "platform/os_display_qt.h"
#include "platform/os_error.h"
#include "platform/os_hotkey.h"
#include "platform/os_internal.h"
#include "platform/os_window.h"

namespace {

// One registered hotkey, unique by window and id. keycode and x_modifiers are what the grabs were
// made with; modifiers and virtual_key are handed back unchanged in WM_HOTKEY's lparam.
struct Hotkey {
    os_hwnd window;
    int32_t id;
    uint32_t modifiers;    // MOD_...
    int virtual_key;
    xcb_keycode_t keycode;
    uint16_t x_modifiers;  // without the lock modifiers
};

std::vector<Hotkey> hotkeys;
// The order matters: ungrab with a count of N releases the first N entries, which are exactly the
// grabs made so far during registration.
constexpr uint16_t lock_variants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint16_t lock_mask = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

bool fail(int code)
{
    os_set_last_error(code);
    return false;
}

// Alt maps to Mod1 and Win to Mod4. Any other MOD_ bits are ignored.
uint16_t x_modifiers_of(uint32_t modifiers)
{
    uint16_t mask = 0;
    if (modifiers & MOD_SHIFT) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & MOD_CONTROL) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & MOD_ALT) mask |= XCB_MOD_MASK_1;
    if (modifiers & MOD_WIN) mask |= XCB_MOD_MASK_4;
    return mask;
}

void ungrab(xcb_connection_t* connection, const Hotkey& hotkey, int variants)
{
    // Flushes so the server receives the ungrab requests before the call returns.
    uint32_t root = os_display_root();
    for (int i = 0; i < variants; ++i)
        xcb_ungrab_key(connection, hotkey.keycode, root, static_cast<uint16_t>(hotkey.x_modifiers | lock_variants[i]));
    xcb_flush(connection);
}

// Turns key presses of the grabs into WM_HOTKEY for their windows.
class HotkeyFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // Clearing the 0x80 bit also accepts events sent by another client. Only presses on the
        // root window are considered.
        if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
        auto* press = static_cast<xcb_key_press_event_t*>(message);
        if (press->event != os_display_root()) return false;
        for (const Hotkey& hotkey : hotkeys) {
            // Lock bits and the button bits above the low byte are masked off, so a press with
            // Caps Lock or Num Lock on still matches. Returning true keeps Qt from handling the
            // press any further.
            if (hotkey.keycode == press->detail && hotkey.x_modifiers == (press->state & ~lock_mask & 0xFF)) {
                os_post_message(hotkey.window, WM_HOTKEY, static_cast<os_wparam>(hotkey.id),
                                os_make_lparam(static_cast<int>(hotkey.modifiers), hotkey.virtual_key));
                return true;
            }
        }
        return false;
    }
};

void install_filter()
{
    // Created on the first successful registration and never removed; it needs a running
    // QCoreApplication.
    static HotkeyFilter* filter = nullptr;
    if (filter) return;
    filter = new HotkeyFilter;
    QCoreApplication::instance()->installNativeEventFilter(filter);
}

}  // namespace

// The checks run in order: the window, a duplicate id, the display, then the key. All four lock
// variants are grabbed before anything is recorded, so a failed registration leaves no entry
// behind.
bool os_register_hotkey(os_hwnd window, int32_t id, uint32_t modifiers, int virtual_key)
{
    if (!os_is_window(window)) return fail(EBADF);
    for (const Hotkey& hotkey : hotkeys)
        if (hotkey.window == window && hotkey.id == id) return fail(EEXIST);
    xcb_connection_t* connection = os_display_xcb();
    Display* display = reinterpret_cast<Display*>(os_display_xlib());
    uint32_t root = os_display_root();
    if (!connection || !display || !root) return fail(OS_ERROR_NOT_SUPPORTED);
    uint32_t keysym = os_keysym_from_virtual_key(virtual_key);
    xcb_keycode_t keycode = keysym ? static_cast<xcb_keycode_t>(XKeysymToKeycode(display, keysym)) : 0;
    // EINVAL covers both a virtual key with no keysym and a keysym with no keycode on this
    // keyboard.
    if (keycode == 0) return fail(EINVAL);

    Hotkey hotkey{window, id, modifiers, virtual_key, keycode, x_modifiers_of(modifiers)};
    int grabbed = 0;
    for (uint16_t variant : lock_variants) {
        // Each checked grab waits for the server's reply, so a key held by another program is
        // found here rather than as a later asynchronous error.
        xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection, 1, root, static_cast<uint16_t>(hotkey.x_modifiers | variant), keycode,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            free(error);
            // Another program holds the key: give back what was taken.
            ungrab(connection, hotkey, grabbed);
            return fail(EBUSY);
        }
        ++grabbed;
    }
    install_filter();
    hotkeys.push_back(hotkey);
    return true;
}

bool os_unregister_hotkey(os_hwnd window, int32_t id)
{
    for (auto it = hotkeys.begin(); it != hotkeys.end(); ++it) {
        if (it->window == window && it->id == id) {
            // All four lock variants are released. Without an XCB connection the entry is just
            // forgotten.
            if (xcb_connection_t* connection = os_display_xcb()) ungrab(connection, *it, 4);
            hotkeys.erase(it);
            return true;
        }
    }
    return false;
}

void os_hotkey_forget_window(os_hwnd window)
{
    // Ids are gathered first because os_unregister_hotkey erases from hotkeys, which would
    // invalidate a loop running over the vector.
    std::vector<int32_t> ids;
    for (const Hotkey& hotkey : hotkeys)
        if (hotkey.window == window) ids.push_back(hotkey.id);
    for (int32_t id : ids) os_unregister_hotkey(window, id);
}
