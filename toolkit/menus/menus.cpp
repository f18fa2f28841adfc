// The menu registry: tables of entries, paths, handlers, run-time menus, and the window
// procedure's menu messages.
#include "toolkit/menus/menus.h"

#include "platform/os_window.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/parts.h"

namespace {

// Registered tables, newest first; each table ends with an entry whose key is -1.
tk_menu_list* lists = nullptr;
// Key of the menu last opened, popped up or highlighted; menu choices are sent to its root's
// select handler.
int32_t current = 0;

// Searches every table, newest first, and the first entry holding MENU wins.
tk_menu_entry* find_by_menu(os_hmenu menu)
{
    if (!menu) return nullptr;
    for (tk_menu_list* node = lists; node; node = node->next)
        for (tk_menu_entry* entry = node->table; entry->key != -1; ++entry)
            if (entry->menu == menu) return entry;
    return nullptr;
}

// Only real positions 0-31 can be marked as added separators.
bool marked(uint32_t mask, int32_t position) { return position >= 0 && position < 32 && (mask & (1u << position)); }

// The real position of logical position LOGICAL in a menu whose added separators are MASK.
int32_t real_position(uint32_t mask, int32_t logical)
{
    if (mask == 0) return logical;
    int32_t real = 0;
    int32_t remaining = logical;
    while (real < 32) {
        if (!marked(mask, real)) {
            if (remaining == 0) return real;
            --remaining;
        }
        ++real;
    }
    return real + remaining;
}

// The logical position of real position REAL.
int32_t logical_position(uint32_t mask, int32_t real)
{
    int32_t below = 0;
    for (int32_t i = 0; i < real && i < 32; ++i)
        if (marked(mask, i)) ++below;
    return real - below;
}

// A resource entry loads its own menu. Other entries take the submenu at their position in the
// parent's menu, so a parent must have its menu before its children are made; with no parent found
// the entry's menu is left as it is.
tk_err make_entry_menu(tk_menu_entry* entry)
{
    if (entry->resource) return tk_menu_load(entry->resource, &entry->menu);
    tk_menu_entry* parent = tk_menu_find(entry->parent);
    if (!parent) return nullptr;
    entry->menu = parent->menu ? os_get_sub_menu(parent->menu, real_position(parent->separators, entry->position))
                               : nullptr;
    return nullptr;
}

// Detaches every entry below KEY (their menus went with it).
void detach_children(int32_t key, int depth = 0)
{
    // The depth cap ends the recursion if the parent links form a loop.
    if (depth > TK_MENU_PATH_SLOTS) return;
    for (tk_menu_list* node = lists; node; node = node->next) {
        for (tk_menu_entry* entry = node->table; entry->key != -1; ++entry) {
            // An entry that names itself as parent is skipped, which would otherwise recurse on
            // the same key.
            if (entry->parent != key || entry->key == key) continue;
            entry->parent = 0;
            entry->position = 0;
            entry->menu = nullptr;
            entry->separators = 0;
            detach_children(entry->key, depth + 1);
        }
    }
}

void change_state(int32_t key, int32_t command, uint32_t bits, bool set)
{
    tk_menu_entry* entry = tk_menu_find(key);
    if (!entry || !entry->menu) return;
    // The state is read first and only BITS are changed, so the item's other state bits are kept;
    // COMMAND is looked up by command id, not by position.
    os_menu_item_info info{OS_MIIM_STATE, 0, 0, nullptr, 0};
    if (!os_get_menu_item_info(entry->menu, static_cast<uint32_t>(command), false, &info)) return;
    info.mask = OS_MIIM_STATE;
    info.state = set ? (info.state | bits) : (info.state & ~bits);
    os_set_menu_item_info(entry->menu, static_cast<uint32_t>(command), false, &info);
}

void menu_opening(os_hwnd window, os_hmenu menu, int32_t position)
{
    tk_menu_entry* entry = find_by_menu(menu);
    if (!entry) return;
    tk_menu_entry* parent = entry->parent ? tk_menu_find(entry->parent) : nullptr;
    // The position the platform gives counts the added separators, so it is turned into a logical
    // one; an entry without a parent keeps the raw position.
    entry->position = parent ? logical_position(parent->separators, position) : position;
    current = entry->key;
    int32_t path[TK_MENU_PATH_SLOTS];
    // The path ends in -1 where a command would go, since nothing has been chosen yet.
    tk_menu_entry* root = tk_menu_build_path(entry->key, -1, path);
    if (root && root->prepare) tk_report_handler_error(root->prepare(path, menu, window));
}

}  // namespace

tk_err tk_menu_register(tk_menu_entry* table, tk_menu_list* node)
{
    // A node registered again (a second start-up) moves to the front instead of looping.
    for (tk_menu_list** link = &lists; *link; link = &(*link)->next) {
        if (*link == node) {
            *link = node->next;
            break;
        }
    }
    node->table = table;
    node->next = lists;
    lists = node;
    // Stops at the first entry that fails; the node stays registered and entries before it keep
    // their menus.
    for (tk_menu_entry* entry = table; entry->key != -1; ++entry) TK_TRY(make_entry_menu(entry));
    return nullptr;
}

void tk_menu_clear()
{
    // The registry is forgotten without destroying any menu or touching the nodes.
    lists = nullptr;
    current = 0;
}

tk_menu_entry* tk_menu_find(int32_t key)
{
    for (tk_menu_list* node = lists; node; node = node->next)
        for (tk_menu_entry* entry = node->table; entry->key != -1; ++entry)
            if (entry->key == key) return entry;
    return nullptr;
}

void tk_menu_set_handlers(int32_t key, tk_menu_select_fn select, tk_menu_prepare_fn prepare)
{
    if (tk_menu_entry* entry = tk_menu_find(key)) {
        entry->select = select;
        entry->prepare = prepare;
    }
}

void tk_menu_tick(int32_t key, int32_t command, bool on) { change_state(key, command, OS_MF_CHECKED, on); }

void tk_menu_enable(int32_t key, int32_t command, bool on)
{
    // Turning an item off both greys and disables it; turning it on clears both.
    change_state(key, command, OS_MF_GRAYED | OS_MF_DISABLED, !on);
}

tk_err tk_menu_popup(os_hwnd window, int32_t key)
{
    tk_menu_entry* entry = tk_menu_find(key);
    if (!entry) return nullptr;
    // Set before the menu is shown, so a choice made from it goes to this entry's handlers.
    current = key;
    os_point at{0, 0};
    os_get_cursor_pos(&at);
    if (!os_track_popup_menu(entry->menu, at.x, at.y, window)) return tk_os_last_error_always("TrackPopupMenuEx", nullptr);
    return nullptr;
}

tk_err tk_menu_bar_set(os_hwnd window, int32_t key)
{
    tk_menu_entry* entry = tk_menu_find(key);
    if (!entry) return nullptr;
    if (!os_set_menu(window, entry->menu)) return tk_os_last_error_always("SetMenu", nullptr);
    return nullptr;
}

tk_err tk_menu_bar_remove(os_hwnd window)
{
    if (!os_set_menu(window, nullptr)) return tk_os_last_error_always("SetMenu", nullptr);
    return nullptr;
}

tk_err tk_menu_rebuild(int32_t key, tk_menu_select_fn select, tk_menu_prepare_fn prepare)
{
    tk_menu_entry* entry = tk_menu_find(key);
    if (!entry) return nullptr;
    // The old menu is cleared from the entry before it is destroyed, so a failed destroy leaves no
    // stale handle in the entry.
    if (entry->menu) {
        os_hmenu old = entry->menu;
        entry->menu = nullptr;
        if (!os_destroy_menu(old)) return tk_os_last_error_always("DestroyMenu", nullptr);
    }
    // Entries below this key lose their menus, which lived inside the old menu.
    detach_children(key);
    entry->separators = 0;
    entry->parent = 0;
    entry->position = 0;
    entry->select = select;
    entry->prepare = prepare;
    entry->menu = os_create_popup_menu();
    if (!entry->menu) return tk_os_last_error_always("CreatePopupMenu", nullptr);
    return nullptr;
}

tk_err tk_menu_add_item(int32_t key, const char* text, uint32_t flags, int32_t command)
{
    tk_menu_entry* entry = tk_menu_find(key);
    if (!entry) return nullptr;
    // The new item's real position is the current count, so the separator after it goes at count +
    // 1.
    int count = os_get_menu_item_count(entry->menu);
    if (count < 0) return tk_os_last_error_always("GetMenuItemCount", nullptr);
    uint32_t item_flags = OS_MF_STRING;
    if (flags & TK_MENU_GREYED) item_flags |= OS_MF_GRAYED;
    if (flags & TK_MENU_TICKED) item_flags |= OS_MF_CHECKED;
    if (!os_append_menu(entry->menu, item_flags, static_cast<uintptr_t>(static_cast<uint32_t>(command)), text))
        return tk_os_last_error_always("AppendMenu", nullptr);
    if (flags & TK_MENU_SEPARATOR_AFTER) {
        // With an empty menu the item goes at 0 and the separator at 1, so bit 1 is marked;
        // separators at 32 or above are not tracked.
        if (count + 1 < 32) entry->separators |= 1u << (count + 1);
        if (!os_append_menu(entry->menu, OS_MF_SEPARATOR, 0, nullptr)) return tk_os_last_error_always("AppendMenu", nullptr);
    }
    return nullptr;
}

tk_err tk_menu_attach(int32_t key, int32_t parent_key, int32_t position)
{
    tk_menu_entry* entry = tk_menu_find(key);
    if (!entry) return nullptr;
    // A top-level entry only records where it sits; no menu is changed.
    if (parent_key == 0) {
        entry->parent = 0;
        entry->position = position;
        return nullptr;
    }
    tk_menu_entry* parent = tk_menu_find(parent_key);
    if (!parent || !parent->menu || !entry->menu) return nullptr;
    entry->parent = parent_key;
    entry->position = position;
    os_menu_item_info info{OS_MIIM_SUBMENU, 0, 0, entry->menu, 0};
    // The item is found by its real position, since the flag passed here selects lookup by
    // position.
    uint32_t real = static_cast<uint32_t>(real_position(parent->separators, position));
    if (!os_set_menu_item_info(parent->menu, real, true, &info)) return tk_os_last_error_always("SetMenuItemInfo", nullptr);
    return nullptr;
}

int32_t tk_menu_current() { return current; }

// Walks from KEY up to its root: C at position 2 under B, which is at position 1 under root A,
// with VALUE 5 gives path 1, 2, 5, -1 and returns A, whose handlers are then used. Unused slots
// stay -1.
tk_menu_entry* tk_menu_build_path(int32_t key, int32_t value, int32_t* path)
{
    for (int i = 0; i < TK_MENU_PATH_SLOTS; ++i) path[i] = -1;
    tk_menu_entry* entry = tk_menu_find(key);
    if (!entry) return nullptr;
    int32_t slots[TK_MENU_PATH_SLOTS];
    int slot = TK_MENU_PATH_SLOTS - 1;
    slots[slot--] = -1;
    slots[slot] = value;
    // Up through the parents; a chain longer than the path (or a loop) stops at the path's start.
    while (entry->parent != 0 && slot > 0) {
        slots[--slot] = entry->position;
        tk_menu_entry* parent = tk_menu_find(entry->parent);
        if (!parent) break;
        entry = parent;
    }
    for (int i = slot; i < TK_MENU_PATH_SLOTS; ++i) path[i - slot] = slots[i];
    return entry;
}

// --- the window procedure's menu messages --------------------------------------------------------

bool tk_part_window_has_menu_bar(os_hwnd window) { return os_get_menu(window) != nullptr; }

void tk_part_menu_message(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    if (message == WM_INITMENUPOPUP) {
        // The low word of lparam is the popup's position within its parent menu.
        menu_opening(window, reinterpret_cast<os_hmenu>(wparam), os_low_word(static_cast<uintptr_t>(lparam)));
        return;
    }
    if (message != WM_MENUSELECT) return;
    auto menu = reinterpret_cast<os_hmenu>(lparam);
    // When the menus close, current is left unchanged.
    if (os_high_word(wparam) == 0xFFFF && !menu) return;  // the menus are closing
    if (tk_menu_entry* entry = find_by_menu(menu)) current = entry->key;
}

void tk_part_menu_choice(os_hwnd window, int32_t command_id)
{
    // Nothing happens unless the menu last recorded is still registered.
    if (!tk_menu_find(current)) return;
    int32_t path[TK_MENU_PATH_SLOTS];
    tk_menu_entry* root = tk_menu_build_path(current, command_id, path);
    // Errors from the handler are reported here, not returned to the window procedure.
    if (root && root->select) tk_report_handler_error(root->select(path, window));
}
