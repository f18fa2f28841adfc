// Grabbing a rectangle of the screen as a packed device-independent bitmap (a 40-byte header, no
// file header), which the DIB reader loads.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/os_message.h"
#include "toolkit/base/error.h"

// Clips RECT (screen pixels, y down) to the screen of WIDTH x HEIGHT pixels: left and top at 0,
// right at WIDTH, bottom at HEIGHT. Returns false when nothing is left: left >= right or
// top >= bottom (an area wholly off one side ends up with its left beyond its right).
bool tk_grab_clip(os_rect* rect, int32_t width, int32_t height);

// The packed DIB of WIDTH x HEIGHT pixels 0x00RRGGBB (rows top first) in *OUT_DIB: a
// BITMAPINFOHEADER with a positive height (rows bottom-up), BIT_COUNT 24 or 16 (5 bits a channel),
// no colour table, rows padded to 32 bits, and DPI_X and DPI_Y as pixels per metre. Error 2 ("Not
// enough memory.") when the size does not fit in memory.
tk_err tk_dib_from_pixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t bit_count, int32_t dpi_x,
                          int32_t dpi_y, std::vector<uint8_t>* out_dib);

// Grabs RECT (screen pixels) into a packed DIB in *OUT_DIB at the screen's resolution: 16 bits
// per pixel on a screen of 15 or 16, 24 otherwise. With WITH_POINTER the pointer is drawn in. The
// rectangle is clipped to the screen first; when nothing is left *OUT_DIB is empty and there is no
// error. A screen that cannot be read is the system's error (call "GetDIBits").
tk_err tk_grab_screen(const os_rect* rect, bool with_pointer, std::vector<uint8_t>* out_dib);
