// What the parts of the bound dialogues share: finding panes and entries, the kinds' classes, and
// the fill, click, key and text steps each part offers the others.
#pragma once
#include <cstdint>

#include "toolkit/dialogs/bound.h"

namespace tk_bound {

// The number of panes of an open dialogue (the count kept in its first pane, at least 1).
int32_t pane_count(const tk_pane* panes);
// The pane of the dialogue whose window is WINDOW, or -1.
int32_t pane_index(const tk_pane* panes, os_hwnd window);

// Text fields (parsed back on closing) and the ones that take the caret.
inline bool is_text_kind(int32_t kind) { return kind == TK_BG_TEXT || kind == TK_BG_DISPLAY || kind == TK_BG_TEXT_RAW; }
inline bool is_field_kind(int32_t kind) { return kind == TK_BG_TEXT || kind == TK_BG_TEXT_RAW; }
inline bool is_slider_kind(int32_t kind) { return kind == TK_BG_SLIDER || kind == TK_BG_SLIDER_ON_TRACK; }
// Shaded or hidden: clicks and keys do nothing.
inline bool unavailable(const tk_bound_gadget& entry) { return (entry.flags & (TK_BG_SHADED | TK_BG_HIDDEN)) != 0; }

// Calls FN for every entry of the pane's table until it returns false.
template <class Fn>
void each_entry(tk_pane* pane, Fn fn)
{
    if (!pane->gadgets) return;
    for (tk_bound_gadget* entry = pane->gadgets; entry->gadget != TK_BG_END; ++entry)
        if (!fn(entry)) return;
}

// --- bound_fill.cpp ---
// Shows the variable of ENTRY (of open pane INDEX) in its gadget.
tk_err fill_entry(tk_pane* panes, int32_t index, tk_bound_gadget* entry);
// Fills every gadget of open pane INDEX.
tk_err fill_pane(tk_pane* panes, int32_t index);
// The gadget's box in the pane's client pixels.
bool gadget_rect(os_hwnd window, int32_t gadget, os_rect* out_rect);

// --- bound_texts.cpp ---
// The value of text field ENTRY (of open pane WINDOW) as typed: for TK_BG_TEXT, the variable's own
// value when its formatted text is what the field shows. False with *OUT_ERROR for a bad text.
bool read_field(os_hwnd window, const tk_bound_gadget* entry, int32_t* out_value, tk_err* out_error);
// Parses every text field of every open pane, then runs the check handlers, stores the values and
// calls the close handlers for REASON; all or nothing (see tk_close_dialogue).
tk_err apply_and_close_handlers(tk_pane* panes, int32_t reason);
// The pane's text typing and focus handlers (registered by bound_open.cpp).
tk_err text_changed(os_hwnd window, int32_t gadget, void* ref);
tk_err focus_changed(os_hwnd window, int32_t gadget, int32_t got, void* ref);

// --- bound_input.cpp ---
// The pane's EV_CLICK and EV_KEY handlers (ref: the dialogue).
tk_err pane_click(os_hwnd window, void* ref, const tk_mouse* mouse);
tk_err pane_key(os_hwnd window, void* ref, int32_t gadget, int32_t* key_code);
// The subclass of a field whose Up and Down keys drive its adjusters (ref: the dialogue).
tk_err arrow_keys(void* ref, os_hwnd gadget, uint32_t message, os_wparam wparam, os_lparam lparam, bool* claimed,
                  os_lresult* result);
// Forgets a slider drag of the dialogue (it is closing).
void drag_forget(const tk_pane* panes);

}  // namespace tk_bound
