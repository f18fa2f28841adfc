// Toolkit window records and their list.
#include "toolkit/windows/window.h"

#include "platform/os_window.h"
#include "toolkit/base/heap.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/scroll.h"

namespace {

// Head of the doubly linked list of records, newest first.
tk_window* first = nullptr;
// Copied into each record created from now on.
os_hwnd creation_owner = nullptr;
constexpr int slot_count = 16;
// An in-use slot holds the record its walk returns next, so freeing that record can move the slot
// on.
tk_window* slots[slot_count];
bool slot_used[slot_count];

}  // namespace

tk_window* tk_window_record(os_hwnd window)
{
    if (!os_is_window(window)) return nullptr;
    // User data may hold anything, so the candidate is compared by address with every live record
    // before it is used, and the record must name this window.
    auto* candidate = reinterpret_cast<tk_window*>(os_get_user_data(window));
    // Gadgets keep other things there (an abx gadget its font): only a live record is read.
    for (tk_window* record = first; record && candidate; record = record->next)
        if (record == candidate) return record->window == window ? record : nullptr;
    return nullptr;
}

tk_err tk_window_record_create(os_hwnd window)
{
    tk_window* record = nullptr;
    // On allocation failure the error is returned before the window's user data is touched.
    TK_TRY(tk_heap_alloc(&record, sizeof(tk_window)));
    record->style = os_get_window_style(window);
    record->window = window;
    record->owner = creation_owner;
    record->next = first;
    if (first) first->previous = record;
    first = record;
    // Stores the record where tk_window_record looks for it.
    os_set_user_data(window, reinterpret_cast<intptr_t>(record));
    return nullptr;
}

void tk_window_record_free(os_hwnd window)
{
    tk_window* record = tk_window_record(window);
    if (!record) return;
    // A walk that parked this record continues with its successor: with A, B, C listed and a walk
    // at A, B is parked; freeing B parks C.
    for (int i = 0; i < slot_count; ++i)
        if (slot_used[i] && slots[i] == record) slots[i] = record->next;
    if (record->previous) record->previous->next = record->next;
    if (record->next) record->next->previous = record->previous;
    if (first == record) first = record->next;
    // Cleared so the freed address is never read back through the window.
    os_set_user_data(window, 0);
    tk_heap_free(&record);
}

os_hwnd tk_set_creation_owner(os_hwnd owner)
{
    os_hwnd previous = creation_owner;
    creation_owner = owner;
    return previous;
}

tk_window* tk_window_first() { return first; }

tk_window* tk_window_walk_begin(tk_window_walk* walk)
{
    walk->slot = -1;
    // Claims the first free slot; with all sixteen taken the slot stays -1 and the walk follows
    // next pointers directly.
    for (int i = 0; i < slot_count; ++i) {
        if (!slot_used[i]) {
            slot_used[i] = true;
            walk->slot = i;
            break;
        }
    }
    walk->current = nullptr;
    if (!first) return nullptr;
    walk->current = first;
    // Parks the successor rather than the returned record, so the caller may free the current
    // record and walk_next still knows where to go.
    if (walk->slot >= 0) slots[walk->slot] = first->next;
    return first;
}

tk_window* tk_window_walk_next(tk_window_walk* walk)
{
    // The parked pointer has been moved on if the record after the current one was freed.
    tk_window* next = walk->slot >= 0 ? slots[walk->slot] : (walk->current ? walk->current->next : nullptr);
    walk->current = next;
    // Parks the successor of the new current record, or null at the end of the list.
    if (walk->slot >= 0) slots[walk->slot] = next ? next->next : nullptr;
    return next;
}

void tk_window_walk_end(tk_window_walk* walk)
{
    // Releases the slot; a walk that is never ended keeps its slot taken for good.
    if (walk->slot >= 0) slot_used[walk->slot] = false;
    walk->slot = -1;
}

uint32_t tk_get_window_flags(os_hwnd window)
{
    tk_window* record = tk_window_record(window);
    return record ? record->flags : 0;
}

void tk_set_window_flags(os_hwnd window, uint32_t set, uint32_t clear)
{
    // Clear is applied before set, so a bit named in both ends up set.
    if (tk_window* record = tk_window_record(window)) record->flags = (record->flags & ~clear) | set;
}

tk_err tk_get_window_state(os_hwnd window, tk_window_state* out_state)
{
    os_rect client;
    if (!os_get_client_rect(window, &client)) return tk_os_last_error_always("GetClientRect", nullptr);
    os_point top_left{0, 0};
    os_point bottom_right{client.right, client.bottom};
    os_client_to_screen(window, &top_left);
    // Screen pixel y grows downward, so the bottom pixel edge gives ymin and the top gives ymax.
    os_client_to_screen(window, &bottom_right);
    *out_state = tk_window_state{};
    out_state->window = window;
    out_state->visible = tk_box{tk_px_to_os_x(top_left.x), tk_screen_px_to_os_y(bottom_right.y),
                                tk_px_to_os_x(bottom_right.x), tk_screen_px_to_os_y(top_left.y)};
    // From the scroll bars, or from the record for an axis without one.
    tk_scroll_axis x_axis;
    tk_scroll_axis y_axis;
    // A window without a record and without bars reads zero on both axes.
    TK_TRY(tk_scroll_axis_read(window, TK_AXIS_X, &x_axis));
    TK_TRY(tk_scroll_axis_read(window, TK_AXIS_Y, &y_axis));
    out_state->scroll_x = x_axis.pos;
    // The vertical position is minus the work-area y of the top edge: a top edge at y -200 reads
    // as position 200 and is reported as -200.
    out_state->scroll_y = -y_axis.pos;
    os_hwnd above = os_get_window_above(window);
    // With no window above it, the window is reported as on top.
    out_state->behind = above ? reinterpret_cast<intptr_t>(above) : TK_BEHIND_TOP;
    uint32_t flags = TK_STATE_ALWAYS;
    if (os_is_window_visible(window)) flags |= TK_STATE_SHOWN;
    if (os_is_zoomed(window)) flags |= TK_STATE_MAXIMISED;
    if (os_is_iconic(window)) flags |= TK_STATE_MINIMISED;
    // Set by open_window while SetWindowPos runs, so a state read from inside that move reports
    // the move.
    if (tk_get_window_flags(window) & TK_WF_POSITIONING) flags |= TK_STATE_POSITIONING;
    out_state->flags = flags;
    return nullptr;
}
