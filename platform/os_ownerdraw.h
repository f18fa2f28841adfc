// Owner-drawn list items: what a combo box whose style has CBS_OWNERDRAWFIXED asks of its parent.
//
// Before it shows its items the control sends WM_MEASUREITEM (lparam: os_measure_item*) to its
// parent, which may change the item height; each item is then drawn by sending WM_DRAWITEM
// (lparam: os_draw_item*) with a device context on which the parent paints the item's rectangle.
#pragma once
#include <cstdint>

#include "platform/os_dc.h"

struct os_measure_item {
    uint32_t control_type;  // ODT_COMBOBOX
    uint32_t control_id;
    int32_t item_id;        // -1 for the field of the closed box
    int32_t item_width;
    int32_t item_height;    // pixels; the parent may change it
    intptr_t item_data;
};

struct os_draw_item {
    uint32_t control_type;  // ODT_COMBOBOX
    uint32_t control_id;
    int32_t item_id;        // -1 when the box is empty
    uint32_t item_action;
    uint32_t item_state;    // ODS_SELECTED, ODS_FOCUS, ODS_COMBOBOXEDIT
    os_hwnd control;
    os_dc dc;               // valid during the message only
    os_rect item;           // the item's rectangle on DC
    intptr_t item_data;
    const char* item_text;  // the item's string (owner-drawn boxes here always keep their strings)
};
