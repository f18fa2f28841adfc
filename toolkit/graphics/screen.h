// The screen information record and conversions between pixels and OS units (180 to the inch,
// y upwards from the bottom of the screen).
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"

struct tk_screen {
    int32_t ones[2];            // both 1
    int32_t minus_ones[2];      // both -1
    int32_t width_os, height_os;
    int32_t zeros[2];
    int32_t colours;
    int32_t eights[4];
    int32_t log2_bpp;           // 0-5 for 1 to 32 bits per pixel
    int32_t sprite_mode;        // a new-format sprite mode word for the screen
    int32_t dpi_x, dpi_y;
    int32_t width_px, height_px;
    int32_t plot_bpp;           // bits per pixel for plotting (15 counted as 16, 24 as 32)
    int32_t pixel_os_x, pixel_os_y;  // one pixel in OS units, rounded up
    int32_t raster_caps, palette_flag;
    int32_t palette_size, reserved_colours, num_colours;
    int32_t true_bpp;
    uint32_t desktop_colours[20];  // the 16 desktop colours as &BBGGRR00, then 2, 0, 1 and 2 again
};

// The record as last read.
const tk_screen* tk_screen_info();
// Reads the display's metrics into the record (start-up and display changes). Fails without a
// display.
tk_err tk_read_screen_info();
// The cascade steps for centred windows, in OS units (40 until the screen is read).
int32_t tk_cascade_step_x();
int32_t tk_cascade_step_y();

// a * b / c rounded to nearest, halves away from zero; 0 when c is 0.
int32_t tk_muldiv(int32_t a, int32_t b, int32_t c);

// Horizontal positions and lengths.
int32_t tk_px_to_os_x(int32_t x_px);
int32_t tk_os_to_px_x(int32_t x_os);
// Vertical screen positions (flipped) and vertical lengths (not flipped).
int32_t tk_screen_px_to_os_y(int32_t y_px);
int32_t tk_os_to_screen_px_y(int32_t y_os);
int32_t tk_px_to_os_dy(int32_t dy_px);
int32_t tk_os_to_px_dy(int32_t dy_os);
