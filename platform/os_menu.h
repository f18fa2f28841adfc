// Menus: menu bars and pop-up menus of items, each a text with a command id, a submenu or a
// separator, with checked and greyed states.
//
// Items are addressed by position (separators count) or by command id (searched in the menu and
// then in its submenus). A menu shown by a window reports to that window: WM_INITMENUPOPUP is
// sent just before a menu opens (wparam: the menu, lparam: its position in the menu that holds it,
// 0 for a root, and 1 in the high word for a system menu); WM_MENUSELECT is sent when an item is
// highlighted (wparam: the item's command id, or its position for a submenu, with flags in the high
// word; lparam: the menu) and, with high word 0xFFFF and no menu, when the menus close; a chosen
// item posts WM_COMMAND with its command id and notification 0.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

struct os_menu_record;
using os_hmenu = os_menu_record*;

// Item flags of os_append_menu and item states.
enum : uint32_t {
    OS_MF_STRING = 0x0,
    OS_MF_GRAYED = 0x1,
    OS_MF_DISABLED = 0x2,
    OS_MF_CHECKED = 0x8,
    OS_MF_POPUP = 0x10,       // ID_OR_SUBMENU is a menu handle
    OS_MF_SEPARATOR = 0x800,
};

// A menu for a menu bar, and a pop-up menu. Null without a window system.
os_hmenu os_create_menu();
os_hmenu os_create_popup_menu();
// Destroys the menu and its submenus; items that held it as their submenu keep no submenu. False
// (EBADF) for a menu that is not live.
bool os_destroy_menu(os_hmenu menu);
bool os_is_menu(os_hmenu menu);

// Appends an item: TEXT ("&" marks the access key, a tab separates the shortcut text) with command
// ID, or a submenu (OS_MF_POPUP, ID_OR_SUBMENU the menu), or a separator.
bool os_append_menu(os_hmenu menu, uint32_t flags, uintptr_t id_or_submenu, const char* text);
// The number of items, or -1 (EBADF).
int os_get_menu_item_count(os_hmenu menu);
// The submenu of the item at POSITION, or null (ENOENT when it has none).
os_hmenu os_get_sub_menu(os_hmenu menu, int position);

// What os_get_menu_item_info reads and os_set_menu_item_info writes (MASK: which fields).
enum : uint32_t { OS_MIIM_STATE = 0x1, OS_MIIM_ID = 0x2, OS_MIIM_SUBMENU = 0x4, OS_MIIM_TYPE = 0x10 };
struct os_menu_item_info {
    uint32_t mask;
    uint32_t state;      // OS_MF_GRAYED | OS_MF_DISABLED | OS_MF_CHECKED
    uint32_t id;
    os_hmenu submenu;    // null for none
    uint32_t type;       // OS_MF_STRING or OS_MF_SEPARATOR (read only)
};
// The item at ITEM: a position (BY_POSITION) or a command id. False (ENOENT) when there is none.
bool os_get_menu_item_info(os_hmenu menu, uint32_t item, bool by_position, os_menu_item_info* out_info);
bool os_set_menu_item_info(os_hmenu menu, uint32_t item, bool by_position, const os_menu_item_info* info);

// Opens MENU with its top-left corner at the screen point (X, Y), reporting to OWNER, and returns
// at once; a choice arrives later as WM_COMMAND. False (EBADF) for a dead menu or owner.
bool os_track_popup_menu(os_hmenu menu, int32_t x, int32_t y, os_hwnd owner);

// Makes MENU the menu bar of the top-level WINDOW (null removes it). The client area shrinks or
// grows by the bar's height and the window gets WM_SIZE. False (EBADF) for a dead window or menu.
bool os_set_menu(os_hwnd window, os_hmenu menu);
// The window's menu bar, or null.
os_hmenu os_get_menu(os_hwnd window);

// What the user does, for tests and automation. Opening shows MENU as if the user opened it from
// OWNER's menu bar or a pop-up (WM_INITMENUPOPUP first). Choosing highlights the item with command
// ID in the open MENU and clicks it: a greyed item is not chosen and the menus stay open. Closing
// dismisses every open menu. Each returns false when it could not be done.
bool os_menu_open(os_hwnd owner, os_hmenu menu);
bool os_menu_choose(os_hmenu menu, uint32_t id);
void os_menu_close_all();
// Whether MENU is on the screen.
bool os_menu_is_open(os_hmenu menu);
// The screen rectangle of MENU while it is open; false (EBADF) when it is not.
bool os_menu_screen_rect(os_hmenu menu, os_rect* out_rect);
