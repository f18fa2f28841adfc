// File > Page Size: which entries are ticked for a page, and the page an entry turns it into.
#pragma once
#include <cstdint>

// Command ids of the entries: Portrait, Landscape, and A0 ... A8, Letter, Legal, Tabloid in the
// order of the page size table.
enum : int32_t {
    PAGE_MENU_PORTRAIT = 40054,
    PAGE_MENU_LANDSCAPE = 40069,
    PAGE_MENU_FIRST_SIZE = 40057,
    PAGE_MENU_LAST_SIZE = 40068,
};
// Millipoints within which a page counts as a size of the table (sizes that went through a
// printer's paper list come back rounded to whole points).
constexpr int32_t PAGE_MENU_TOLERANCE = 2835;

// Whether COMMAND is an entry of the menu.
bool page_menu_has(int32_t command);
// Whether COMMAND's entry is ticked for a page of WIDTH x HEIGHT millipoints: Portrait when it is a
// size of the table upright, Landscape when on its side, and that size's entry.
bool page_menu_ticked(int32_t command, int32_t width, int32_t height);
// The page after choosing COMMAND on a page of *WIDTH x *HEIGHT, in place: Portrait and Landscape
// turn the page when it lies the other way; a size keeps the page's orientation (landscape when
// wider than high).
void page_menu_choose(int32_t command, int32_t* width, int32_t* height);
// The size of the table that WIDTH x HEIGHT is within PAGE_MENU_TOLERANCE of, exactly, in the same
// orientation; other sizes are left as they are.
void page_menu_snap(int32_t* width, int32_t* height);
