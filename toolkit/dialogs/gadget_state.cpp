// The caret, icon states, abx commands, gadgets made and removed at run time, and gadget fonts.
#include <strings.h>

#include "platform/os_window.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/dialogs/abx.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/poll.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"

namespace {

// Compares the class name without regard to case, so "Edit" matches "EDIT".
bool is_class(os_hwnd window, const char* name) { return strcasecmp(os_get_class_name(window), name) == 0; }

// Gadgets of other classes only get the focus. START goes through intptr_t so that -1 stays -1 in
// the wparam; for EM_SETSEL, a START of -1 removes the selection and an END of -1 runs to the end
// of the text.
void set_selection(os_hwnd control, int32_t start, int32_t end)
{
    if (is_class(control, "EDIT"))
        os_send_message(control, EM_SETSEL, static_cast<os_wparam>(static_cast<intptr_t>(start)), end);
    else if (is_class(control, "COMBOBOX"))
        os_send_message(control, CB_SETEDITSEL, 0, os_make_lparam(start, end));
}

// The shaded and selected bits of a gadget as it stands.
uint32_t icon_flags(os_hwnd control)
{
    // Shaded is read from the disabled state and selected from BM_GETCHECK, the same two sources
    // tk_set_icon_state changes.
    uint32_t flags = os_is_window_enabled(control) ? 0u : uint32_t{TK_ICON_SHADED};
    if (os_send_message(control, BM_GETCHECK, 0, 0) == BST_CHECKED) flags |= TK_ICON_SELECTED;
    return flags;
}

// The gadget's box in work-area OS units.
tk_err work_box(os_hwnd window, os_hwnd control, tk_box* out_box)
{
    // Turns the gadget's screen rectangle into client pixels of WINDOW, then into OS units.
    // Work-area y is measured upwards from scroll_y, so pixel rows become negative offsets. For
    // example, with scroll_y 0, a gadget from row 10 to row 30 gets y0 = -tk_px_to_os_dy(30) and
    // y1 = -tk_px_to_os_dy(10).
    os_rect outer;
    if (!os_get_window_rect(control, &outer)) return tk_os_last_error_always("GetWindowRect", nullptr);
    os_point top_left{outer.left, outer.top};
    os_point bottom_right{outer.right, outer.bottom};
    os_screen_to_client(window, &top_left);
    os_screen_to_client(window, &bottom_right);
    tk_window_state state;
    TK_TRY(tk_get_window_state(window, &state));
    *out_box = tk_box{tk_px_to_os_x(top_left.x) + state.scroll_x, state.scroll_y - tk_px_to_os_dy(bottom_right.y),
                      tk_px_to_os_x(bottom_right.x) + state.scroll_x, state.scroll_y - tk_px_to_os_dy(top_left.y)};
    return nullptr;
}

}  // namespace

tk_err tk_set_caret(os_hwnd window, int32_t gadget, int32_t start, int32_t end)
{
    // Gadget -1 focuses the window itself and sets no selection.
    if (gadget == -1) {
        os_set_focus(window);
        return nullptr;
    }
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    os_set_focus(control);
    set_selection(control, start, end);
    return nullptr;
}

// 0 to -1 selects from the start of the text to its end.
tk_err tk_select_all(os_hwnd window, int32_t gadget) { return tk_set_caret(window, gadget, 0, -1); }

// Defaults to a null window and -1 for the gadget, start and end; these stay when the focus lies
// outside every toolkit window. When the window itself has the focus, only window is filled.
void tk_get_caret(tk_caret* out_caret)
{
    *out_caret = tk_caret{nullptr, -1, -1, -1};
    os_hwnd focus = os_get_focus();
    os_hwnd owner = tk_owning_window(focus);
    if (!owner) return;
    out_caret->window = owner;
    if (focus == owner) return;
    os_hwnd control = focus;
    while (control && os_get_parent(control) != owner) control = os_get_parent(control);
    if (!control) return;
    out_caret->gadget = static_cast<int32_t>(os_get_window_id(control));
    uint32_t start = 0, end = 0;
    // Only edit fields and combo boxes report a selection; for any other gadget, start and end
    // stay -1.
    if (is_class(control, "EDIT"))
        os_send_message(control, EM_GETSEL, reinterpret_cast<os_wparam>(&start), reinterpret_cast<os_lparam>(&end));
    else if (is_class(control, "COMBOBOX"))
        os_send_message(control, CB_GETEDITSEL, reinterpret_cast<os_wparam>(&start), reinterpret_cast<os_lparam>(&end));
    else
        return;
    out_caret->start = static_cast<int32_t>(start);
    out_caret->end = static_cast<int32_t>(end);
}

tk_err tk_get_icon_state(os_hwnd window, int32_t gadget, tk_icon_state* out_state)
{
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    *out_state = tk_icon_state{};
    TK_TRY(work_box(window, control, &out_state->box));
    out_state->flags = icon_flags(control);
    os_get_window_text(control, out_state->text, sizeof out_state->text);
    return nullptr;
}

tk_err tk_set_icon_state(os_hwnd window, int32_t gadget, uint32_t eor, uint32_t clear)
{
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    const uint32_t old_flags = icon_flags(control);
    // Bits other than shaded and selected are dropped. For example, with old = SELECTED, clear =
    // SELECTED and eor = SHADED, new = SHADED: the gadget is disabled and unchecked.
    const uint32_t new_flags = ((old_flags & ~clear) ^ eor) & (TK_ICON_SHADED | TK_ICON_SELECTED);
    // The control is touched only for bits that change, but it is redrawn in every case.
    if ((new_flags ^ old_flags) & TK_ICON_SHADED) os_enable_window(control, !(new_flags & TK_ICON_SHADED));
    if ((new_flags ^ old_flags) & TK_ICON_SELECTED)
        os_send_message(control, BM_SETCHECK, (new_flags & TK_ICON_SELECTED) ? BST_CHECKED : BST_UNCHECKED, 0);
    os_invalidate_rect(control, nullptr, true);
    return nullptr;
}

tk_err tk_set_abx_command(os_hwnd window, int32_t gadget, char letter, const char* text)
{
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    tk_abx_set_command(control, letter, text);
    return nullptr;
}

tk_err tk_create_gadget(os_hwnd window, int32_t gadget, const tk_box* box, const char* class_name, const char* text,
                        uint32_t style)
{
    os_rect rect;
    // BOX is converted from work-area OS units to client pixels of WINDOW.
    TK_TRY(tk_work_box_to_client(window, box, &rect));
    const bool checked = (style & TK_ICON_SELECTED) != 0;
    // Bit 21 is taken out so that it never reaches the window style; it is applied afterwards as a
    // check.
    style = (style & ~uint32_t{TK_ICON_SELECTED}) | WS_CHILD | WS_VISIBLE;
    os_hwnd control = os_create_window(0, class_name, text, style, rect.left, rect.top, rect.right - rect.left,
                                       rect.bottom - rect.top, window, gadget, nullptr);
    if (!control) return tk_os_last_error_always("CreateWindowEx", "%s", class_name ? class_name : "");
    // Gives the new gadget the window's own dialog font, so it matches the gadgets made from the
    // template.
    os_send_message(control, WM_SETFONT, static_cast<os_wparam>(os_send_message(window, WM_GETFONT, 0, 0)), 0);
    if (checked) os_send_message(control, BM_SETCHECK, BST_CHECKED, 0);
    return nullptr;
}

tk_err tk_delete_gadget(os_hwnd window, int32_t gadget)
{
    os_hwnd control = nullptr;
    TK_TRY(tk_gadget_window(window, gadget, &control));
    if (!os_destroy_window(control)) return tk_os_last_error_always("DestroyWindow", nullptr);
    return nullptr;
}

tk_err tk_gadget_font(os_hwnd window, int32_t gadget, os_font* out_font)
{
    // Gadget -1 means the window itself.
    os_hwnd control = window;
    if (gadget != -1) TK_TRY(tk_gadget_window(window, gadget, &control));
    *out_font = reinterpret_cast<os_font>(os_send_message(control, WM_GETFONT, 0, 0));
    return nullptr;
}

tk_err tk_set_gadget_font(os_hwnd window, int32_t gadget, os_font font)
{
    os_hwnd control = window;
    if (gadget != -1) TK_TRY(tk_gadget_window(window, gadget, &control));
    // The wparam 1 asks the control to redraw; the invalidation also repaints the background.
    os_send_message(control, WM_SETFONT, reinterpret_cast<os_wparam>(font), 1);
    os_invalidate_rect(control, nullptr, true);
    return nullptr;
}
