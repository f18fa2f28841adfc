// What the parts of the abx gadget ask of one another (toolkit/abx*.cpp only).
#pragma once
#include <cstdint>
#include <string>

#include "platform/os_dc.h"
#include "platform/os_font.h"
#include "toolkit/dialogs/abx.h"

// Draws DESCRIPTION for the state bits STATE with FONT on DC, whose drawable area is CLIENT.
void tk_abx_draw(os_dc dc, const os_rect& client, const std::string& description, uint32_t state, os_font font);
// Erasing: obeys only O, k and F; fills CLIENT and returns true when an F was reached while the
// condition held.
bool tk_abx_erase(os_dc dc, const os_rect& client, const std::string& description, uint32_t state);

// Sprites of the UI sprite area: the size of NAME (false when there is none) and plotting it with
// its top-left corner at (X, Y), greyed for a disabled gadget.
bool tk_abx_sprite_size(const char* name, int32_t* out_width, int32_t* out_height);
void tk_abx_sprite_plot(os_dc dc, const char* name, int32_t x, int32_t y, bool greyed);

// The press state machine: mouse messages and WM_CAPTURECHANGED of GADGET. True when handled.
bool tk_abx_press_message(os_hwnd gadget, uint32_t message, os_wparam wparam, os_lparam lparam);
// Ends a press of GADGET that is in progress (it goes away).
void tk_abx_press_cancel(os_hwnd gadget);
