// The main menu of the views: its command ids, which commands can run, and running them.
#pragma once
#include <cstdint>

#include "app/views/view.h"

// Command ids of the menu resource "MAIN".
enum : int32_t {
    VIEW_CMD_NEW = 57600,
    VIEW_CMD_OPEN = 57601,
    VIEW_CMD_SAVE_AS = 40002,
    VIEW_CMD_INFO = 40003,
    VIEW_CMD_PRINT = 57607,
    VIEW_CMD_PRINT_SETUP = 40088,
    VIEW_CMD_SELECT_SOURCE = 40005,
    VIEW_CMD_ACQUIRE = 40006,
    VIEW_CMD_WIA = 40100,
    VIEW_CMD_PORTRAIT = 40054,
    VIEW_CMD_LANDSCAPE = 40069,
    VIEW_CMD_PAGE_FIRST = 40057,  // A0 ... Tabloid: 40057 ... 40068
    VIEW_CMD_PAGE_LAST = 40068,
    VIEW_CMD_EXIT = 40010,
    VIEW_CMD_NEW_VIEW = 40011,
    VIEW_CMD_PRINT_MARGINS = 40012,
    VIEW_CMD_RULERS = 40013,
    VIEW_CMD_TOOLBOX = 40014,
    VIEW_CMD_INFO_PALETTE = 40015,
    VIEW_CMD_UNITS_FIRST = 40016,  // pix, mm, in, pt
    VIEW_CMD_UNITS_LAST = 40019,
    VIEW_CMD_NEXT_FRAME = 40020,
    VIEW_CMD_PREVIOUS_FRAME = 40021,
    VIEW_CMD_FLIP_H = 40022,
    VIEW_CMD_FLIP_V = 40023,
    VIEW_CMD_ROTATE = 40024,
    VIEW_CMD_SHEAR = 40025,
    VIEW_CMD_RESIZE = 40026,
    VIEW_CMD_CROP = 40027,
    VIEW_CMD_EXTEND = 40028,
    VIEW_CMD_UNDO = 40090,
    VIEW_CMD_REDO = 40091,
    VIEW_CMD_COPY = 40092,
    VIEW_CMD_PASTE = 40093,
    VIEW_CMD_USER_EDIT = 256,  // Filter > User > Edit...; 257 + n applies user filter n
    VIEW_CMD_INVERT = 40030,
    VIEW_CMD_HISTOGRAM = 40031,
    VIEW_CMD_MAXIMUM = 40032,  // ... Average 40035
    VIEW_CMD_AVERAGE = 40035,
    VIEW_CMD_NOISE = 40036,
    VIEW_CMD_SWOP_RGB = 40051,
    VIEW_CMD_SWOP_RG = 40052,
    VIEW_CMD_SWOP_GB = 40053,
    VIEW_CMD_SWOP_BR = 40055,
    VIEW_CMD_GREY = 40038,
    VIEW_CMD_FORMAT = 40039,
    VIEW_CMD_BALANCE = 40040,
    VIEW_CMD_NON_LINEAR = 40041,
    VIEW_CMD_PALETTE = 40042,
    VIEW_CMD_TINT = 40043,  // ... Reverse Filter 40047
    VIEW_CMD_REVERSE_FILTER = 40047,
    VIEW_CMD_PROFILE = 40098,
    VIEW_CMD_SNAPPER = 40094,
    VIEW_CMD_CHOICES = 40095,
    VIEW_CMD_COLOUR_MANAGEMENT = 40097,
    VIEW_CMD_HELP = 40048,
    VIEW_CMD_ABOUT = 40049,
    VIEW_CMD_CLOSE = -2,  // Ctrl+F4: close the view (no menu item)
};

// Positions of the top-level menus.
enum : int32_t {
    VIEW_MENU_FILE = 0,
    VIEW_MENU_VIEW = 1,
    VIEW_MENU_EDIT = 2,
    VIEW_MENU_FILTER = 3,
    VIEW_MENU_COLOUR = 4,
    VIEW_MENU_MISC = 5,
    VIEW_MENU_HELP = 6,
};

// Whether COMMAND can run for VIEW now: its work exists in this program and what it needs is
// there (frames, a later or earlier frame, something to undo). Menu items of commands that cannot
// run are greyed.
bool view_command_available(const View* view, int32_t command);
// Whether the item of COMMAND is ticked for VIEW.
bool view_command_ticked(const View* view, int32_t command);
// Runs COMMAND for VIEW (made current first). Commands that cannot run do nothing. VIEW may be
// gone afterwards (Ctrl+F4).
tk_err view_command(View* view, int32_t command);
// A choice of COMMAND from the top-level menu at POSITION for VIEW (made current first): that
// menu's handler runs it, when it can run.
tk_err view_menu_choose(View* view, int32_t position, int32_t command);
// The top-level menu that holds COMMAND, or -1 for a command on no menu.
int32_t view_menu_of_command(int32_t command);
