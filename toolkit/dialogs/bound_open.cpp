// Opening and closing bound dialogues: panes made from their templates and placed, their handlers
// registered and removed, the caret kept for the dialogue that was active before.
#include <algorithm>

#include "platform/os_window.h"
#include "toolkit/dialogs/bound_internal.h"
#include "toolkit/dialogs/dialog.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/scroll.h"
#include "toolkit/windows/subclass.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"

namespace {

using namespace tk_bound;

// Close-box handler registered for dialogue-type first panes; REF is the pane array, and the close
// counts as an ordinary cancel.
tk_err window_closed(os_hwnd, void* ref) { return tk_close_dialogue(static_cast<tk_pane*>(ref), TK_REASON_CANCEL); }

// Handler for the owner window closing; it cancels by force, which close handlers can tell apart
// from the close box by the reason.
tk_err owner_closed(os_hwnd, void* ref)
{
    return tk_close_dialogue(static_cast<tk_pane*>(ref), TK_REASON_FORCED_CANCEL);
}

void remove_handlers(tk_pane* panes, int32_t count);

// The first pane's window destroyed from outside (its owner deleted without being closed first):
// the dialogue is cancelled by force and forgets its windows, which go with it.
tk_err first_destroyed(os_msg* message, void* ref, bool*, os_lresult*, bool*)
{
    auto* panes = static_cast<tk_pane*>(ref);
    // Messages for any window other than the first pane's pass through with no error.
    if (panes[0].window != message->hwnd) return nullptr;
    const int32_t count = pane_count(panes);
    tk_err first = nullptr;
    // Close handlers run from the last pane to the first, all of them even after an error; only
    // the first error is returned.
    for (int32_t i = count - 1; i >= 0; --i) {
        if (!panes[i].close) continue;
        tk_err err = panes[i].close(panes, TK_REASON_FORCED_CANCEL);
        if (!first) first = err;
    }
    // The windows go with the first one.
    remove_handlers(panes, count);
    // With every window pointer null, tk_dialogue_is_open reports false and a later
    // tk_close_dialogue returns at once, so nothing tries to delete these windows again.
    for (int32_t i = 0; i < count; ++i) panes[i].window = nullptr;
    return first;
}

// Combo box notifications go to their entries.
tk_err combo_command(os_msg* message, void* ref, bool*, os_lresult*, bool*)
{
    auto* panes = static_cast<tk_pane*>(ref);
    // For WM_COMMAND the lParam holds the control's window and the high word of wParam its
    // notification code; the control's id is the gadget number looked up in the pane.
    auto control = reinterpret_cast<os_hwnd>(message->lparam);
    const int32_t index = pane_index(panes, message->hwnd);
    // pane_index gives -1 for a window outside the dialogue, and a command with no control in
    // lParam has no entry to go to.
    if (!control || index < 0) return nullptr;
    tk_bound_gadget* entry = tk_bound_entry(panes, index, static_cast<int32_t>(os_get_window_id(control)));
    if (!entry || entry->kind != TK_BG_COMBO || !entry->combo) return nullptr;
    int32_t result = 0;
    return entry->combo(os_high_word(message->wparam), message->hwnd, entry, &result);
}

bool has_combo(tk_pane* pane)
{
    bool found = false;
    // The callback returns false once a combo is found, so the walk ends at the first one.
    each_entry(pane, [&](tk_bound_gadget* entry) {
        found = entry->kind == TK_BG_COMBO;
        return !found;
    });
    return found;
}

bool keys_come_first(const tk_bound_gadget& entry) { return (entry.flags & TK_BG_KEYS_FIRST) != 0; }
// A field whose Up and Down alone come to the pane.
bool arrows_come_first(const tk_bound_gadget& entry)
{
    // Fields marked to take keys first are excluded here, so no gadget gets both subclasses.
    return !keys_come_first(entry) && is_field_kind(entry.kind) && (entry.flags & TK_BG_ARROW_KEYS);
}

// Registers (ON) or removes the handlers of pane INDEX. Removing goes on past errors.
tk_err pane_handlers(tk_pane* panes, int32_t index, bool on)
{
    tk_pane* pane = &panes[index];
    os_hwnd window = pane->window;
    void* key = reinterpret_cast<void*>(static_cast<intptr_t>(pane->template_key));
    tk_err first = nullptr;
    // While registering, the first error makes step return false and later steps are skipped;
    // while removing, step always returns true so every removal runs and only the first error is
    // kept.
    auto step = [&](tk_err err) {
        if (err && !first) first = err;
        return on ? first == nullptr : true;
    };
    if (on) {
        if (!step(tk_register_click(window, panes, pane_click))) return first;
        if (!step(tk_register_key(window, panes, pane_key))) return first;
        if (pane->redraw && !step(tk_register_redraw(window, panes, pane->redraw))) return first;
        // A pane without a help handler still has its entry, so that the help table answers for it.
        if (!step(tk_register_help(window, key, pane->help))) return first;
        if ((pane->flags & TK_PANE_FOCUS_CHANGES) && !step(tk_register_gadget_focus(window, panes, focus_changed)))
            return first;
        if ((pane->flags & TK_PANE_TEXT_CHANGES) && !step(tk_register_gadget_changed(window, panes, text_changed)))
            return first;
        if (has_combo(pane) && !step(tk_register_wpfilter_msg(WM_COMMAND, window, panes, combo_command))) return first;
        // The callback returns what step returns, so during registering the walk ends at the first
        // subclass that fails.
        each_entry(pane, [&](tk_bound_gadget* entry) {
            if (keys_come_first(*entry)) return step(tk_subclass_gadget_keys(window, entry->gadget));
            if (arrows_come_first(*entry)) return step(tk_subclass_gadget(window, entry->gadget, panes, arrow_keys));
            return true;
        });
        return first;
    }
    step(tk_deregister_click(window, panes, pane_click));
    step(tk_deregister_key(window, panes, pane_key));
    if (pane->redraw) step(tk_deregister_redraw(window, panes, pane->redraw));
    step(tk_deregister_help(window, key, pane->help));
    // These three are removed whatever the pane's flags or combos, although registering them
    // depended on those.
    step(tk_deregister_gadget_focus(window, panes, focus_changed));
    step(tk_deregister_gadget_changed(window, panes, text_changed));
    step(tk_deregister_wpfilter_msg(WM_COMMAND, window, panes, combo_command));
    each_entry(pane, [&](tk_bound_gadget* entry) {
        if (keys_come_first(*entry)) step(tk_unsubclass_gadget_keys(window, entry->gadget));
        if (arrows_come_first(*entry)) step(tk_unsubclass_gadget(window, entry->gadget, panes, arrow_keys));
        return true;
    });
    return first;
}

// Puts pane INDEX over the first pane's placeholder gadget, at least as large as it, and makes that
// size its extent.
tk_err place_over_placeholder(tk_pane* panes, int32_t index)
{
    os_hwnd window = panes[index].window;
    os_hwnd first = panes[0].window;
    os_hwnd placeholder = os_get_dlg_item(first, panes[index].placeholder);
    if (!placeholder) return tk_os_last_error_always("GetDlgItem", "%d", panes[index].placeholder);
    os_rect box, own;
    os_get_window_rect(placeholder, &box);
    os_get_client_rect(window, &own);
    // The pane grows to cover the placeholder but never shrinks: a 200 by 100 placeholder and a
    // 150 by 120 pane give 200 by 120.
    const int32_t width = std::max(box.right - box.left, own.right - own.left);
    const int32_t height = std::max(box.bottom - box.top, own.bottom - own.top);
    os_point at{box.left, box.top};
    // The placeholder's rectangle is in screen coordinates; for a pane with a parent it is turned
    // into that parent's client coordinates before the move.
    if (os_hwnd parent = os_get_parent(window)) os_screen_to_client(parent, &at);
    if (!os_set_window_pos(window, reinterpret_cast<os_hwnd>(OS_HWND_TOP), at.x, at.y, width, height,
                           SWP_NOACTIVATE | SWP_SHOWWINDOW))
        return tk_os_last_error_always("SetWindowPos", nullptr);
    // The extent runs from (0, -height) to (width, 0) in OS units, the pane's area measured down
    // from its top left.
    return tk_set_extent(window, 0, -tk_px_to_os_dy(height), tk_px_to_os_x(width), 0);
}

// Opens pane INDEX (not the first) where its template put it, on top.
tk_err open_in_place(os_hwnd window)
{
    tk_window_state state;
    TK_TRY(tk_get_window_state(window, &state));
    state.behind = TK_BEHIND_TOP;
    return tk_open_window(&state);
}

tk_err make_pane(tk_pane* panes, int32_t index, os_hwnd parent)
{
    tk_pane* pane = &panes[index];
    // The first pane is owned by PARENT and every later pane by the first pane's window, so the
    // first must already exist; panes are made in index order.
    TK_TRY(tk_create_window(pane->template_key, nullptr, &pane->window, index == 0 ? parent : panes[0].window));
    if (pane->flags & TK_PANE_IN_PLACEHOLDER) {
        TK_TRY(place_over_placeholder(panes, index));
    } else if (index > 0) {
        TK_TRY(open_in_place(pane->window));
    }
    // The extent is read from the window record after placing, so it reflects the extent
    // place_over_placeholder set.
    if (const tk_window* record = tk_window_record(pane->window))
        pane->extent = tk_box{record->extent_xmin, record->extent_ymin, record->extent_xmax, record->extent_ymax};
    tk_err err = nullptr;
    each_entry(pane, [&](tk_bound_gadget* entry) {
        // Shading stops at the first gadget that fails, and that error is returned.
        if (entry->flags & TK_BG_SHADED) err = tk_shade_gadget(pane->window, entry->gadget, true);
        return err == nullptr;
    });
    return err;
}

// Fills the gadgets of pane INDEX and sets up its combo boxes; *FIRST_FIELD becomes its first
// available text field when none was found yet.
tk_err prepare_pane(tk_pane* panes, int32_t index, const tk_bound_gadget** first_field, int32_t* field_pane)
{
    tk_pane* pane = &panes[index];
    tk_err err = nullptr;
    each_entry(pane, [&](tk_bound_gadget* entry) {
        if (entry->kind == TK_BG_COMBO) {
            if (entry->flags & TK_BG_EXTENDED_COMBO)
                os_send_message(os_get_dlg_item(pane->window, entry->gadget), CB_SETEXTENDEDUI, 1, 0);
            int32_t result = 0;
            // The combo's setup runs before fill_entry, so its list is in place before its value
            // is shown; an error here skips the fill and ends the walk.
            if (entry->combo) err = entry->combo(TK_COMBO_INIT, pane->window, entry, &result);
        }
        if (!err) err = fill_entry(panes, index, entry);
        // FIRST_FIELD is shared across all panes, so only the earliest available text field of the
        // earliest pane is kept; unavailable fields are passed over.
        if (!*first_field && is_field_kind(entry->kind) && !unavailable(*entry)) {
            *first_field = entry;
            *field_pane = index;
        }
        return err == nullptr;
    });
    return err;
}

// Removes every handler of the dialogue.
void remove_handlers(tk_pane* panes, int32_t count)
{
    drag_forget(panes);
    if (panes[0].window) {
        // The destroy filter is registered for every pane type and the close and owner-closed
        // handlers only for dialogue-type first panes; removal follows the same split.
        tk_deregister_wpfilter_msg(WM_DESTROY, panes[0].window, panes, first_destroyed);
        if (panes[0].type == TK_PANE_DIALOGUE) {
            tk_deregister_close(panes[0].window, panes, window_closed);
            tk_deregister_owner_closed(panes[0].window, panes, owner_closed);
        }
    }
    // Pane handlers are removed last pane first, and only for panes whose window was made.
    for (int32_t i = count - 1; i >= 0; --i)
        if (panes[i].window) pane_handlers(panes, i, false);
}

// Removes every handler and deletes every window of the dialogue (the panes made so far). ERR, the
// error that made it necessary (or null), is kept from what taking down may make, and returned.
tk_err take_down(tk_pane* panes, int32_t count, tk_err err = nullptr)
{
    // KEPT holds ERR aside while the steps below may raise errors of their own, so ERR and not one
    // of those is what returns.
    static tk_error_block kept;
    err = tk_error_keep(&kept, nullptr, err);
    // Dialogues opened from this one go first, through their own closing.
    if (panes[0].window) tk_close_window(panes[0].window);
    remove_handlers(panes, count);
    for (int32_t i = count - 1; i >= 0; --i) {
        // A window may already be gone, destroyed along with the first one, so it is deleted only
        // while it still exists; every pointer is cleared either way.
        if (panes[i].window && os_is_window(panes[i].window)) tk_delete_window(panes[i].window);
        panes[i].window = nullptr;
    }
    return err;
}

tk_err bad_pane_type(int32_t type) { return tk_make_error_f(TK_ERR_BAD_PANE_TYPE, type); }

}  // namespace

namespace tk_bound {

// Before the first open the stored count may be 0 or less; the dialogue then counts as one pane.
int32_t pane_count(const tk_pane* panes) { return std::max(panes[0].count, 1); }

int32_t pane_index(const tk_pane* panes, os_hwnd window)
{
    // -1 means the window is null or belongs to no pane of this dialogue.
    if (!window) return -1;
    for (int32_t i = 0; i < pane_count(panes); ++i)
        if (panes[i].window == window) return i;
    return -1;
}

}  // namespace tk_bound

tk_bound_gadget* tk_bound_entry(tk_pane* panes, int32_t index, int32_t gadget)
{
    // An out-of-range index, such as the -1 from pane_index, gives null rather than reading
    // outside the array.
    if (index < 0 || index >= pane_count(panes)) return nullptr;
    tk_bound_gadget* found = nullptr;
    each_entry(&panes[index], [&](tk_bound_gadget* entry) {
        if (entry->gadget == gadget) found = entry;
        return found == nullptr;
    });
    return found;
}

bool tk_dialogue_is_open(const tk_pane* panes) { return panes[0].window != nullptr; }

tk_err tk_open_dialogue(tk_pane* panes, int32_t count, os_hwnd parent)
{
    count = std::max(count, 1);
    // Already open: COUNT is ignored, the gadgets are refilled from their variables unless the
    // first pane keeps them, and the dialogue is brought to the top.
    if (panes[0].window) {
        if (!(panes[0].flags & TK_PANE_KEEP_GADGETS))
            for (int32_t i = 0; i < pane_count(panes); ++i)
                TK_TRY(fill_pane(panes, i));
        TK_TRY(open_in_place(panes[0].window));
        if (panes[0].type == TK_PANE_DIALOGUE) os_set_active_window(panes[0].window);
        return nullptr;
    }
    // Every pane type is checked before any window is made, so a bad type leaves nothing to take
    // down.
    for (int32_t i = 0; i < count; ++i)
        if (panes[i].type != TK_PANE_DIALOGUE && panes[i].type != TK_PANE_EMBEDDED) return bad_pane_type(panes[i].type);
    panes[0].count = count;
    tk_caret caret;
    // The caret is read before any new window takes the focus and is stored only once opening
    // succeeds; tk_close_dialogue puts it back.
    tk_get_caret(&caret);

    tk_err err = nullptr;
    // All windows are made before any is filled, since later panes are owned by the first and
    // placeholders are gadgets of the first.
    for (int32_t i = 0; i < count && !err; ++i) err = make_pane(panes, i, parent);
    if (err) return take_down(panes, count, err);
    const tk_bound_gadget* first_field = nullptr;
    int32_t field_pane = -1;
    // Each pane is filled and then gets its handlers, pane by pane; the loop stops at the first
    // error.
    for (int32_t i = 0; i < count && !err; ++i) {
        err = prepare_pane(panes, i, &first_field, &field_pane);
        if (!err) err = pane_handlers(panes, i, true);
    }
    if (!err) err = tk_register_wpfilter_msg(WM_DESTROY, panes[0].window, panes, first_destroyed);
    if (!err && panes[0].type == TK_PANE_DIALOGUE) {
        err = tk_register_close(panes[0].window, panes, window_closed);
        if (!err) err = tk_register_owner_closed(panes[0].window, panes, owner_closed);
        // Only dialogue-type first panes are centred, activated and given a caret; embedded panes
        // stay where make_pane put them.
        if (!err) err = tk_open_centred(panes[0].window, 0);
        if (!err) {
            os_set_active_window(panes[0].window);
            // The first available text field gets its whole text selected unless the first pane
            // asks for no caret; otherwise the caret goes to the window with no gadget (-1).
            if (first_field && !(panes[0].flags & TK_PANE_NO_CARET))
                err = tk_select_all(panes[field_pane].window, first_field->gadget);
            else
                err = tk_set_caret(panes[0].window, -1, -1, -1);
        }
    }
    // Removing handlers that were never registered is harmless.
    if (err) return take_down(panes, count, err);
    panes[0].caret = caret;
    return nullptr;
}

tk_err tk_close_dialogue(tk_pane* panes, int32_t reason)
{
    if (!panes[0].window) return nullptr;
    const int32_t count = pane_count(panes);
    const bool cancel = reason == TK_REASON_CANCEL || reason == TK_REASON_FORCED_CANCEL;
    static tk_error_block kept;
    tk_err err = nullptr;
    // Cancelling reads no fields; every close handler runs last pane first, and tk_error_keep
    // keeps the first error from being replaced by later ones.
    if (cancel) {
        for (int32_t i = count - 1; i >= 0; --i) {
            if (!panes[i].close) continue;
            err = tk_error_keep(&kept, err, panes[i].close(panes, reason));
        }
    } else {
        // Otherwise the fields are read and stored together, then check and close handlers run; an
        // error leaves the dialogue open unless the close is forced.
        err = apply_and_close_handlers(panes, reason);
        if (err && reason != TK_REASON_FORCED_CLOSE) return err;
        // Apply commits the values but leaves the dialogue open.
        if (reason == TK_REASON_APPLY) return err;
    }
    // A close handler may have closed the dialogue itself.
    if (!panes[0].window) return err;
    const tk_caret caret = panes[0].caret;
    // The earlier caret comes back on every close except OK with TK_PANE_KEEP_CARET.
    const bool restore = !(reason == TK_REASON_OK && (panes[0].flags & TK_PANE_KEEP_CARET));
    err = take_down(panes, count, err);
    // The caret's window may have been destroyed while the dialogue was open, so it is checked
    // first; its top-level ancestor is activated before the caret is set in it.
    if (restore && caret.window && os_is_window(caret.window)) {
        os_hwnd top = caret.window;
        while (os_get_parent(top)) top = os_get_parent(top);
        os_set_active_window(top);
        tk_set_caret(caret.window, caret.gadget, caret.start, caret.end);
    }
    return err;
}
