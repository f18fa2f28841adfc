// The toolkit window procedure: window-procedure filters, then the message's own handling from
// a table, then the default procedure when the handling leaves the message to it.
#include "toolkit/windows/wndproc.h"

#include <cstring>

#include "platform/os_cursor.h"
#include "platform/os_dc.h"
#include "platform/os_window.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/busy.h"
#include "toolkit/events/handlers.h"
#include "toolkit/events/keys.h"
#include "toolkit/events/parts.h"
#include "toolkit/graphics/colour.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/help.h"
#include "toolkit/windows/mouse.h"
#include "toolkit/windows/pointer.h"
#include "toolkit/windows/scroll.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"

namespace {

// One call of the procedure. A handling that deals with the message sets the result to 0; for
// messages whose handled result must be nonzero it raises use_default first, so that a nonzero
// result then means handled.
struct Call {
    // The first four fields are the procedure's own arguments. result starts at 1 and use_default
    // at false, so a message that no handling touches goes to the default procedure.
    // tk_window_proc calls the default procedure exactly when (result != 0) differs from
    // use_default. So result 0 without use_default returns 0, and a nonzero result with
    // use_default returns that result. Result 0 with use_default still hands the message on.
    os_hwnd window;
    uint32_t message;
    os_wparam wparam;
    os_lparam lparam;
    os_lresult result;
    // Raised together with a nonzero result, it returns that result as it is. Left false, any
    // nonzero result sends the message to the default procedure instead.
    bool use_default;
};

using Handling = void (*)(Call& call);

// True while the outermost on_geometry call is inside tk_scroll_reclamp. Moves and sizes caused by
// reclamping re-enter on_geometry, see the flag set, and neither clear it nor raise an open event.
bool reclamp_nested = false;

// The pointer information block for the pointer's present position; a failure is reported and
// leaves a block that names no window.
void pointer_info(tk_pointer* out_pointer)
{
    // On failure the block is overwritten with fixed values before the error is reported, so
    // callers always get a filled block and carry on.
    if (tk_err err = tk_get_pointer_info(out_pointer)) {
        *out_pointer = tk_pointer{0, 0, 0, -1, -1};
        tk_report_handler_error(err);
    }
}

// EV_* kinds that take (window, ref) and are called for every entry.
void raise_window_all(int32_t event, os_hwnd window)
{
    // Every matching handler runs in turn; an error from one is reported and does not stop the
    // ones after it.
    tk_scan scan;
    tk_handler_entry entry;
    while (scan.next(event, 0, tk_word_of(window), TK_ANY, &entry)) {
        auto fn = tk_handler_as<tk_window_fn>(entry.fn);
        tk_report_handler_error(fn(window, reinterpret_cast<void*>(entry.ref)));
    }
}

void on_create(Call& call)
{
    // A failed record is reported here, since the -1 returned for the message carries no error of
    // its own.
    tk_err err = tk_window_record_create(call.window);
    if (err) {
        tk_report_handler_error(err);
        call.use_default = true;  // -1 refuses the window; no default handling
        call.result = -1;
        return;
    }
    call.result = 0;
}

// Messages mapped here are marked handled with 0 and never reach the default procedure.
void on_handled(Call& call) { call.result = 0; }

// A window destroyed without tk_delete_window (with its owner, say) must not leave its record in
// the list.
void on_ncdestroy(Call& call)
{
    // The record is freed on the last message handled here for a window, so WM_DESTROY and
    // everything before it can still find the record.
    tk_window_record_free(call.window);
    call.result = 0;
}

void on_geometry(Call& call)
{
    // The default procedure runs first, so its work is done before the scroll offsets are
    // reclamped and before any open event. Its result is what this handling leaves in the call.
    call.result = os_def_window_proc(call.window, call.message, call.wparam, call.lparam);
    // Only the outermost call owns the flag: it sets it for the reclamp and clears it after, while
    // a nested call leaves it true.
    bool outer = !reclamp_nested;
    reclamp_nested = true;
    bool done = tk_scroll_reclamp(call.window);
    if (outer) reclamp_nested = false;
    // An open event is raised only from the outermost call, only when reclamping reports done, and
    // never while the window carries TK_WF_POSITIONING.
    if (!outer || !done || (tk_get_window_flags(call.window) & TK_WF_POSITIONING)) return;
    tk_raise_open(call.window, call.message, call.wparam, call.lparam);
}

void on_activate(Call& call)
{
    // lparam names the other window in the change and the low word of wparam is the activation
    // state; every EV_ACTIVATE handler of this window gets both.
    auto other = reinterpret_cast<os_hwnd>(call.lparam);
    int32_t state = os_low_word(call.wparam);
    tk_scan scan;
    tk_handler_entry entry;
    while (scan.next(EV_ACTIVATE, 0, tk_word_of(call.window), TK_ANY, &entry)) {
        auto fn = tk_handler_as<tk_activate_fn>(entry.fn);
        tk_report_handler_error(fn(call.window, reinterpret_cast<void*>(entry.ref), other, state));
    }
    call.result = 0;
}

void on_focus(Call& call)
{
    // Only losing focus zeroes wheel_x and wheel_y, and only when the window has a record. Gaining
    // focus just marks the message handled.
    if (call.message == WM_KILLFOCUS) {
        if (tk_window* record = tk_window_record(call.window)) {
            record->wheel_x = record->wheel_y = 0;
        }
    }
    call.result = 0;
}

void on_paint(Call& call)
{
    // With no redraw handler the result stays 1 and the default procedure does the painting.
    // Otherwise every handler is called and the default procedure is kept out.
    if (!tk_handler_exists(EV_REDRAW, 0, tk_word_of(call.window), TK_ANY)) return;
    raise_window_all(EV_REDRAW, call.window);
    call.result = 0;
}

void on_close(Call& call)
{
    tk_scan scan;
    tk_handler_entry entry;
    // Only the first EV_CLOSE handler is called. Without one, the window's pointer states are
    // cancelled and it is hidden. Neither branch passes the message on, so the default procedure
    // never destroys the window here.
    if (scan.next(EV_CLOSE, 0, tk_word_of(call.window), TK_ANY, &entry)) {
        auto fn = tk_handler_as<tk_window_fn>(entry.fn);
        tk_report_handler_error(fn(call.window, reinterpret_cast<void*>(entry.ref)));
    } else {
        tk_pointer_states_cancel(call.window);
        os_show_window(call.window, SW_HIDE);
    }
    call.result = 0;
}

void on_erase(Call& call)
{
    // A window without a record counts as code 0, which leaves erasing to the default procedure.
    // Low byte 1 takes the colour from the upper 24 bits, so 0x12345601 gives 0x123456. Otherwise
    // the whole code is tested: 2 to 17 index desktop_colours (code 5 reads entry 3, shifted down
    // 8 bits), and 18 to 254 give system colour code - 18 (code 20 reads colour 2). Any other code
    // is left to the default procedure.
    tk_window* record = tk_window_record(call.window);
    int32_t code = record ? record->background : 0;
    if ((code & 0xFF) == 0) return;
    uint32_t colour;
    if ((code & 0xFF) == 1) {
        colour = static_cast<uint32_t>(code) >> 8;
    } else if (code >= 2 && code <= 17) {
        colour = tk_screen_info()->desktop_colours[code - 2] >> 8;
    } else if (code >= 18 && code <= 254) {
        colour = os_get_sys_color(code - 18);
    } else {
        return;
    }
    os_rect box;
    auto dc = reinterpret_cast<os_dc>(call.wparam);
    // The fill covers only the clip box of the device context in wparam. The 1 returned with
    // use_default marks the background erased even when there was no context to fill.
    if (dc && os_get_clip_box(dc, &box)) os_fill_rect(dc, &box, colour);
    call.use_default = true;
    call.result = 1;
}

void on_syscolour(Call& call)
{
    tk_palette_refresh(call.window);
    call.result = 0;
}

void on_fontchange(Call& call)
{
    tk_raise_message(TK_MESSAGE_FONT_CHANGE);
    call.result = 0;
}

void on_setcursor(Call& call)
{
    // use_default is raised first, so an exit with result 1 returns 1, and an exit with result 0
    // passes the message to the default procedure.
    call.use_default = true;
    // While the busy count is above zero, the busy pointer wins over every window handler and over
    // the non-client areas too.
    if (tk_pointer_busy_count() > 0) {
        tk_pointer_busy_show();
        call.result = 1;
        return;
    }
    // Outside the client area the default procedure chooses the pointer.
    if (os_low_word(static_cast<uintptr_t>(call.lparam)) != HTCLIENT) {
        call.result = 0;
        return;
    }
    tk_pointer pointer;
    pointer_info(&pointer);
    bool pointer_set = false;
    tk_scan scan;
    tk_handler_entry entry;
    // Each EV_POINTER handler sees the pointer block and the shared pointer_set flag. If none sets
    // the flag, the result is 0 and the default procedure supplies the pointer.
    while (scan.next(EV_POINTER, 0, tk_word_of(call.window), TK_ANY, &entry)) {
        auto fn = tk_handler_as<tk_pointer_fn>(entry.fn);
        tk_report_handler_error(fn(call.window, reinterpret_cast<void*>(entry.ref), &pointer, &pointer_set));
    }
    call.result = pointer_set ? 1 : 0;
}

void on_minmax(Call& call)
{
    // Windows without TK_WF_FIXED_SIZE leave the limits to the default procedure. Fixed-size ones
    // get theirs from tk_window_fixed_size, which is handed the lparam block.
    if (!(tk_get_window_flags(call.window) & TK_WF_FIXED_SIZE)) return;
    tk_window_fixed_size(call.window, call.lparam);
    call.result = 0;
}

void on_setfont(Call& call)
{
    size_t size = 0;
    uint8_t* extra = os_window_extra(call.window, &size);
    // The font word is stored at offset TK_EXTRA_FONT only when the window's extra bytes reach
    // that far; with 8-byte words that takes 16 of the 30 class bytes. A window with too few bytes
    // stores nothing but still answers the message as handled.
    if (extra && size >= TK_EXTRA_FONT + sizeof(os_wparam))
        std::memcpy(extra + TK_EXTRA_FONT, &call.wparam, sizeof(os_wparam));
    call.result = 0;
}

// The dialog font kept by WM_SETFONT, handed to gadgets made later.
void on_getfont(Call& call)
{
    size_t size = 0;
    uint8_t* extra = os_window_extra(call.window, &size);
    os_wparam font = 0;
    if (extra && size >= TK_EXTRA_FONT + sizeof(os_wparam)) std::memcpy(&font, extra + TK_EXTRA_FONT, sizeof font);
    // A stored font is returned as it is with use_default. With no font, 0 is returned without the
    // default procedure.
    call.use_default = font != 0;
    call.result = static_cast<os_lresult>(font);
}

void on_help(Call& call)
{
    call.result = 0;
    // Ctrl or Alt held swallows the request; Shift held arms help mode instead of raising help
    // now.
    if (os_get_key_state(VK_CONTROL) || os_get_key_state(VK_MENU)) return;
    if (os_get_key_state(VK_SHIFT)) {
        tk_help_mode_arm();
        return;
    }
    const auto* info = reinterpret_cast<const os_help_info*>(call.lparam);
    // Help asked for on a menu item is swallowed. Help on the window itself, or with no item,
    // raises -1; help on a child raises that child's control id.
    if (!info || info->context_type == OS_HELP_MENU_ITEM) return;
    if (info->item == call.window || !info->item)
        tk_help_raise(call.window, -1);
    else
        tk_help_raise(call.window, static_cast<int32_t>(info->control_id));
}

void on_contextmenu(Call& call)
{
    // A child named in wparam raises help for its id. An lparam of -1 carries no position and
    // raises help for the window. Any other position outside the client area leaves result 1, so
    // the default procedure gets the message.
    auto target = reinterpret_cast<os_hwnd>(call.wparam);
    if (target && target != call.window) {
        tk_help_raise(call.window, static_cast<int32_t>(os_get_window_id(target)));
        call.result = 0;
        return;
    }
    if (call.lparam != -1 &&
        os_send_message(call.window, WM_NCHITTEST, 0, call.lparam) != HTCLIENT)
        return;
    tk_help_raise(call.window, -1);
    call.result = 0;
}

void on_displaychange(Call& call)
{
    // The screen information is read again, with an error reported rather than returned, before
    // modules are told the palette changed.
    tk_report_handler_error(tk_read_screen_info());
    tk_raise_message(TK_MESSAGE_PALETTE_CHANGE);
    call.result = 0;
}

void on_ncactivate(Call& call)
{
    // A pane sends the same activation flag to its parent. The result is left at 1, so the default
    // procedure still runs for the pane itself.
    if (tk_get_window_flags(call.window) & TK_WF_PANE) {
        if (os_hwnd parent = os_get_parent(call.window)) os_send_message(parent, WM_NCACTIVATE, call.wparam, 0);
    }
}

void on_key(Call& call)
{
    // While tk_keys_offered() holds, key-down messages go straight to the default procedure;
    // character messages are still handled below.
    if (tk_keys_offered() && (call.message == WM_KEYDOWN || call.message == WM_SYSKEYDOWN)) return;
    int32_t code = 0;
    // A message that maps to no key code, or a key that tk_raise_key does not take, leaves result
    // 1 for the default procedure.
    if (!tk_key_code_of_message(call.message, call.wparam, &code)) return;
    if (tk_raise_key(call.window, &code)) call.result = 0;
}

void on_command(Call& call)
{
    // The low word of wparam is the command id and the high word the notification code. lparam is
    // the control that sent the command, or null when no control did.
    int32_t id = os_low_word(call.wparam);
    int32_t notification = os_high_word(call.wparam);
    auto control = reinterpret_cast<os_hwnd>(call.lparam);
    call.result = 0;
    if (control) {
        int32_t gadget = static_cast<int32_t>(os_get_window_id(control));
        tk_scan scan;
        tk_handler_entry entry;
        // Notification 0 is treated as a click. Only the first EV_CLICK handler runs, with a mouse
        // block at the present pointer position, the select button and the gadget's id.
        if (notification == 0) {
            tk_pointer pointer;
            pointer_info(&pointer);
            tk_mouse mouse{pointer.x, pointer.y, TK_BUTTON_SELECT, call.window, gadget};
            if (scan.next(EV_CLICK, 0, tk_word_of(call.window), TK_ANY, &entry)) {
                auto fn = tk_handler_as<tk_click_fn>(entry.fn);
                tk_report_handler_error(fn(call.window, reinterpret_cast<void*>(entry.ref), &mouse));
            }
        } else if (notification == static_cast<int32_t>(EN_UPDATE)) {
            while (scan.next(EV_GADGET_CHANGED, 0, tk_word_of(call.window), TK_ANY, &entry)) {
                auto fn = tk_handler_as<tk_gadget_changed_fn>(entry.fn);
                tk_report_handler_error(fn(call.window, gadget, reinterpret_cast<void*>(entry.ref)));
            }
        } else if (notification == static_cast<int32_t>(EN_SETFOCUS) ||
                   notification == static_cast<int32_t>(EN_KILLFOCUS)) {
            // got is 1 when the gadget gained focus and 0 when it lost it.
            int32_t got = notification == static_cast<int32_t>(EN_SETFOCUS) ? 1 : 0;
            while (scan.next(EV_GADGET_FOCUS, 0, tk_word_of(call.window), TK_ANY, &entry)) {
                auto fn = tk_handler_as<tk_gadget_focus_fn>(entry.fn);
                tk_report_handler_error(fn(call.window, gadget, got, reinterpret_cast<void*>(entry.ref)));
            }
        }
        // Every control notification is answered 0, whether or not a branch above matched.
        return;
    }
    // IDOK and IDCANCEL without a control become the key codes 13 and 27, raised on the window.
    // Other ids with notification 0 are menu choices. Anything else is answered 0 with nothing
    // done.
    if (id == IDOK || id == IDCANCEL) {
        int32_t code = id == IDOK ? 13 : 27;
        tk_raise_key(call.window, &code);
    } else if (notification == 0) {
        tk_part_menu_choice(call.window, id);
    }
}

void on_syscommand(Call& call)
{
    // For a TK_WF_FIXED_POSITION window, system commands from 0xF010 to 0xF01F are swallowed.
    // Every other command, and every command of other windows, goes to the default procedure.
    if ((tk_get_window_flags(call.window) & TK_WF_FIXED_POSITION) && call.wparam >= 0xF010 && call.wparam <= 0xF01F)
        call.result = 0;
}

void on_scroll(Call& call)
{
    // A scroll bar or slider gadget reports with itself in lparam: that is no request to scroll the
    // window, and is left to the window's filters and handlers.
    if (call.lparam == 0) tk_scroll_request(call.window, call.message, call.wparam, call.lparam);
    // Both cases answer 0, so neither reaches the default procedure.
    call.result = 0;
}

void on_menu(Call& call)
{
    // Menu setup and selection always answer 0 once the part has seen them.
    tk_part_menu_message(call.window, call.message, call.wparam, call.lparam);
    call.result = 0;
}

void on_mouse(Call& call)
{
    // A mouse message counts as handled only when tk_mouse_message says so; otherwise the default
    // procedure gets it.
    if (tk_mouse_message(call.window, call.message, call.wparam, call.lparam)) call.result = 0;
}

void on_dropfiles(Call& call)
{
    // Dropped files that the part does not take go to the default procedure.
    if (tk_part_drop_files(call.window, call.wparam)) call.result = 0;
}

void on_clipboard(Call& call)
{
    if (tk_part_clipboard_message(call.window, call.message, call.wparam, call.lparam)) call.result = 0;
}

void on_querynewpalette(Call& call)
{
    // Above 8 bits per pixel the default procedure answers. Otherwise the palette is realized and
    // 1 is returned with use_default.
    if (tk_screen_info()->plot_bpp > 8) return;
    tk_palette_realize(call.window);
    call.use_default = true;
    call.result = 1;
}

void on_palettechanged(Call& call)
{
    // The window named in wparam skips the refresh, as does any window above 8 bits per pixel.
    // Modules are told of the change in every case.
    if (reinterpret_cast<os_hwnd>(call.wparam) != call.window && tk_screen_info()->plot_bpp <= 8)
        tk_palette_refresh(call.window);
    tk_raise_message(TK_MESSAGE_PALETTE_CHANGE);
    call.result = 0;
}

void on_hotkey(Call& call)
{
    tk_scan scan;
    tk_handler_entry entry;
    // The hotkey id from wparam is matched against the fourth scan field with any key. Each
    // matching handler gets the id and its own entry key.
    auto id = static_cast<tk_word>(call.wparam);
    while (scan.next(EV_HOTKEY, TK_ANY, tk_word_of(call.window), id, &entry)) {
        auto fn = tk_handler_as<tk_hotkey_fn>(entry.fn);
        tk_report_handler_error(fn(call.window, static_cast<int32_t>(id), static_cast<int32_t>(entry.key)));
    }
    call.result = 0;
}

void on_dde(Call& call)
{
    os_lresult result = 0;
    if (tk_part_dde_message(call.window, call.message, call.wparam, call.lparam, &result)) {
        // A nonzero result from the part is returned as it is, and a zero one is returned without
        // the default procedure. A message the part leaves goes to the default procedure.
        call.use_default = result != 0;
        call.result = result;
    }
}

struct Entry {
    uint32_t message;
    Handling handling;
};

// The table is searched in order and only the first entry for a message is used. A message not
// listed keeps result 1 and goes to the default procedure.
const Entry table[] = {
    {WM_CREATE, on_create},
    {WM_DESTROY, on_handled},
    {WM_NCDESTROY, on_ncdestroy},
    {WM_MOVE, on_geometry},
    {WM_SIZE, on_geometry},
    {WM_SHOWWINDOW, on_geometry},
    {WM_ACTIVATE, on_activate},
    {WM_SETFOCUS, on_focus},
    {WM_KILLFOCUS, on_focus},
    {WM_PAINT, on_paint},
    {WM_CLOSE, on_close},
    {WM_ERASEBKGND, on_erase},
    {WM_SYSCOLORCHANGE, on_syscolour},
    {WM_SETTINGCHANGE, on_handled},
    {WM_FONTCHANGE, on_fontchange},
    {WM_SETCURSOR, on_setcursor},
    {WM_GETMINMAXINFO, on_minmax},
    {WM_DRAWITEM, on_handled},
    {WM_MEASUREITEM, on_handled},
    {WM_SETFONT, on_setfont},
    {WM_GETFONT, on_getfont},
    {WM_HELP, on_help},
    {WM_CONTEXTMENU, on_contextmenu},
    {WM_DISPLAYCHANGE, on_displaychange},
    {WM_NCACTIVATE, on_ncactivate},
    {WM_KEYDOWN, on_key},
    {WM_SYSKEYDOWN, on_key},
    {WM_CHAR, on_key},
    {WM_UNICHAR, on_key},
    {WM_IME_CHAR, on_key},
    {WM_COMMAND, on_command},
    {WM_SYSCOMMAND, on_syscommand},
    {WM_HSCROLL, on_scroll},
    {WM_VSCROLL, on_scroll},
    {WM_INITMENU, on_handled},
    {WM_INITMENUPOPUP, on_menu},
    {WM_MENUSELECT, on_menu},
    {WM_MOUSEMOVE, on_mouse},
    {WM_LBUTTONDOWN, on_mouse},
    {WM_LBUTTONUP, on_mouse},
    {WM_LBUTTONDBLCLK, on_mouse},
    {WM_RBUTTONDOWN, on_mouse},
    {WM_RBUTTONUP, on_mouse},
    {WM_RBUTTONDBLCLK, on_mouse},
    {WM_MOUSEWHEEL, on_mouse},
    {WM_MOUSEHWHEEL, on_mouse},
    {WM_CAPTURECHANGED, on_mouse},
    {WM_DROPFILES, on_dropfiles},
    {WM_RENDERFORMAT, on_clipboard},
    {WM_RENDERALLFORMATS, on_clipboard},
    {WM_DESTROYCLIPBOARD, on_clipboard},
    {WM_QUERYNEWPALETTE, on_querynewpalette},
    {WM_PALETTECHANGED, on_palettechanged},
    {WM_HOTKEY, on_hotkey},
    {WM_DDE_INITIATE, on_dde},
    {WM_DDE_TERMINATE, on_dde},
    {WM_DDE_ACK, on_dde},
    {WM_DDE_EXECUTE, on_dde},
};

// Window-procedure filters; true when one claimed the message.
bool filtered(os_msg* message, os_lresult* result, bool* use_default)
{
    // Once a filter sets claimed it stays set unless a later filter clears it; the last value
    // decides.
    bool claimed = false;
    tk_handler_entry entry;
    struct Query {
        int32_t event;
        tk_word key;
        tk_word handle;
    };
    // The groups run in this order: filters for this message on this window, filters for any
    // message on this window, then filters for every window. Every filter in every group runs even
    // after one claims, and each may change result and use_default.
    const Query queries[] = {
        {EV_WPFILTER_MSG, static_cast<tk_word>(message->message), tk_word_of(message->hwnd)},
        {EV_WPFILTER_WINDOW, TK_ANY, tk_word_of(message->hwnd)},
        {EV_WPFILTER_ALL, TK_ANY, TK_ANY},
    };
    for (const Query& query : queries) {
        tk_scan scan;
        while (scan.next(query.event, query.key, query.handle, TK_ANY, &entry)) {
            auto fn = tk_handler_as<tk_wpfilter_fn>(entry.fn);
            tk_report_handler_error(fn(message, reinterpret_cast<void*>(entry.ref), &claimed, result, use_default));
        }
    }
    return claimed;
}

}  // namespace

os_lresult tk_window_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    // result 1 and use_default false mean unhandled until a filter or handling says otherwise.
    Call call{window, message, wparam, lparam, 1, false};
    // Filters get a message block built from the arguments, with its remaining fields zero apart
    // from the value of os_current_input().
    os_msg block{window, message, wparam, lparam, 0, {0, 0}, os_current_input(), 0};
    // A claimed message skips the table entirely. The final test then applies to whatever result
    // and use_default the filters left.
    if (!filtered(&block, &call.result, &call.use_default)) {
        for (const Entry& entry : table) {
            if (entry.message == message) {
                entry.handling(call);
                break;
            }
        }
    }
    if ((call.result != 0) != call.use_default) return os_def_window_proc(window, message, wparam, lparam);
    return call.result;
}

tk_err tk_register_window_classes(const char* icon_name)
{
    // Task windows use this procedure with TK_DIALOG_EXTRA extra bytes, which leaves room for the
    // font word, and carry the program's icon. Both classes take double clicks and use
    // OS_COLOR_BTNFACE + 1, the system-colour index plus one, as background.
    os_window_class task{"Task", CS_DBLCLKS, tk_window_proc, TK_DIALOG_EXTRA, icon_name, OS_CURSOR_ARROW,
                         OS_COLOR_BTNFACE + 1};
    // abx windows have their own procedure, tk_part_abx_proc, 4 extra bytes and no icon.
    os_window_class abx{"abx", CS_DBLCLKS, tk_part_abx_proc, 4, nullptr, OS_CURSOR_ARROW, OS_COLOR_BTNFACE + 1};
    // A second start-up in one process (tests) finds the classes already there.
    os_window_class existing;
    // A class already registered is left as it is. A failed registration returns the OS error, and
    // a failure on Task stops abx from being registered.
    if (!os_get_class_info("Task", &existing) && !os_register_class(&task))
        return tk_os_last_error_always("RegisterClass", nullptr);
    if (!os_get_class_info("abx", &existing) && !os_register_class(&abx))
        return tk_os_last_error_always("RegisterClass", nullptr);
    return nullptr;
}
