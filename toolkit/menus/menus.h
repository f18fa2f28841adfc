// The menu registry: every menu of the program by a small key, from menu resources, submenus of
// other entries or built at run time. Choices arrive as paths: the positions of the submenus from
// the menu's root, then the command id, then -1 (a prepare call gets the positions down to the
// menu that opens, then -1 -1). Positions are logical: separators added by tk_menu_add_item are
// not counted.
//
// A menu resource (type "MENU") is text, one line each:
//   item ID "TEXT" ["SHORTCUT"] [grey] [tick]    a command ("&" marks the access key)
//   separator
//   menu "TEXT"  ...  end                        a submenu and its lines
#pragma once
#include <cstdint>

#include "platform/os_menu.h"
#include "toolkit/base/error.h"

constexpr int TK_MENU_PATH_SLOTS = 16;
using tk_menu_select_fn = tk_err (*)(const int32_t* path, os_hwnd window);
using tk_menu_prepare_fn = tk_err (*)(const int32_t* path, os_hmenu menu, os_hwnd window);

// One entry; a table ends with an entry whose key is -1.
struct tk_menu_entry {
    int32_t key;
    const char* resource;         // a menu resource to load, or null
    os_hmenu menu;                // filled at registration or by tk_menu_rebuild
    uint32_t separators;          // bit n: position n holds a separator added by tk_menu_add_item
    int32_t parent;               // the key of the menu holding this one, 0 for a root
    int32_t position;             // the logical position of this menu in its parent
    tk_menu_select_fn select;     // roots only
    tk_menu_prepare_fn prepare;   // roots only
};

// The caller's node that links a table into the registry.
struct tk_menu_list {
    tk_menu_list* next;
    tk_menu_entry* table;
};

// Links TABLE in (newest first) and fills each entry's menu in table order: a resource entry's
// from its resource, a submenu entry's from its parent's item at its position (no menu when that
// item holds none; skipped when the parent is not registered). The first failure stops it.
tk_err tk_menu_register(tk_menu_entry* table, tk_menu_list* node);
// Forgets every table (start-up, tests).
void tk_menu_clear();

// The entry of KEY, or null.
tk_menu_entry* tk_menu_find(int32_t key);

// Operations on the entry of KEY; a key that is not registered does nothing (null returned).
void tk_menu_set_handlers(int32_t key, tk_menu_select_fn select, tk_menu_prepare_fn prepare);
// Ticks (or not) the item with the command id in the menu or its submenus; failures are ignored.
void tk_menu_tick(int32_t key, int32_t command, bool on);
// Makes the item choosable (ON) or greys it.
void tk_menu_enable(int32_t key, int32_t command, bool on);
// Makes the entry current and opens its menu at the pointer, owned by WINDOW.
tk_err tk_menu_popup(os_hwnd window, int32_t key);
// The entry's menu as WINDOW's menu bar, and taking it away.
tk_err tk_menu_bar_set(os_hwnd window, int32_t key);
tk_err tk_menu_bar_remove(os_hwnd window);
// Empties a run-time menu for refilling: its old menu is destroyed, the entries below it are
// detached (recursively), and a new empty pop-up is made with these handlers.
tk_err tk_menu_rebuild(int32_t key, tk_menu_select_fn select, tk_menu_prepare_fn prepare);
// Item flags of tk_menu_add_item.
enum : uint32_t { TK_MENU_TICKED = 0x1, TK_MENU_SEPARATOR_AFTER = 0x2, TK_MENU_GREYED = 0x10 };
tk_err tk_menu_add_item(int32_t key, const char* text, uint32_t flags, int32_t command);
// Hangs the entry's menu on the item at logical POSITION of PARENT's menu, or (PARENT 0) makes it
// a root whose own handlers get its choices.
tk_err tk_menu_attach(int32_t key, int32_t parent, int32_t position);

// The current menu's key (the last one highlighted or opened), or 0.
int32_t tk_menu_current();
// Builds the path of the entry of KEY ending in VALUE into PATH; returns the root's entry (null
// when KEY is not registered).
tk_menu_entry* tk_menu_build_path(int32_t key, int32_t value, int32_t* path);

// Loads the menu resource NAME into a new menu.
tk_err tk_menu_load(const char* name, os_hmenu* out_menu);
