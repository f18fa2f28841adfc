// Showing bound variables in their gadgets: checks, texts, option sprites, slider bars; refreshing
// the gadgets of one variable; making tagged gadgets available or not.
#include <algorithm>

#include "platform/os_window.h"
#include "toolkit/dialogs/bound_internal.h"

namespace {

using namespace tk_bound;

// The sprite that shows a three-way state (and a two-bit toggle's index).
const char* option_sprite(int32_t state)
{
    // The low two bits pick the sprite and higher bits are ignored: 2 gives "optoff", 3 gives
    // "opton", and 0 or 1 give "optno", so a state of 7 shows "opton".
    switch (state & 3) {
    case 2: return "optoff";
    case 3: return "opton";
    default: return "optno";
    }
}

// The entry of KIND bound to VARIABLE in the pane, or null.
tk_bound_gadget* partner(tk_pane* pane, const int32_t* variable, int32_t kind)
{
    // Only the first match is kept, because the callback returns false once found is set and
    // each_entry then ends the walk.
    tk_bound_gadget* found = nullptr;
    each_entry(pane, [&](tk_bound_gadget* entry) {
        if (entry->kind == kind && entry->variable == variable) found = entry;
        return found == nullptr;
    });
    return found;
}

// Sizes the bar gadget BAR within TRACK to show VALUE between MIN and MAX (inside the track's edge).
tk_err show_bar(os_hwnd window, int32_t bar, int32_t track, int32_t value, int32_t min, int32_t max)
{
    os_rect box;
    os_hwnd control = os_get_dlg_item(window, bar);
    // A missing bar and a missing track both take the same OS last-error path.
    if (!control || !gadget_rect(window, track, &box)) return tk_os_last_error_always("GetDlgItem", nullptr);
    // The track's sunken edge stays visible round the bar.
    const int32_t edge = box.right - box.left > 4 && box.bottom - box.top > 4 ? 2 : 0;
    // The usable width is the track's width less the edge on both sides, so a 104-wide track with
    // a 2-pixel edge leaves 100.
    const int32_t inside = box.right - box.left - 2 * edge;
    // The range is taken in 64 bits so that max - min cannot overflow even for extreme int32
    // bounds.
    const int64_t range = int64_t{max} - min;
    // The value is clamped into [min, max] first, and an empty or inverted range gives a
    // zero-width bar.
    const int64_t part = range > 0 ? std::clamp<int64_t>(int64_t{value} - min, 0, range) : 0;
    // The width is the clamped part scaled to the inside width: with min 0, max 200, value 50 and
    // inside 100, the width is 50 * 100 / 200 = 25.
    const auto width = static_cast<int32_t>(range > 0 ? part * inside / range : 0);
    // The bar starts at the track's inner top-left and keeps the inner height, so only its width
    // carries the value.
    os_set_window_pos(control, nullptr, box.left + edge, box.top + edge, width, box.bottom - box.top - 2 * edge,
                      SWP_NOZORDER | SWP_NOACTIVATE);
    return nullptr;
}

// Which gadget is the bar and which is the track depends on the entry's kind.
tk_err show_slider(tk_pane* pane, tk_bound_gadget* entry)
{
    os_hwnd window = pane->window;
    // An unbound entry is shown as the value 0.
    const int32_t value = entry->variable ? *entry->variable : 0;
    switch (entry->kind) {
    // For a slider on a track, entry->value holds the track's gadget number and the entry's own
    // gadget is the bar.
    case TK_BG_SLIDER_ON_TRACK: return show_bar(window, entry->gadget, entry->value, value, entry->min, entry->max);
    case TK_BG_KNOB: {
        // A knob takes its track and its range from the plain slider bound to the same variable in
        // this pane, and shows nothing without one.
        const tk_bound_gadget* slider = partner(pane, entry->variable, TK_BG_SLIDER);
        if (!slider) return nullptr;
        return show_bar(window, entry->gadget, slider->gadget, value, slider->min, slider->max);
    }
    default: {
        // A plain slider with a knob partner is shown by sizing that knob within the slider's own
        // gadget.
        if (const tk_bound_gadget* knob = partner(pane, entry->variable, TK_BG_KNOB))
            return show_bar(window, knob->gadget, entry->gadget, value, entry->min, entry->max);
        // Without a knob the slider draws itself: it is redrawn.
        if (os_hwnd control = os_get_dlg_item(window, entry->gadget)) os_invalidate_rect(control, nullptr, true);
        return nullptr;
    }
    }
}

// Each pane is visited in order, skipping the entry EXCEPT, and the first error from fill_entry
// ends both the entry walk and the pane loop.
tk_err refresh(const int32_t* variable, tk_pane* panes, const tk_bound_gadget* except)
{
    // A null variable or a closed first pane makes this a no-op.
    if (!variable || !panes[0].window) return nullptr;
    tk_err err = nullptr;
    for (int32_t i = 0; i < pane_count(panes) && !err; ++i) {
        if (!panes[i].window) continue;
        each_entry(&panes[i], [&](tk_bound_gadget* entry) {
            if (entry->variable == variable && entry != except) err = fill_entry(panes, i, entry);
            return err == nullptr;
        });
    }
    return err;
}

// The first text field of the pane that is available, or null.
const tk_bound_gadget* first_available_field(tk_pane* pane)
{
    const tk_bound_gadget* found = nullptr;
    each_entry(pane, [&](tk_bound_gadget* entry) {
        // Only plain and raw text fields count, and a field that is shaded or hidden is passed
        // over.
        if (is_field_kind(entry->kind) && !unavailable(*entry)) found = entry;
        return found == nullptr;
    });
    return found;
}

}  // namespace

namespace tk_bound {

bool gadget_rect(os_hwnd window, int32_t gadget, os_rect* out_rect)
{
    os_hwnd control = os_get_dlg_item(window, gadget);
    // This fails when the gadget does not exist or its screen rectangle cannot be read.
    if (!control || !os_get_window_rect(control, out_rect)) return false;
    os_point top_left{out_rect->left, out_rect->top};
    // Only the top-left corner is converted from screen to client coordinates, and the width and
    // height are then reapplied to it.
    os_screen_to_client(window, &top_left);
    const int32_t width = out_rect->right - out_rect->left;
    const int32_t height = out_rect->bottom - out_rect->top;
    *out_rect = os_rect{top_left.x, top_left.y, top_left.x + width, top_left.y + height};
    return true;
}

tk_err fill_entry(tk_pane* panes, int32_t index, tk_bound_gadget* entry)
{
    tk_pane* pane = &panes[index];
    os_hwnd window = pane->window;
    // An entry of a closed pane is skipped without an error.
    if (!window) return nullptr;
    const int32_t* variable = entry->variable;
    const int32_t value = variable ? *variable : 0;
    switch (entry->kind) {
    case TK_BG_OPTION:
    // Options and bits are checked when any bit of entry->value is set in the variable: value
    // 0b0110 with mask 0b0010 is checked. An unbound entry is shown unchecked.
    case TK_BG_BIT: return tk_set_gadget_check(window, entry->gadget, variable && (value & entry->value) != 0);
    case TK_BG_RADIO:
    // A radio is checked only when the variable equals its own value exactly.
    case TK_BG_RADIO_CLEARABLE: return tk_set_gadget_check(window, entry->gadget, variable && value == entry->value);
    case TK_BG_TEXT:
    case TK_BG_DISPLAY:
    case TK_BG_TEXT_RAW: {
        // A text entry needs both a variable and a formatter; otherwise its gadget is left as it
        // is.
        if (!variable || !entry->format) return nullptr;
        // The buffer starts empty, so a formatter that writes nothing shows an empty text.
        char text[256] = "";
        entry->format(value, text, sizeof text);
        return tk_set_gadget_text_if_changed(window, entry->gadget, text);
    }
    case TK_BG_SLIDER:
    case TK_BG_SLIDER_ON_TRACK:
    case TK_BG_KNOB: return show_slider(pane, entry);
    case TK_BG_THREE_WAY: return tk_set_abx_command(window, entry->gadget, 'a', option_sprite(value));
    case TK_BG_TWO_BIT:
        // Bit 2 of the value becomes the high bit of the sprite index and bit 0 the low bit: 5
        // gives 3 ("opton"), 4 gives 2 ("optoff"), and 1 gives 1 ("optno").
        return tk_set_abx_command(window, entry->gadget, 'a', option_sprite(((value >> 2) & 1) * 2 + (value & 1)));
    // A custom gadget is refilled through its changed handler, which is called here with no mouse
    // event.
    case TK_BG_CUSTOM: return entry->changed ? entry->changed(window, panes, nullptr) : nullptr;
    case TK_BG_COMBO: {
        int32_t result = 0;
        // The combo handler is asked to refresh, and the result it writes is not used.
        return entry->combo ? entry->combo(TK_COMBO_REFRESH, window, entry, &result) : nullptr;
    }
    default: return nullptr;
    }
}

}  // namespace tk_bound

namespace tk_bound {

tk_err fill_pane(tk_pane* panes, int32_t index)
{
    // A closed pane is a no-op, and entries are filled in table order until the first error.
    if (!panes[index].window) return nullptr;
    tk_err err = nullptr;
    each_entry(&panes[index], [&](tk_bound_gadget* entry) {
        err = fill_entry(panes, index, entry);
        return err == nullptr;
    });
    return err;
}

}  // namespace tk_bound

// A pane on its own: custom gadgets are told of the pane itself as their dialogue.
tk_err tk_fill_gadgets(tk_pane* pane) { return fill_pane(pane, 0); }

// Every gadget bound to the variable is refilled, including the one that changed it.
tk_err tk_refresh_bound(const int32_t* variable, tk_pane* panes) { return refresh(variable, panes, nullptr); }

tk_err tk_refresh_bound_except(const int32_t* variable, tk_pane* panes, const tk_bound_gadget* except)
{
    // This is the same as tk_refresh_bound but leaves the entry EXCEPT untouched.
    return refresh(variable, panes, except);
}

tk_err tk_set_gadget_availability(int32_t tag, uint32_t flags, tk_pane* panes)
{
    // Flag bits 1, 2, 4 and 8 map to shaded, hidden, read-only and read-only-option, so flags 5
    // give shaded plus read-only.
    const uint32_t set = ((flags & 1) ? TK_BG_SHADED : 0u) | ((flags & 2) ? TK_BG_HIDDEN : 0u) |
                         ((flags & 4) ? TK_BG_READ_ONLY : 0u) | ((flags & 8) ? TK_BG_READ_ONLY_OPTION : 0u);
    // Only these four bits of each tagged entry are replaced, and the entry's other flags are
    // kept.
    const uint32_t mask = TK_BG_SHADED | TK_BG_HIDDEN | TK_BG_READ_ONLY | TK_BG_READ_ONLY_OPTION;
    tk_caret caret;
    // The caret is read before any change so that the loop can tell whether its gadget has just
    // become unavailable.
    tk_get_caret(&caret);
    bool caret_lost = false;
    int32_t caret_pane = -1;
    tk_err err = nullptr;
    // When the first pane has no window, only pane 0's table is walked; its flags change, but no
    // window calls are made.
    const int32_t count = panes[0].window ? pane_count(panes) : 1;
    for (int32_t i = 0; i < count && !err; ++i) {
        tk_pane* pane = &panes[i];
        each_entry(pane, [&](tk_bound_gadget* entry) {
            if (entry->tag != tag) return true;
            if (pane->window && is_text_kind(entry->kind)) err = fill_entry(panes, i, entry);
            entry->flags = (entry->flags & ~mask) | set;
            // Only the shaded bit is applied to the window here.
            if (!err && pane->window) err = tk_shade_gadget(pane->window, entry->gadget, (set & TK_BG_SHADED) != 0);
            // This records that the caret's gadget is now shaded or hidden; if several panes
            // match, the last one wins.
            if (pane->window && caret.window == pane->window && caret.gadget == entry->gadget && unavailable(*entry)) {
                caret_lost = true;
                caret_pane = i;
            }
            return err == nullptr;
        });
    }
    if (err || !caret_lost) return err;
    // The caret moves to the first available field of that pane with its text selected, and it is
    // removed (-1s) when there is none.
    if (const tk_bound_gadget* field = first_available_field(&panes[caret_pane]))
        return tk_select_all(panes[caret_pane].window, field->gadget);
    return tk_set_caret(panes[caret_pane].window, -1, -1, -1);
}
