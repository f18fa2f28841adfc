// The press state machine of abx gadgets: presses, double clicks, drags and auto-repeat become
// EV_CLICK reports of the gadget's parent window, by the gadget's click letters (the K command).
// One gadget is pressed at a time.
#include "platform/os_timer.h"
#include "platform/os_window.h"
#include "toolkit/dialogs/abx_internal.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/handlers.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/window.h"

namespace {

// Click letters.
enum : uint32_t {
    // These flags are collected from the letters of every K command of the gadget.
    KEY_SINGLE = 0x1,    // 1
    KEY_DOUBLE = 0x2,    // 2
    KEY_RELEASE = 0x4,   // R: the 1 and 2 after it report on release
    KEY_SINGLE_ON_RELEASE = 0x8,
    KEY_DOUBLE_ON_RELEASE = 0x10,
    KEY_REPEAT = 0x20,   // A
    KEY_DRAG = 0x40,     // D
};

// Auto-repeat: a tick every tenth of a second; the ticks of the first half second only wait.
constexpr uint32_t repeat_tick_ms = 100;
constexpr int repeat_quiet_ticks = 5;

struct Press {
    os_hwnd gadget = nullptr;
    bool held = false;
    bool inside = false;
    bool double_click = false;
    bool left = true;
    uint32_t keys = 0;
    int ticks = 0;
    bool repeating = false;
};
// There is one press for the whole program, so a press on another gadget ends the current one
// first.
Press press;
// This is set only while button_up releases the capture, so the WM_CAPTURECHANGED that the release
// causes does not end the press a second time.
bool own_release = false;

uint32_t read_keys(os_hwnd gadget)
{
    std::string description = tk_abx_description(gadget);
    uint32_t keys = 0;
    size_t pos = 0;
    tk_abx_command command;
    while (tk_abx_next(description, &pos, &command)) {
        if (command.letter != 'K') continue;
        bool release = false;
        // The R flag starts false again for each K command, so it affects only the 1 and 2 after
        // it in the same argument: "1R2" gives KEY_SINGLE and KEY_DOUBLE_ON_RELEASE.
        for (size_t i = command.start; i < command.start + command.length; ++i) {
            switch (description[i]) {
            case '1': keys |= release ? KEY_SINGLE_ON_RELEASE : KEY_SINGLE; break;
            case '2': keys |= release ? KEY_DOUBLE_ON_RELEASE : KEY_DOUBLE; break;
            case 'R': release = true; break;
            case 'A': keys |= KEY_REPEAT; break;
            case 'D': keys |= KEY_DRAG; break;
            default: break;
            }
        }
    }
    return keys;
}

// Reports a click of BUTTONS on the gadget to the first EV_CLICK handler of its parent.
void report(os_hwnd gadget, int32_t buttons)
{
    os_hwnd parent = os_get_parent(gadget);
    if (!parent) return;
    os_point screen{0, 0};
    os_get_cursor_pos(&screen);
    tk_mouse mouse{tk_px_to_os_x(screen.x), tk_screen_px_to_os_y(screen.y), buttons, parent,
                   static_cast<int32_t>(os_get_window_id(gadget))};
    tk_scan scan;
    tk_handler_entry entry;
    // Only the first EV_CLICK handler registered for the parent is called. When there is none, the
    // click is dropped.
    if (!scan.next(EV_CLICK, 0, tk_word_of(parent), TK_ANY, &entry)) return;
    auto fn = tk_handler_as<tk_click_fn>(entry.fn);
    tk_report_handler_error(fn(parent, reinterpret_cast<void*>(entry.ref), &mouse));
}

// The left button maps to select and the right button to adjust.
int32_t single_buttons() { return press.left ? TK_BUTTON_SELECT : TK_BUTTON_ADJUST; }
int32_t double_buttons() { return press.left ? TK_BUTTON_SELECT_DOUBLE : TK_BUTTON_ADJUST_DOUBLE; }
int32_t drag_buttons() { return press.left ? TK_BUTTON_SELECT_DRAG : TK_BUTTON_ADJUST_DRAG; }

bool pointer_over(os_hwnd gadget)
{
    os_point point{0, 0};
    os_get_cursor_pos(&point);
    os_screen_to_client(gadget, &point);
    os_rect client;
    os_get_client_rect(gadget, &client);
    return point.x >= client.left && point.y >= client.top && point.x < client.right && point.y < client.bottom;
}

void show_pressed()
{
    // The gadget looks pressed only while the button is held and the pointer is inside it.
    if (press.held && press.inside) tk_abx_set_state(press.gadget, TK_GADGET_PRESSED, 0);
    else tk_abx_set_state(press.gadget, 0, TK_GADGET_PRESSED);
}

void stop_repeat()
{
    if (!press.repeating) return;
    press.repeating = false;
    // The timer belongs to the parent and uses the gadget's window id as its id, the same id
    // start_repeat gives it, so each gadget has its own timer.
    if (os_hwnd parent = os_get_parent(press.gadget)) os_kill_timer(parent, static_cast<uintptr_t>(os_get_window_id(press.gadget)));
}

// The repeat tick: the quiet ones do nothing, each later one reports a click while the pointer is
// over the gadget.
void repeat_tick(os_hwnd, uint32_t, uintptr_t, uint32_t)
{
    // Repeating stops once the press has ended or the gadget no longer exists.
    if (!press.held || !os_is_window(press.gadget)) {
        stop_repeat();
        return;
    }
    // Ticks 1 to 5 only wait, so the first repeat comes at the sixth tick, about 600 ms after the
    // press, and then one comes every 100 ms.
    if (++press.ticks <= repeat_quiet_ticks) return;
    // While the pointer is off the gadget, the timer keeps running but nothing is reported.
    if (pointer_over(press.gadget)) report(press.gadget, single_buttons());
}

void start_repeat()
{
    os_hwnd parent = os_get_parent(press.gadget);
    if (!parent) return;
    press.ticks = 0;
    // repeating is true only when the timer was made, so stop_repeat never kills a timer that does
    // not exist.
    press.repeating = os_set_timer(parent, static_cast<uintptr_t>(os_get_window_id(press.gadget)), repeat_tick_ms,
                                    repeat_tick) != 0;
}

void end_press()
{
    stop_repeat();
    os_hwnd gadget = press.gadget;
    press.held = false;
    press.double_click = false;
    press.inside = false;
    // press.gadget is kept so later messages can be matched. The look is reset only if the gadget
    // still exists, since a report handler may have destroyed it.
    if (os_is_window(gadget)) show_pressed();
}

void button_down(os_hwnd gadget, bool left, bool double_click)
{
    os_hwnd parent = os_get_parent(gadget);
    if (parent && (tk_get_window_flags(parent) & TK_WF_PANE)) os_set_focus(parent);
    if (press.held && press.gadget != gadget) end_press();
    press.gadget = gadget;
    press.held = true;
    press.inside = true;
    press.left = left;
    press.double_click = double_click;
    press.keys = read_keys(gadget);
    show_pressed();
    os_set_capture(gadget);
    if (double_click) {
        // A double click gives no single report. A repeating gadget reports one click and starts
        // repeating again.
        if (press.keys & KEY_DOUBLE) report(gadget, double_buttons());
        // A quick second press on a repeating gadget counts as a press of its own.
        if (press.keys & KEY_REPEAT) {
            report(gadget, single_buttons());
            start_repeat();
        }
        return;
    }
    if (press.keys & KEY_SINGLE) report(gadget, single_buttons());
    // The report handler may have destroyed the gadget, so repeating starts only if it still
    // exists. A gadget with both 1 and A reports twice on a press.
    if (!os_is_window(gadget)) return;
    if (press.keys & KEY_REPEAT) {
        report(gadget, single_buttons());
        start_repeat();
    }
}

bool inside_client(os_hwnd gadget, os_lparam lparam)
{
    os_rect client;
    os_get_client_rect(gadget, &client);
    const int32_t x = os_signed_low(lparam);
    const int32_t y = os_signed_high(lparam);
    return x >= client.left && y >= client.top && x < client.right && y < client.bottom;
}

void pointer_moved(os_hwnd gadget, os_lparam lparam)
{
    if (press.gadget != gadget || !press.held) return;
    if (press.keys & KEY_DRAG) {
        // A drag is reported once per press, on the first move. read_keys restores the flag on the
        // next press.
        press.keys &= ~uint32_t{KEY_DRAG};
        report(gadget, drag_buttons());
        if (!os_is_window(gadget)) return;
    }
    bool inside = inside_client(gadget, lparam);
    // The gadget is redrawn only when the pointer crosses its boundary.
    if (inside != press.inside) {
        press.inside = inside;
        show_pressed();
    }
}

void button_up(os_hwnd gadget, os_lparam lparam)
{
    if (press.gadget != gadget || !press.held) return;
    press.inside = inside_client(gadget, lparam);
    own_release = true;
    os_release_capture();
    own_release = false;
    // These values are copied before end_press clears the press, so the release reports are made
    // after the gadget is shown as not pressed.
    const bool inside = press.inside;
    const bool was_double = press.double_click;
    const uint32_t keys = press.keys;
    const int32_t single = single_buttons();
    const int32_t twice = double_buttons();
    end_press();
    if (inside && (keys & KEY_SINGLE_ON_RELEASE)) report(gadget, single);
    // A double click on release is reported only when the press began as a double click and the
    // gadget survived the single report.
    if (inside && was_double && (keys & KEY_DOUBLE_ON_RELEASE) && os_is_window(gadget)) report(gadget, twice);
}

}  // namespace

bool tk_abx_press_message(os_hwnd gadget, uint32_t message, os_wparam, os_lparam lparam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: button_down(gadget, message == WM_LBUTTONDOWN, false); return true;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: button_down(gadget, message == WM_LBUTTONDBLCLK, true); return true;
    case WM_MOUSEMOVE: pointer_moved(gadget, lparam); return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: button_up(gadget, lparam); return true;
    case WM_CAPTURECHANGED:
        // Losing the capture for any reason other than our own release ends the press with no
        // report.
        if (!own_release && press.gadget == gadget && press.held) end_press();
        return true;
    default: return false;
    }
}

void tk_abx_press_cancel(os_hwnd gadget)
{
    // Only a cancel for the pressed gadget has any effect. Clearing press.gadget means later
    // messages for that gadget are ignored.
    if (press.gadget != gadget) return;
    if (press.held) end_press();
    press.gadget = nullptr;
}
