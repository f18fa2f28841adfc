// Drawing in OS units through the current graphics context: moves and lines, rectangles, the
// shapes of PLOT codes, beeps. Nothing is drawn without a current context; nothing reports errors.
#pragma once
#include <cstdint>

// Moves the current point.
void tk_move(int32_t x, int32_t y);
// A line from the current point to (X, Y), both ends drawn, in the current colour.
void tk_draw(int32_t x, int32_t y);
// A filled rectangle from (X, Y) to (X + WIDTH, Y + HEIGHT) including both edges.
void tk_rect_fill(int32_t x, int32_t y, int32_t width, int32_t height);
// The same without the extra pixel on the right and top edges.
void tk_rect_fill_exclusive(int32_t x, int32_t y, int32_t width, int32_t height);
// The four edges of that rectangle, each pixel drawn once.
void tk_rect_outline(int32_t x, int32_t y, int32_t width, int32_t height);

// PLOT codes the program uses (the low three bits: 4 move, 5 draw in the current colour).
enum : int32_t {
    TK_PLOT_MOVE = 4,
    TK_PLOT_LINE = 13,          // from the last point, the end not drawn (any of 5, 13, ..., 61)
    TK_PLOT_POINT = 69,
    TK_PLOT_TRIANGLE = 85,      // the point before the last, the last point and this one
    TK_PLOT_RECTANGLE = 101,    // the last point and this one as opposite corners
    TK_PLOT_PARALLELOGRAM = 117,
    TK_PLOT_CIRCLE = 149,       // centred on the last point, through this one
    TK_PLOT_SECTOR = 181,       // centre the point before the last, anticlockwise from the last to this
};
// Plots CODE at the absolute point (X, Y). Every call stores the point in the ring of the last four.
void tk_plot(int32_t code, int32_t x, int32_t y);

// The last point plotted, in device pixels, and moving it along (text that updates the current
// point).
void tk_point_last(int32_t* out_x, int32_t* out_y);
void tk_point_last_move(int32_t dx, int32_t dy);

// Beeps: with FREQUENCY -1 a system sound of type DURATION; otherwise a tone (400 Hz and 300 ms when
// given as 0), here the desktop's bell.
void tk_beep(int32_t frequency, int32_t duration);
// Makes sure everything drawn so far is done (the end of every redraw).
void tk_gdi_flush();
