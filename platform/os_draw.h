// Drawing on a device context: lines, points, filled shapes, circles, inverting patterns and
// blocks of pixels. Every call is clipped as the context is and reports nothing.
//
// Positions are client pixels; colours are 0x00BBGGRR values. A raster operation says how the
// colour meets what is there: OS_ROP_COPY replaces it, OS_ROP_XOR combines the two bit by bit (so
// drawing the same thing twice restores the background).
#pragma once
#include <cstdint>

#include "platform/os_dc.h"

enum : int { OS_ROP_COPY = 0, OS_ROP_XOR = 1 };

// A line from (X0, Y0) towards (X1, Y1), the end point itself not drawn (as the system's lines).
void os_draw_line(os_dc dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int rop);
// One pixel.
void os_draw_point(os_dc dc, int32_t x, int32_t y, uint32_t colour, int rop);
// The pixels of RECT (right and bottom edges excluded).
void os_draw_rect(os_dc dc, const os_rect* rect, uint32_t colour, int rop);
// A filled polygon without outline: the pixels whose centres lie inside it.
void os_draw_polygon(os_dc dc, const os_point* points, int count, uint32_t colour, int rop);
// The outline of the circle of RADIUS pixels around (X, Y), each pixel drawn once.
void os_draw_circle(os_dc dc, int32_t x, int32_t y, int32_t radius, uint32_t colour, int rop);
// A filled sector without outline: the part of the disc of RADIUS around (X, Y) that runs
// anticlockwise (as seen on the screen) from the direction of (X + FROM_DX, Y + FROM_DY) to that of
// (X + TO_DX, Y + TO_DY). Directions are in pixels, y downwards as all client positions.
void os_draw_sector(os_dc dc, int32_t x, int32_t y, int32_t radius, int32_t from_dx, int32_t from_dy,
                    int32_t to_dx, int32_t to_dy, uint32_t colour, int rop);

// Inverts RECT through a 50% checkerboard (rows alternating 0xAA and 0x55, aligned with the client
// origin): every other pixel turns to its complement. Doing it twice restores the area.
void os_invert_checker_rect(os_dc dc, const os_rect* rect);
// Inverts the one-pixel dotted frame just inside RECT (every other pixel along each edge, the
// corners drawn once), as keyboard focus frames are drawn. Doing it twice restores the area.
void os_invert_dotted_frame(os_dc dc, const os_rect* rect);

// Puts a block of WIDTH x HEIGHT pixels with its top-left corner at (X, Y). PIXELS holds rows of
// STRIDE pixels each, 0xAARRGGBB: with MASKED, alpha 0 leaves the background and alpha 255 puts
// the pixel (other alphas blend; transparent pixels must be 0), otherwise alpha is ignored.
void os_draw_pixels(os_dc dc, int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels,
                    int32_t stride, bool masked);

// Flushes drawing not yet done (drawing is immediate here; kept for the redraw protocol's end).
void os_draw_flush();
