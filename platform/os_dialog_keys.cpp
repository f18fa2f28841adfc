// Dialog navigation over a window's child controls: Tab and the arrows move the focus, Return and
// Escape press the default and cancel buttons, and mnemonics ("&S") press the button they mark.
//
// The controls are taken in creation order, which is the order of their template. What a control
// keeps for itself it says in its answer to WM_GETDLGCODE.
#include "platform/os_dialog_keys.h"

#include <QChar>
#include <QString>
#include <vector>

#include "platform/os_window.h"

namespace {

std::vector<os_hwnd> children_of(os_hwnd dialog)
{
    struct Walk {
        os_hwnd dialog;
        std::vector<os_hwnd> found;
    } walk{dialog, {}};
    os_enum_windows(
        [](os_hwnd window, void* ref) {
            auto* state = static_cast<Walk*>(ref);
            if (os_get_parent(window) == state->dialog) state->found.push_back(window);
            return true;
        },
        &walk);
    return walk.found;
}

bool usable(os_hwnd control) { return os_is_window_visible(control) && os_is_window_enabled(control); }

uint32_t dialog_code(os_hwnd control, const os_msg* message)
{
    return static_cast<uint32_t>(os_send_message(control, WM_GETDLGCODE, message->wparam,
                                                 reinterpret_cast<os_lparam>(message)));
}

// The direct child of DIALOG that holds WINDOW (WINDOW itself or an ancestor), or null.
os_hwnd control_of(os_hwnd dialog, os_hwnd window)
{
    for (os_hwnd each = window; each; each = os_get_parent(each))
        if (os_get_parent(each) == dialog) return each;
    return nullptr;
}

void focus_control(os_hwnd control)
{
    os_set_focus(control);
    // Tabbing into a field selects its whole text.
    if (static_cast<uint32_t>(os_send_message(control, WM_GETDLGCODE, 0, 0)) & DLGC_HASSETSEL)
        os_send_message(control, EM_SETSEL, 0, -1);
}

// The next (or previous) control after FROM whose style has WS_TABSTOP, wrapping round.
os_hwnd next_tab_stop(const std::vector<os_hwnd>& controls, os_hwnd from, bool backwards)
{
    const int count = static_cast<int>(controls.size());
    int start = -1;
    for (int i = 0; i < count; ++i)
        if (controls[static_cast<size_t>(i)] == from) start = i;
    for (int step = 1; step <= count; ++step) {
        int at = start < 0 ? (backwards ? count - step : step - 1)
                           : ((start + (backwards ? -step : step)) % count + count) % count;
        os_hwnd each = controls[static_cast<size_t>(at)];
        if ((os_get_window_style(each) & WS_TABSTOP) && usable(each)) return each;
    }
    return nullptr;
}

// The next (or previous) usable control of FROM's group (a group starts at a WS_GROUP control).
os_hwnd next_in_group(const std::vector<os_hwnd>& controls, os_hwnd from, bool backwards)
{
    const int count = static_cast<int>(controls.size());
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (controls[static_cast<size_t>(i)] == from) at = i;
    if (at < 0) return nullptr;
    int first = at;
    while (first > 0 && !(os_get_window_style(controls[static_cast<size_t>(first)]) & WS_GROUP)) --first;
    int last = at;
    while (last + 1 < count && !(os_get_window_style(controls[static_cast<size_t>(last + 1)]) & WS_GROUP)) ++last;
    const int size = last - first + 1;
    for (int step = 1; step < size; ++step) {
        int offset = ((at - first) + (backwards ? -step : step)) % size;
        os_hwnd each = controls[static_cast<size_t>(first + (offset + size) % size)];
        uint32_t code = static_cast<uint32_t>(os_send_message(each, WM_GETDLGCODE, 0, 0));
        if (usable(each) && !(code & DLGC_STATIC)) return each;
    }
    return nullptr;
}

void send_command(os_hwnd dialog, intptr_t id, os_hwnd control)
{
    os_send_message(dialog, WM_COMMAND, static_cast<os_wparam>(id & 0xFFFF), reinterpret_cast<os_lparam>(control));
}

// The control whose text marks CHARACTER with "&", searched from the one after FROM.
os_hwnd mnemonic_control(const std::vector<os_hwnd>& controls, os_hwnd from, uint32_t character)
{
    QChar wanted = QChar(static_cast<char16_t>(character)).toLower();
    const int count = static_cast<int>(controls.size());
    int start = -1;
    for (int i = 0; i < count; ++i)
        if (controls[static_cast<size_t>(i)] == from) start = i;
    char text[256];
    for (int step = 1; step <= count; ++step) {
        os_hwnd each = controls[static_cast<size_t>((start + step) % count)];
        if (!usable(each)) continue;
        os_get_window_text(each, text, sizeof text);
        QString label = QString::fromUtf8(text);
        for (qsizetype i = 0; i + 1 < label.size(); ++i) {
            if (label[i] != '&') continue;
            if (label[i + 1] == '&') {
                ++i;
                continue;
            }
            if (label[i + 1].toLower() == wanted) return each;
            break;
        }
    }
    return nullptr;
}

bool press_mnemonic(os_hwnd dialog, const std::vector<os_hwnd>& controls, os_hwnd focus, uint32_t character)
{
    os_hwnd target = mnemonic_control(controls, focus, character);
    if (!target) return false;
    uint32_t code = static_cast<uint32_t>(os_send_message(target, WM_GETDLGCODE, 0, 0));
    if (code & DLGC_STATIC) {
        // A label hands the focus on to the control that follows it.
        os_hwnd next = next_tab_stop(controls, target, false);
        if (next) focus_control(next);
        return true;
    }
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        send_command(dialog, os_get_window_id(target), target);
        return true;
    }
    focus_control(target);
    if (code & DLGC_BUTTON) os_send_message(target, BM_CLICK, 0, 0);
    return true;
}

}  // namespace

bool os_is_dialog_message(os_hwnd dialog, const os_msg* message)
{
    if (!dialog || !message->hwnd || !os_is_child(dialog, message->hwnd)) return false;
    const uint32_t kind = message->message;
    if (kind != WM_KEYDOWN && kind != WM_SYSKEYDOWN && kind != WM_CHAR && kind != WM_SYSCHAR) return false;
    os_hwnd focus = control_of(dialog, message->hwnd);
    const uint32_t code = focus ? dialog_code(focus, message) : 0;
    if (code & DLGC_WANTALLKEYS) return false;
    const bool control_held = message->input & OS_INPUT_CONTROL;
    const bool alt_held = message->input & OS_INPUT_ALT;
    std::vector<os_hwnd> controls = children_of(dialog);

    if (kind == WM_KEYDOWN || kind == WM_SYSKEYDOWN) {
        switch (message->wparam) {
        case VK_TAB: {
            if ((code & DLGC_WANTTAB) || control_held || alt_held) return false;
            os_hwnd next = next_tab_stop(controls, focus, (message->input & OS_INPUT_SHIFT) != 0);
            if (next) focus_control(next);
            return true;
        }
        case VK_RETURN: {
            if (focus && (code & DLGC_DEFPUSHBUTTON) && os_is_window_enabled(focus)) {
                send_command(dialog, os_get_window_id(focus), focus);
                return true;
            }
            os_hwnd ok = os_get_dlg_item(dialog, IDOK);
            send_command(dialog, IDOK, ok && usable(ok) ? ok : nullptr);
            return true;
        }
        case VK_ESCAPE: {
            os_hwnd cancel = os_get_dlg_item(dialog, IDCANCEL);
            send_command(dialog, IDCANCEL, cancel && usable(cancel) ? cancel : nullptr);
            return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (!focus || (code & DLGC_WANTARROWS) || control_held || alt_held) return false;
            bool backwards = message->wparam == VK_LEFT || message->wparam == VK_UP;
            if (os_hwnd next = next_in_group(controls, focus, backwards)) focus_control(next);
            return true;
        }
        default: return false;
        }
    }
    // Characters: mnemonics, unless the focus wants them (Alt always looks for one).
    if (kind == WM_CHAR && (code & DLGC_WANTCHARS)) return false;
    if (message->wparam < 0x20) return false;
    return press_mnemonic(dialog, controls, focus, static_cast<uint32_t>(message->wparam));
}
