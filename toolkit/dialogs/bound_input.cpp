// Clicks and keys in bound dialogues: options, radios, bits and toggles, action buttons, adjusters
// with Shift x10, sliders set from the pointer (and dragged), aliases, and keys that click gadgets or
// drive the adjusters of a field.
#include <algorithm>
#include <cstdlib>

#include "platform/os_window.h"
#include "toolkit/dialogs/bound_internal.h"
#include "toolkit/events/keys.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/drag.h"
#include "toolkit/windows/window.h"

namespace {

using namespace tk_bound;

// 0x26 and 0x28 are the platform's Up and Down virtual-key codes, offset into the toolkit's
// virtual-key range.
constexpr int32_t key_up = TK_KEY_VIRTUAL + 0x26;
constexpr int32_t key_down = TK_KEY_VIRTUAL + 0x28;
// Aliases may name aliases; a loop of them stops here.
constexpr int alias_depth = 8;

// A double-click counts as select, and any other click counts as adjust.
bool select_button(int32_t buttons) { return (buttons & (TK_BUTTON_SELECT | TK_BUTTON_SELECT_DOUBLE)) != 0; }
bool drag_button(int32_t buttons) { return (buttons & (TK_BUTTON_SELECT_DRAG | TK_BUTTON_ADJUST_DRAG)) != 0; }

// The value is saturated to the int32 range instead of wrapping.
int32_t clamp32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The entry of KIND bound to VARIABLE in any open pane (this pane first), and its pane.
tk_bound_gadget* bound_to(tk_pane* panes, int32_t index, const int32_t* variable, bool (*kind)(int32_t),
                          int32_t* out_index)
{
    for (int32_t step = 0; step < pane_count(panes); ++step) {
        // Pane INDEX is visited first and the others follow in order without it: with index 2 and
        // 4 panes, the steps visit panes 2, 0, 1 and 3.
        const int32_t i = step == 0 ? index : (step <= index ? step - 1 : step);
        if (!panes[i].window) continue;
        tk_bound_gadget* found = nullptr;
        each_entry(&panes[i], [&](tk_bound_gadget* entry) {
            if (entry->variable == variable && kind(entry->kind)) found = entry;
            return found == nullptr;
        });
        // The first match wins; *out_index is written only when an entry is found.
        if (found) {
            *out_index = i;
            return found;
        }
    }
    return nullptr;
}

// Stores VALUE and refreshes the variable's gadgets when it changed.
tk_err store(tk_pane* panes, int32_t* variable, int32_t value)
{
    // An unchanged value is neither stored nor refreshed.
    if (*variable == value) return nullptr;
    *variable = value;
    return tk_refresh_bound(variable, panes);
}

// The next state of a three-way option's low two bits.
int32_t three_way_next(const tk_bound_gadget& entry, int32_t state, bool select)
{
    // Select steps through none, on and off (0 to 3 to 2), and adjust goes the other way (0 to 2
    // to 3).
    static const int32_t select_cycle[3] = {0, 3, 2};
    static const int32_t adjust_cycle[3] = {0, 2, 3};
    const int32_t* cycle = select ? select_cycle : adjust_cycle;
    int32_t at = 0;
    for (int32_t i = 0; i < 3; ++i)
        if (cycle[i] == (state == 1 ? 0 : state)) at = i;
    for (int32_t step = 1; step <= 3; ++step) {
        const int32_t next = cycle[(at + step) % 3];
        // Read-only skips the neutral state and read-only-option skips off: a select from 3 with
        // read-only-option skips 2 and lands on 0, and with both flags set it stays at 3.
        if (next == 0 && (entry.flags & TK_BG_READ_ONLY)) continue;
        if (next == 2 && (entry.flags & TK_BG_READ_ONLY_OPTION)) continue;
        return next;
    }
    return state;
}

// Options, radios, bits and the toggles: the new value for a click.
int32_t toggled(const tk_bound_gadget& entry, int32_t value, bool select)
{
    switch (entry.kind) {
    // An option flips its mask bits unless either read-only flag is set.
    case TK_BG_OPTION: return (entry.flags & (TK_BG_READ_ONLY | TK_BG_READ_ONLY_OPTION)) ? value : value ^ entry.value;
    case TK_BG_BIT:
        if (entry.flags & (TK_BG_READ_ONLY | TK_BG_READ_ONLY_OPTION)) return value;
        // A select click sets the variable to exactly entry.value, clearing every other bit, while
        // adjust flips only those bits.
        return select ? entry.value : value ^ entry.value;
    case TK_BG_RADIO: return (entry.flags & TK_BG_READ_ONLY) ? value : entry.value;
    case TK_BG_RADIO_CLEARABLE:
        if (entry.flags & TK_BG_READ_ONLY) return value;
        // Clicking the radio that is already chosen clears the variable to 0.
        return value == entry.value ? 0 : entry.value;
    // Bits above the low two are kept, and only the three-way state changes.
    case TK_BG_THREE_WAY: return (value & ~3) | three_way_next(entry, value & 3, select);
    // Bit 0 flips and bit 2 is always set, so 0 becomes 5, 5 becomes 4, and 4 becomes 5.
    case TK_BG_TWO_BIT: return (entry.flags & TK_BG_READ_ONLY) ? value : (value ^ 1) | 4;
    default: return value;
    }
}

tk_err adjust(tk_pane* panes, int32_t index, tk_bound_gadget* entry, bool select)
{
    // Unbound and read-only adjusters do nothing.
    if (!entry->variable || (entry->flags & TK_BG_READ_ONLY)) return nullptr;
    int32_t value = *entry->variable;
    int32_t field_pane = -1;
    // When a text field bound to the same variable has a parser, the step starts from its typed
    // text; a bad text selects the field and returns the parse error, leaving the variable
    // unchanged.
    if (tk_bound_gadget* field = bound_to(panes, index, entry->variable, is_text_kind, &field_pane);
        field && field->parse) {
        tk_err err = nullptr;
        if (!read_field(panes[field_pane].window, field, &value, &err)) {
            tk_select_all(panes[field_pane].window, field->gadget);
            return err;
        }
    }
    // Holding Shift multiplies the step by ten, and the sum is done in 64 bits so it cannot
    // overflow.
    const int64_t step = int64_t{entry->value} * (os_get_key_state(VK_SHIFT) ? 10 : 1);
    // A select click adds on an up adjuster and subtracts on a down adjuster, and an adjust click
    // reverses both.
    const bool add = (entry->kind == TK_BG_UP) == select;
    int64_t next = add ? int64_t{value} + step : int64_t{value} - step;
    // The transform receives the saturated next value and the signed step, and its result replaces
    // the next value.
    if (entry->transform) next = entry->transform(clamp32(next), clamp32(add ? step : -step));
    // Only the bound in the direction of travel is applied: value 95, step 10 and max 100 give
    // 100.
    next = add ? std::min<int64_t>(next, entry->max) : std::max<int64_t>(next, entry->min);
    const auto result = clamp32(next);
    // A typed value the arrows started from is shown even when the step left it where it was.
    if (result == *entry->variable && value != *entry->variable) return tk_refresh_bound(entry->variable, panes);
    return store(panes, entry->variable, result);
}

// --- sliders ---------------------------------------------------------------------------------

// The slider a slider-like gadget works for, and its track gadget.
tk_bound_gadget* slider_of(tk_pane* pane, tk_bound_gadget* entry, int32_t* out_track)
{
    switch (entry->kind) {
    case TK_BG_SLIDER: *out_track = entry->gadget; return entry;
    // For a slider on a track, the track's gadget number is held in entry->value.
    case TK_BG_SLIDER_ON_TRACK: *out_track = entry->value; return entry;
    case TK_BG_KNOB: {
        tk_bound_gadget* slider = nullptr;
        each_entry(pane, [&](tk_bound_gadget* each) {
            if (each->kind == TK_BG_SLIDER && each->variable == entry->variable) slider = each;
            return slider == nullptr;
        });
        if (slider) *out_track = slider->gadget;
        return slider;
    }
    // A track names its slider through entry->value, which holds the slider's gadget number.
    case TK_BG_TRACK: {
        *out_track = entry->gadget;
        tk_bound_gadget* slider = nullptr;
        each_entry(pane, [&](tk_bound_gadget* each) {
            if (each->gadget == entry->value && is_slider_kind(each->kind)) slider = each;
            return slider == nullptr;
        });
        return slider;
    }
    default: return nullptr;
    }
}

// The slider's value for the screen x (OS units) across TRACK; false for a track of no width.
bool value_at(os_hwnd window, const tk_bound_gadget& slider, int32_t track, int32_t x, int32_t* out_value)
{
    os_rect box;
    // A missing track, or one of zero or negative width, gives no value.
    if (!gadget_rect(window, track, &box) || box.right <= box.left) return false;
    os_point origin{0, 0};
    os_client_to_screen(window, &origin);
    // The pointer x is converted from OS units to pixels and made relative to the track's left
    // edge in client pixels.
    const int64_t across = int64_t{tk_os_to_px_x(x)} - origin.x - box.left;
    const int64_t range = int64_t{slider.max} - slider.min;
    // The mapping is linear and truncates: 50 pixels across a 200-pixel track with min 0 and max
    // 100 gives 25. The clamp pins a pointer outside the track to an end, whichever of min and max
    // is larger.
    int64_t value = across * range / (box.right - box.left) + slider.min;
    value = std::clamp<int64_t>(value, std::min(slider.min, slider.max), std::max(slider.min, slider.max));
    *out_value = static_cast<int32_t>(value);
    // The transform is given a step of 0 here.
    if (slider.transform) *out_value = slider.transform(*out_value, 0);
    return true;
}

// Only one slider drag exists at a time, shared across the file; drag_ended and drag_forget clear
// it.
struct SliderDrag {
    tk_pane* panes;
    int32_t index;
    tk_bound_gadget* slider;
    int32_t track;
} sliding;

tk_err set_slider(tk_pane* panes, int32_t index, tk_bound_gadget* slider, int32_t track, int32_t x)
{
    int32_t value = 0;
    // An unbound slider and a zero-width track are ignored.
    if (!slider->variable || !value_at(panes[index].window, *slider, track, x, &value)) return nullptr;
    return store(panes, slider->variable, value);
}

tk_err drag_moved(void*, void*, const tk_mouse* mouse)
{
    // Drag moves are ignored once the drag has been forgotten or its pane has closed.
    if (!sliding.panes || !sliding.panes[sliding.index].window) return nullptr;
    return set_slider(sliding.panes, sliding.index, sliding.slider, sliding.track, mouse->x);
}

tk_err drag_ended(void*, void*, const tk_box*)
{
    sliding = {};
    return nullptr;
}

// A track drag moves the bar only when it starts near the bar's end: within two thirds of the
// bar's height.
bool near_bar(os_hwnd window, const tk_bound_gadget& slider, int32_t x)
{
    os_rect bar;
    if (!gadget_rect(window, slider.gadget, &bar)) return false;
    os_point origin{0, 0};
    os_client_to_screen(window, &origin);
    const int32_t pointer = tk_os_to_px_x(x) - origin.x;
    // The pointer must be within two thirds of the bar's height of its right end, so a
    // 12-pixel-high bar allows 8 pixels either side.
    return std::abs(pointer - bar.right) * 3 <= (bar.bottom - bar.top) * 2;
}

tk_err slide(tk_pane* panes, int32_t index, tk_bound_gadget* entry, const tk_mouse* mouse)
{
    int32_t track = 0;
    tk_bound_gadget* slider = slider_of(&panes[index], entry, &track);
    // Sliders that are shaded, hidden or read-only ignore the pointer.
    if (!slider || unavailable(*slider) || (slider->flags & TK_BG_READ_ONLY)) return nullptr;
    // A plain click makes the value jump to the pointer.
    if (!drag_button(mouse->buttons)) return set_slider(panes, index, slider, track, mouse->x);
    // A drag on the track that starts away from the bar's end does nothing.
    if (entry->kind == TK_BG_TRACK && !near_bar(panes[index].window, *slider, mouse->x)) return nullptr;
    os_hwnd window = panes[index].window;
    tk_window_state state;
    TK_TRY(tk_get_window_state(window, &state));
    const tk_drag drag{window, TK_DRAG_POINTER, state.visible, state.visible};
    TK_TRY(tk_drag_box(&drag));
    // The drag state is recorded before the handlers are installed, so drag_moved finds it on the
    // first move; the value is set once at the start.
    sliding = {panes, index, slider, track};
    tk_set_drag_handlers(panes, nullptr, drag_ended, drag_moved);
    return set_slider(panes, index, slider, track, mouse->x);
}

// --- clicks ------------------------------------------------------------------------------------

tk_err click(tk_pane* panes, int32_t index, tk_bound_gadget* entry, const tk_mouse* mouse, bool* out_handled,
             int depth)
{
    *out_handled = true;
    const bool select = select_button(mouse->buttons);
    switch (entry->kind) {
    case TK_BG_OPTION:
    case TK_BG_RADIO:
    case TK_BG_RADIO_CLEARABLE:
    case TK_BG_BIT:
    case TK_BG_THREE_WAY:
    case TK_BG_TWO_BIT: {
        // A gadget that reports drags as well reports its click on its own.
        if (drag_button(mouse->buttons)) return nullptr;
        int32_t* variable = entry->variable;
        const int32_t before = variable ? *variable : 0;
        // The new value is written before the changed handler runs, so the handler sees it.
        if (variable) *variable = toggled(*entry, before, select);
        tk_err err = entry->changed ? entry->changed(panes[index].window, panes, mouse) : nullptr;
        // A change refreshes every gadget bound to the variable, while an unchanged value refills
        // just this entry. An error from the handler takes precedence over an error from the
        // refresh.
        if (variable && *variable != before) {
            tk_err refreshed = tk_refresh_bound(variable, panes);
            if (!err) err = refreshed;
        } else if (variable) {
            // A push-button check box does not keep a check it was not given.
            tk_err refreshed = fill_entry(panes, index, entry);
            if (!err) err = refreshed;
        }
        return err;
    }
    case TK_BG_ACTION: {
        if (drag_button(mouse->buttons)) return nullptr;
        int32_t reason = entry->value;
        if (reason == TK_ACTION_OK && os_get_key_state(VK_CONTROL)) reason = TK_REASON_APPLY;
        // Values other than these three close nothing.
        if (reason != TK_ACTION_OK && reason != TK_ACTION_CANCEL && reason != TK_ACTION_APPLY) return nullptr;
        return tk_close_dialogue(panes, reason);
    }
    case TK_BG_UP:
    // Drags on adjusters are ignored.
    case TK_BG_DOWN: return drag_button(mouse->buttons) ? nullptr : adjust(panes, index, entry, select);
    case TK_BG_SLIDER:
    case TK_BG_SLIDER_ON_TRACK:
    case TK_BG_KNOB:
    case TK_BG_TRACK: return slide(panes, index, entry, mouse);
    case TK_BG_ALIAS: {
        // An alias names another gadget of the same pane in entry->value, and the click is
        // replayed on it with the event's gadget rewritten. After eight hops the chain stops.
        tk_bound_gadget* target = tk_bound_entry(panes, index, entry->value);
        if (!target || unavailable(*target) || depth >= alias_depth) return nullptr;
        tk_mouse aliased = *mouse;
        aliased.gadget = target->gadget;
        return click(panes, index, target, &aliased, out_handled, depth + 1);
    }
    // Other kinds report the click as unhandled so that the pane's own click handler receives it.
    default: *out_handled = false; return nullptr;
    }
}

tk_err click_gadget(tk_pane* panes, int32_t index, const tk_mouse* mouse)
{
    tk_bound_gadget* entry = tk_bound_entry(panes, index, mouse->gadget);
    // Clicks on shaded or hidden gadgets are swallowed and never reach the pane handler.
    if (entry && unavailable(*entry)) return nullptr;
    bool handled = false;
    if (entry) TK_TRY(click(panes, index, entry, mouse, &handled, 0));
    // An unhandled click reaches the pane's handler only while the first pane is open.
    if (handled || !panes[0].window || !panes[index].click) return nullptr;
    return panes[index].click(panes[index].window, panes, mouse);
}

// Clicks the first gadget of the pane that answers KEY_CODE; false when there is none.
bool press_key(tk_pane* panes, int32_t index, int32_t key_code, tk_err* out_error)
{
    tk_bound_gadget* found = nullptr;
    each_entry(&panes[index], [&](tk_bound_gadget* entry) {
        // Only options, radios, clearable radios, three-ways and action buttons answer keys, and
        // key 0 means that an entry has no key.
        const bool clickable = entry->kind == TK_BG_OPTION || entry->kind == TK_BG_RADIO || entry->kind == TK_BG_ACTION ||
                               entry->kind == TK_BG_THREE_WAY || entry->kind == TK_BG_RADIO_CLEARABLE;
        if (clickable && entry->key != 0 && entry->key == key_code && !unavailable(*entry)) found = entry;
        return found == nullptr;
    });
    if (!found) return false;
    *out_error = tk_bound_click(panes, index, found->gadget, TK_BUTTON_SELECT, 0, 0);
    return true;
}

bool is_up(int32_t kind) { return kind == TK_BG_UP; }
bool is_down(int32_t kind) { return kind == TK_BG_DOWN; }

}  // namespace

namespace tk_bound {

tk_err pane_click(os_hwnd window, void* ref, const tk_mouse* mouse)
{
    auto* panes = static_cast<tk_pane*>(ref);
    const int32_t index = pane_index(panes, window);
    // Windows that belong to no pane of the dialogue are ignored.
    return index < 0 ? nullptr : click_gadget(panes, index, mouse);
}

tk_err pane_key(os_hwnd window, void* ref, int32_t gadget, int32_t* key_code)
{
    auto* panes = static_cast<tk_pane*>(ref);
    const int32_t index = pane_index(panes, window);
    if (index < 0) return nullptr;
    tk_err err = nullptr;
    const int32_t code = *key_code;
    const tk_bound_gadget* field = tk_bound_entry(panes, index, gadget);
    // Shift is stripped, so Shift+Up also drives an adjuster, whose step then reads Shift as times
    // ten.
    const int32_t arrow = code & ~TK_KEY_SHIFT;
    if (field && is_field_kind(field->kind) && (field->flags & (TK_BG_KEYS_FIRST | TK_BG_ARROW_KEYS)) &&
        (arrow == key_up || arrow == key_down) && !unavailable(*field)) {
        int32_t adjuster_pane = -1;
        tk_bound_gadget* adjuster =
            bound_to(panes, index, field->variable, arrow == key_up ? is_up : is_down, &adjuster_pane);
        if (adjuster) {
            *key_code = TK_KEY_CLAIMED;
            return unavailable(*adjuster) ? nullptr
                                          : tk_bound_click(panes, adjuster_pane, adjuster->gadget, TK_BUTTON_SELECT, 0, 0);
        }
    }
    // Next come the key shortcuts of this pane, then the pane's own key handler.
    if (press_key(panes, index, code, &err)) {
        *key_code = TK_KEY_CLAIMED;
        return err;
    }
    if (panes[index].key) {
        TK_TRY(panes[index].key(window, panes, gadget, key_code));
        if (*key_code == TK_KEY_CLAIMED) return nullptr;
    }
    // Only a later pane falls back to the first pane's shortcuts and key handler, which is passed
    // gadget -1.
    if (index == 0 || !panes[0].window) return nullptr;
    if (press_key(panes, 0, code, &err)) {
        *key_code = TK_KEY_CLAIMED;
        return err;
    }
    return panes[0].key ? panes[0].key(panes[0].window, panes, -1, key_code) : nullptr;
}

tk_err arrow_keys(void* ref, os_hwnd gadget, uint32_t message, os_wparam wparam, os_lparam, bool* claimed,
                  os_lresult* result)
{
    // Only key-down messages for Up and Down are considered.
    if (message != WM_KEYDOWN || (wparam != VK_UP && wparam != VK_DOWN)) return nullptr;
    int32_t code = 0;
    os_hwnd window = os_get_parent(gadget);
    if (!tk_key_code_of_message(message, wparam, &code)) return nullptr;
    // The key goes through pane_key for the parent window, with the gadget's id as the gadget
    // number.
    tk_err err = pane_key(window, ref, static_cast<int32_t>(os_get_window_id(gadget)), &code);
    // A claimed key is consumed with result 0; otherwise the message continues on its way.
    if (code == TK_KEY_CLAIMED) {
        *claimed = true;
        *result = 0;
    }
    return err;
}

void drag_forget(const tk_pane* panes)
{
    // A drag belonging to another dialogue is left running.
    if (sliding.panes != panes) return;
    // The drag box is cancelled before the state is cleared.
    tk_drag_box(nullptr);
    sliding = {};
}

}  // namespace tk_bound

tk_err tk_bound_click(tk_pane* panes, int32_t index, int32_t gadget, int32_t buttons, int32_t x, int32_t y)
{
    // An out-of-range index or a closed pane is ignored.
    if (index < 0 || index >= pane_count(panes) || !panes[index].window) return nullptr;
    // A mouse event is built at X, Y on the pane's window and sent down the same path as a real
    // click.
    const tk_mouse mouse{x, y, buttons, panes[index].window, gadget};
    return click_gadget(panes, index, &mouse);
}
