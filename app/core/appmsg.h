// The application's toolkit messages (broadcast on EV_TKMSG) and its window template numbers.
#pragma once
#include <cstdint>

enum : int32_t {
    APPMSG_DOCUMENT_GONE = 2,      // argument: the document, before its frames are freed
    APPMSG_STARTED = 3,            // all module initialisers have succeeded
    APPMSG_QUITTING = 4,           // shutdown, before the scrap directory is deleted
    APPMSG_VIEW_OPENED = 5,        // argument: the view, built but not yet on screen
    APPMSG_VIEW_CLOSING = 6,       // argument: the view, about to be removed
    APPMSG_CHOICES_LOADED = 7,     // the configuration file has been read
    APPMSG_FRAME_CHANGED = 256,    // argument: the view whose current frame changed
    APPMSG_PALETTE_CHANGED = 257,  // argument: the view whose frame's palette changed
    APPMSG_PAGE_CHANGED = 258,     // argument: the view; page size, orientation or scaling changed
};

// Window templates by number (registered by name at start-up).
enum : int32_t {
    TPL_CONFIRM = 1,
    TPL_INFO = 3,
    TPL_MAIN = 256,
    TPL_HRULER = 257,
    TPL_VRULER = 258,
    TPL_TOOLBOX = 259,
    TPL_CONFIG = 263,
    TPL_CONFIG_PANE = 264,
    TPL_JPEG = 265,
    TPL_GIF = 266,
    TPL_TIFF = 267,
    TPL_CLEAR = 268,
    TPL_SPRITE = 269,
    TPL_MTV = 270,
    TPL_INFOPAL_P = 271,
    TPL_INFOPAL_R = 272,
    TPL_INFOPAL_S = 273,
    TPL_INFOPAL_M = 274,
    TPL_PBM = 275,
    TPL_PCX = 276,
    TPL_BMP = 277,
    TPL_IMAGE_INFO = 278,
    TPL_MEMORY = 279,
    TPL_WINDOWS = 280,
    TPL_PAGE = 281,
    TPL_RESIZE = 282,
    TPL_GENERAL = 283,
    TPL_USER = 284,
    TPL_NEW_USER = 285,
    TPL_RENAME_USER = 286,
    TPL_HISTOGRAM = 287,
    TPL_FORMAT = 288,
    TPL_NOISE = 289,
    TPL_SKEW = 290,
    TPL_ROTATE = 291,
    TPL_BALANCE = 292,
    TPL_PROCESS = 293,
    TPL_PALETTE = 294,
    TPL_EPS = 295,
    TPL_PNG = 296,
    TPL_DRAW = 297,
    TPL_ICO = 298,
    TPL_CUR = 300,
    TPL_SNAP = 301,
    TPL_NEW_KEY = 302,
    TPL_BAR = 303,
    TPL_FILL = 304,
    TPL_CORNER = 305,
    TPL_CMS = 306,
    TPL_PROFILE = 307,
};

// Menu keys of the application's menu table (the menu registry of toolkit/menus/menus.h).
enum : int32_t {
    MENU_RESOLUTION = 2,       // the resolution pop-up (submenu of 18)
    MENU_PAGE_SIZE = 3,        // File > Page Size
    MENU_FILE = 4,
    MENU_UNITS = 5,            // View > Units
    MENU_VIEW = 6,
    MENU_HELP = 7,
    MENU_EDIT = 8,
    MENU_RESAMPLE_FILTER = 9,  // the resampling filter pop-up (submenu of 17)
    MENU_MISC = 11,
    MENU_SWOP = 12,            // Colour > Swop
    MENU_COLOUR = 13,
    MENU_FILTER = 14,
    MENU_MAIN = 15,            // the menu bar of image views
    MENU_USER_FILTERS = 16,    // Filter > User, built at run time
    MENU_FILTER_HOLDER = 17,
    MENU_RES_HOLDER = 18,
    MENU_PAL_HOLDER = 19,
    MENU_PALETTE = 20,         // the palette pop-up (submenu of 19)
};

// Application error numbers the core raises.
enum : int32_t {
    APP_ERR_FILE_NOT_FOUND = 384,  // "File not found (%s)."
};
