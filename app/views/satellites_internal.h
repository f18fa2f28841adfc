// What the files of the rulers, toolbox, info palette and tools share among themselves.
#pragma once
#include <cstdint>

#include "app/views/view.h"

// Puts satellite WINDOW at OFFSET: OS units (y upwards) from VIEW's top-left corner to the
// window's top-left corner, or with BY_BOTTOM to its bottom-left corner (the info palette stands
// above the view, the toolbox beside it); kept on the screen, in front, without taking the focus.
tk_err satellite_place(os_hwnd window, const View* view, const int32_t offset[2], bool by_bottom);
// Stores where WINDOW stands now as OFFSET from VIEW, measured as satellite_place measures it.
void satellite_store_offset(os_hwnd window, const View* view, int32_t offset[2], bool by_bottom);

// Deletes VIEW's ruler windows (rulers.cpp).
void delete_rulers(View* view);

// The toolbox (toolbox.cpp): shown beside VIEW, closed, its view; the current tool set and marked
// without the tools being told.
tk_err toolbox_show(View* view);
void toolbox_close();
View* toolbox_owner();
void tool_set_current(int32_t tool);

// The info palette (info_palette.cpp): shown for VIEW with the current tool's pane, closed, its view.
tk_err info_show(View* view);
void info_close();
// Shows (X, Y) page millipoints as the image's position in VIEW's place or pan pane while the
// image is being dragged.
tk_err info_show_position(View* view, int64_t x, int64_t y);
View* info_owner();

// The tools' hooks (tools.cpp): the tool is chosen (1) or left (0) in VIEW.
void tool_selected(int32_t tool, View* view, int32_t selected);
// The magnify pane's buttons and zoom box (tools.cpp).
tk_err magnify_button(View* view, int32_t gadget, int32_t buttons);
// Puts the selection of VIEW into the frame pane's fields, or applies what was typed there.
tk_err selection_fields_show(os_hwnd window, const View* view);
tk_err selection_fields_apply(os_hwnd window, View* view);

// Moves VIEW's frame image so that its top-left corner lies at (X, Y) page millipoints, and sets
// its resolution: each one recorded edit of the frame (undoable), the views redrawn.
tk_err view_move_image(View* view, int32_t x, int32_t y);
tk_err view_set_resolution(View* view, int32_t x_res, int32_t y_res);
