// Gadget operations: the controls of a toolkit window, addressed by (window, control id). Each
// fails with the "GetDlgItem" error when the window has no gadget of that id.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_font.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"
#include "toolkit/events/blocks.h"

// The gadget's window.
tk_err tk_gadget_window(os_hwnd window, int32_t gadget, os_hwnd* out_gadget);

// Texts. tk_gadget_text reads into one shared 1024-byte buffer, valid until the next call; the
// others read into the caller's buffer. Reads are cut to the buffer.
tk_err tk_gadget_text(os_hwnd window, int32_t gadget, const char** out_text);
tk_err tk_gadget_text_into(os_hwnd window, int32_t gadget, char* out_text, size_t size);
tk_err tk_set_gadget_text(os_hwnd window, int32_t gadget, const char* text);
// Sets the text only when it differs byte for byte from the gadget's (no flicker, no WM_SETTEXT).
tk_err tk_set_gadget_text_if_changed(os_hwnd window, int32_t gadget, const char* text);
// Formats into a 1024-byte buffer (cut there), expanding tokens, and sets the result.
tk_err tk_set_gadget_textf(os_hwnd window, int32_t gadget, const char* format, ...);
tk_err tk_set_gadget_textf_if_changed(os_hwnd window, int32_t gadget, const char* format, ...);
// The text read as a decimal integer; error 6 ("Bad integer.") when it does not start with one
// (after spaces and a sign) or the number does not fit 32 bits.
tk_err tk_gadget_int(os_hwnd window, int32_t gadget, int32_t* out_value);
// TEXT read as tk_gadget_int reads a gadget; with WHOLE nothing but spaces may follow the number.
tk_err tk_text_int(const char* text, bool whole, int32_t* out_value);

// Enabling: greyed gadgets take no input.
tk_err tk_enable_gadget(os_hwnd window, int32_t gadget);
tk_err tk_disable_gadget(os_hwnd window, int32_t gadget);
tk_err tk_shade_gadget(os_hwnd window, int32_t gadget, bool shade);

// Checks (check boxes, radio buttons, abx gadgets).
tk_err tk_set_gadget_check(os_hwnd window, int32_t gadget, bool on);
tk_err tk_select_gadget(os_hwnd window, int32_t gadget);
tk_err tk_deselect_gadget(os_hwnd window, int32_t gadget);
// Whether the gadget is checked.
tk_err tk_gadget_checked(os_hwnd window, int32_t gadget, bool* out_on);

// The caret. tk_set_caret focuses the gadget (gadget -1: the window itself) and, in an edit field
// or a combo box's field, selects START to END (-1 for END: to the end; START -1: no selection).
tk_err tk_set_caret(os_hwnd window, int32_t gadget, int32_t start, int32_t end);
// Focuses the gadget and selects its whole text.
tk_err tk_select_all(os_hwnd window, int32_t gadget);
struct tk_caret {
    os_hwnd window;     // the focused toolkit window, or null
    int32_t gadget;     // the focused gadget's id, or -1
    int32_t start, end; // the selection in an edit field or combo box field, or -1
};
// Where the keyboard focus is.
void tk_get_caret(tk_caret* out_caret);

// Icon state as RISC OS flags: bit 22 shaded, bit 21 selected.
enum : uint32_t { TK_ICON_SELECTED = 0x200000, TK_ICON_SHADED = 0x400000 };
struct tk_icon_state {
    tk_box box;         // the gadget's box in work-area OS units (scroll offsets applied)
    uint32_t flags;     // TK_ICON_SHADED and TK_ICON_SELECTED as the gadget stands
    char text[256];     // its text (for abx gadgets the s text), cut to fit
};
tk_err tk_get_icon_state(os_hwnd window, int32_t gadget, tk_icon_state* out_state);
// new flags = (old & ~CLEAR) ^ EOR for the shaded and selected bits; the gadget is redrawn.
tk_err tk_set_icon_state(os_hwnd window, int32_t gadget, uint32_t eor, uint32_t clear);

// Replaces the argument of the LETTER command of an abx gadget's description with TEXT and
// redraws it at once (nothing when the description has no such command).
tk_err tk_set_abx_command(os_hwnd window, int32_t gadget, char letter, const char* text);

// Makes a visible gadget of CLASS_NAME with id GADGET and TEXT at BOX (work-area OS units) in the
// window's dialog font; STYLE holds the control's style bits, except that bit 21 (TK_ICON_SELECTED)
// asks for it to start checked. The system's error ("CreateWindowEx") on failure.
tk_err tk_create_gadget(os_hwnd window, int32_t gadget, const tk_box* box, const char* class_name, const char* text,
                        uint32_t style);
tk_err tk_delete_gadget(os_hwnd window, int32_t gadget);

// The font a gadget shows its text in (gadget -1: the window's dialog font), and changing it.
tk_err tk_gadget_font(os_hwnd window, int32_t gadget, os_font* out_font);
tk_err tk_set_gadget_font(os_hwnd window, int32_t gadget, os_font font);
