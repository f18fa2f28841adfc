// Colour adjustments: the one engine that applies an operation code to every pixel of the work area
// (the view's selection, else the whole picture), the tables of the table-driven operations, the
// balance transform in integer HSV, Grey Scale, and the commands of the Colour menu and Invert.
#pragma once
#include <cstdint>

#include "app/core/document.h"
#include "app/process/geometry.h"
#include "toolkit/base/error.h"

// Operation codes.
enum : int32_t {
    COLOUR_INVERT = 0,    // (255 - r, 255 - g, 255 - b)
    COLOUR_SWOP_RGB = 1,  // "R=>G=>B": (b, r, g)
    COLOUR_SWOP_RG = 2,   // "R<=>G": (g, r, b)
    COLOUR_SWOP_GB = 3,   // "G<=>B": (r, b, g)
    COLOUR_SWOP_BR = 4,   // "B<=>R": (b, g, r)
    COLOUR_TABLES = 5,    // (T_R[r], T_G[g], T_B[b])
    COLOUR_BALANCE = 6,   // the balance transform
};

// The three channel tables of code 5.
struct ColourTables {
    uint8_t red[256];
    uint8_t green[256];
    uint8_t blue[256];
};

// The tables of the balance transform (code 6): value and saturation tables, the hue table of the
// 192-step ring (entries 0 .. 192) and the reciprocals 65536 / j for j = 1 .. 511.
struct BalanceTables {
    uint8_t value[256];
    uint8_t saturation[256];
    uint8_t hue[193];
    uint32_t reciprocal[512];
};

// An operation: its code and, for codes 5 and 6, its tables.
struct ColourOp {
    int32_t code;
    ColourTables tables;
    BalanceTables balance;
};

// The colour (0x00BBGGRR) that OP makes of COLOUR.
uint32_t colour_op_apply(const ColourOp* op, uint32_t colour);

// The work area of IMAGE for VIEW (may be null): its selection in pixels, clipped to the image
// (refused as Crop refuses one that covers none of it), or the whole image.
tk_err colour_work_area(const View* view, const Image* image, PixelRect* out_area);

// Applies OP to the work area of frame INDEX of DOC (shown in VIEW, may be null) as one recorded
// edit. Pictures of 8 bits or fewer keep their palette: each pixel moves to the entry nearest to
// its transformed colour. The mask is not changed.
tk_err apply_colour_op(Document* doc, int32_t index, View* view, const ColourOp* op);
// Code 5 with TABLES: the entry for operations that build their own tables (curves, Expand and
// Equalise of the histogram).
tk_err apply_colour_tables(Document* doc, int32_t index, View* view, const ColourTables* tables);

// --- tables from the fore colour ------------------------------------------------------------------

enum : int32_t {
    FORE_TINT = 0,            // blend towards the fore colour
    FORE_FILTER = 1,          // blend towards i * F / 255
    FORE_ADD = 2,             // add the fore colour
    FORE_SUBTRACT = 3,        // subtract it
    FORE_REVERSE_FILTER = 4,  // blend towards i * 255 / F (255 where F is 0)
};
// The channel tables of operation KIND for the fore colour (RED, GREEN, BLUE) at STRENGTH (each
// 0..255).
void build_fore_tables(int32_t kind, int32_t red, int32_t green, int32_t blue, int32_t strength, ColourTables* out);

// --- balance ------------------------------------------------------------------------------------------

// Contrast, brightness, hue and saturation, each 0..200 with 100 meaning no change.
struct BalanceSettings {
    int32_t contrast;
    int32_t brightness;
    int32_t hue;
    int32_t saturation;
};
// Every setting at 100.
bool balance_is_neutral(const BalanceSettings* settings);
void build_balance_tables(const BalanceSettings* settings, BalanceTables* out);
// Applies the balance to frame INDEX: neutral settings change nothing (no edit is made).
tk_err apply_balance(Document* doc, int32_t index, View* view, const BalanceSettings* settings);

// --- non-linear curves --------------------------------------------------------------------------------

enum : int32_t { CURVE_STEP = 0, CURVE_LINE = 1, CURVE_GAMMA = 2, CURVE_THRESHOLD = 3 };
constexpr int32_t CURVE_MOST_LEVELS = 32;

struct CurveSettings {
    int32_t gamma;     // gamma x 100, 5 .. 500
    int32_t levels;    // points in use, 4 .. 32
    int32_t type;      // CURVE_*
    int32_t channels;  // bit 0 red, bit 1 green, bit 2 blue
    uint8_t in[CURVE_MOST_LEVELS];   // non-decreasing from 0 to 255
    uint8_t out[CURVE_MOST_LEVELS];
};
// Gamma 150, 8 levels, Line, every channel, the Line points.
void curve_defaults(CurveSettings* curve);
// The points of the curve's type (Threshold: four points, and levels becomes 4).
void curve_make_points(CurveSettings* curve);
// Every out value turned upside down.
void curve_invert(CurveSettings* curve);
// The channel tables: identity, and the curve in the channels it is for.
void curve_tables(const CurveSettings* curve, ColourTables* out);
// The point nearest to (IN, OUT) (graph units, 0..255 each; squared distance, the first of equals).
int32_t curve_nearest_point(const CurveSettings* curve, int32_t in, int32_t out);
// Moves point K towards (IN, OUT) as the type allows: Line sets out, and in except at the ends,
// held between the neighbours' in values; Step sets out; Threshold moves the shared threshold
// (points 1 and 2 only); Gamma points do not move.
void curve_set_point(CurveSettings* curve, int32_t k, int32_t in, int32_t out);

// --- grey scale ---------------------------------------------------------------------------------------

// The weights of the grey conversion from the RedWeight, GreenWeight and BlueWeight choices: a
// weight below 0 counts as 0, and weights that leave nothing (all 0) become 299, 587, 114.
void grey_weights(int64_t out_weights[3]);
// Grey Scale of frame INDEX (the whole picture): palette pictures get grey palettes and keep their
// pixels; deeper ones become 8-bit pictures with the linear grey palette.
tk_err grey_scale(Document* doc, int32_t index, View* view);

// --- palette entries and the chooser ------------------------------------------------------------------

// Sets entry ENTRY of the palette of frame INDEX to (RED, GREEN, BLUE) (0..255) as one recorded
// edit, and tells the views the palette changed. Pictures deeper than 8 bits, and entries past the
// palette's count, are refused.
tk_err set_palette_entry(Document* doc, int32_t index, View* view, int32_t entry, int32_t red, int32_t green,
                         int32_t blue);
// The dialogs of the Colour menu: Balance..., Non-linear... and Palette... (the colour chooser) on
// VIEW's frame (OWNER its window); OK applies to the current view's frame.
tk_err open_balance_dialog(View* view, os_hwnd owner);
tk_err open_non_linear_dialog(View* view, os_hwnd owner);
tk_err open_colour_chooser(View* view, os_hwnd owner);
// While the chooser is open on VIEW's frame: loads the colour of pixel (X, Y) of the frame into it,
// and for palette pictures selects the pixel's entry (a Shift-click with the place tool).
tk_err colour_chooser_pick(View* view, int32_t x, int32_t y);
// The settings the Balance and Non-linear dialogs remember until the program ends.
BalanceSettings* balance_remembered();
CurveSettings* curve_remembered();
// The dialogues (tests drive them through the bound-dialogue calls).
struct tk_pane;
tk_pane* balance_dialogue();
tk_pane* non_linear_dialogue();
tk_pane* colour_chooser_dialogue();

// Registers the Palette section and the colour commands.
tk_err colour_init();
