// The colour chooser's editor, its gadgets, and the drawing and pointer arithmetic of its disc,
// component tracks, swatches and palette grid (the dialogue itself is in colour_chooser.cpp).
#pragma once
#include <cstdint>

#include "app/image/image.h"
#include "platform/os_dc.h"
#include "platform/os_message.h"

struct View;

// Gadgets of the chooser (template PALETTE).
enum : int32_t {
    CHOOSER_GRID = 4,
    CHOOSER_CMYK = 6,
    CHOOSER_HSV = 7,
    CHOOSER_RGB = 8,
    CHOOSER_DISC = 10,
    CHOOSER_LABEL = 20,   // 20..23: the rows' letters
    CHOOSER_FIELD = 24,   // 24..27: the rows' percentages
    CHOOSER_DOWN = 28,    // 28..31
    CHOOSER_UP = 32,      // 32..35
    CHOOSER_FOURTH_PERCENT = 36,
    CHOOSER_FORE = 37,
    CHOOSER_BACK = 38,
    CHOOSER_STRENGTH = 39,
    CHOOSER_STRENGTH_DOWN = 40,
    CHOOSER_STRENGTH_UP = 41,
    CHOOSER_STRENGTH_TRACK = 42,
    CHOOSER_ENTRY = 44,
    CHOOSER_MASK = 47,
    CHOOSER_TRACK = 50,   // 50..53: the rows' sliders
};
constexpr int32_t CHOOSER_FOURTH_ROW_TAG = 1;

// What the chooser edits: the colour (red, green, blue in thousandths), the strength, the
// components of the current model, the selected palette entry, and the view it was opened on.
struct ChooserState {
    int32_t rgb[3];
    int32_t strength;
    int32_t parts[4];
    int32_t entry;
    View* view;
};
extern ChooserState chooser;

// The components of MODEL (COLOUR_MODEL_*) for the colour RGB, and the colour of the components.
void chooser_parts_of_colour(int32_t model, const int32_t rgb[3], int32_t out_parts[4]);
void chooser_colour_of_parts(int32_t model, const int32_t parts[4], int32_t out_rgb[3]);
// Hue and saturation (thousandths) for the pixel (X, Y) of a WIDTH x HEIGHT disc gadget: the angle
// from the centre (y up, red to the right, anticlockwise) and the distance over the radius, held
// at the rim.
void chooser_disc_point(int32_t width, int32_t height, int32_t x, int32_t y, int32_t* out_hue, int32_t* out_saturation);
// The entries the chooser offers of IMAGE's palette (0 for pictures deeper than 8 bits).
int32_t chooser_palette_count(const Image* image);
// The grid of IMAGE's palette in a WIDTH x HEIGHT gadget: columns and rows of cells, their size,
// and the top-left corner of the block, centred. False for pictures with no palette.
struct ChooserGrid {
    int32_t columns, rows, cell_width, cell_height, left, top;
};
bool chooser_grid(const Image* image, int32_t width, int32_t height, ChooserGrid* out_grid);
// The entry under the pixel (X, Y) of the grid, clamped to the palette's count; -1 off the block.
int32_t chooser_grid_entry(const Image* image, int32_t width, int32_t height, int32_t x, int32_t y);

// Painting the drawn gadgets (tk_gadget_paint_fn).
void chooser_paint_track(void* ref, os_hwnd window, int32_t gadget, os_dc dc, int32_t width, int32_t height);
void chooser_paint_disc(void* ref, os_hwnd window, int32_t gadget, os_dc dc, int32_t width, int32_t height);
void chooser_paint_swatch(void* ref, os_hwnd window, int32_t gadget, os_dc dc, int32_t width, int32_t height);
void chooser_paint_grid(void* ref, os_hwnd window, int32_t gadget, os_dc dc, int32_t width, int32_t height);
