// Geometric edits of a frame's picture and mask: flips, quarter and half turns, shears, rotation by
// any angle, and cutting or growing to a rectangle.
//
// The operations that make a new frame take a frame state (picture and optional mask) by address:
// on success the old state is destroyed and *STATE is the new one; on failure *STATE is left as it
// was, so a failed step never loses the frame it was given.
#pragma once
#include <cstdint>

#include "app/core/document.h"
#include "app/image/image.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"

// A rectangle of pixels: columns left .. right - 1, rows top .. bottom - 1.
struct PixelRect {
    int32_t left, top, right, bottom;
};

// What uncovered pixels get: the background colour in the picture, the mask tint in the mask
// (a grey level: 0 transparent, 255 opaque).
struct GeometryFill {
    uint32_t red, green, blue;
    uint32_t mask_tint;
};

// The fill colours of the colour settings (BackRed, BackGreen, BackBlue, MaskTint).
GeometryFill geometry_fill_of_settings();

// The pixel value that shows colour (RED, GREEN, BLUE) in IMAGE: 16, 24 and 32 bits hold it
// directly (CMYK pictures as inks without black); at 8 bits or fewer it is the grey entry of the
// nearest level when the palette has at least two grey levels, else the entry the inverse colour
// map gives. A mask shows the grey level RED: 1-bit masks are opaque from 128 up.
uint32_t geometry_fill_pixel(const Image* image, bool is_mask, uint32_t red, uint32_t green, uint32_t blue);

// --- flips and turns ------------------------------------------------------------------------------

// Reverses the pixel order of every row of IMAGE in place (packed pixels trade places as fields).
tk_err flip_rows(Image* image);
// Swaps rows y and height - 1 - y of IMAGE in place.
tk_err flip_columns(Image* image);
// Flip Horizontal and Flip Vertical of a state: the picture, then the mask.
tk_err flip_state_rows(FrameState* state);
tk_err flip_state_columns(FrameState* state);
// The half turn in place: flip_rows then flip_columns, picture then mask.
tk_err rotate_180(FrameState* state);
// Quarter turns into a new state (width and height exchanged, and the resolutions with them):
// rotate_left turns anticlockwise, destination (x, y) = source (width - 1 - y, x); rotate_right
// clockwise, destination (x, y) = source (y, height - 1 - x).
tk_err rotate_left(FrameState** state);
tk_err rotate_right(FrameState** state);

// --- shears and rotation ---------------------------------------------------------------------------

// The shears resample as the Filter choice says (choices.filter): FILTER_NEAREST shifts whole
// pixels, any other filter blends neighbours with 12-bit weights.
// Threads the shears use for their rows: 1 or 2 (the default). The rows are independent, so both
// give the same bytes.
void geometry_set_threads(int32_t threads);

// The width a shear of a WIDTH x HEIGHT picture by AMOUNT per row with trim TRIM makes:
// trunc(HEIGHT * AMOUNT + WIDTH + 0.999999) - 2 * TRIM, in 64 bits (may be out of range).
int64_t shear_width(int32_t width, int32_t height, double amount, int64_t trim);
// Shifts every row of the state horizontally by AMOUNT (>= 0) pixels per row, row y by y * AMOUNT
// when ANGLE > 0, else by (height - y) * AMOUNT, into a new state shear_width wide, TRIM pixels cut
// off each side. Uncovered pixels get FILL. A width that no image can hold is refused before
// anything is allocated.
tk_err shear_rows(FrameState** state, double angle, double amount, int64_t trim, const GeometryFill* fill);
// Shears by ANGLE_FIXED degrees (16.16) along X, or along Y (through quarter turns). Angles outside
// -90 < a < 90, and 0, leave the state as it is.
tk_err shear_x(FrameState** state, int32_t angle_fixed, const GeometryFill* fill);
tk_err shear_y(FrameState** state, int32_t angle_fixed, const GeometryFill* fill);
// Rotates anticlockwise by ANGLE_FIXED degrees (16.16): whole turns dropped, quarter and half
// turns exact, other angles as a half or quarter turn and three shears whose trims cut the empty
// corners.
tk_err rotate_by(FrameState** state, int32_t angle_fixed, const GeometryFill* fill);
// The three shears alone, for a turn of THETA radians (|THETA| <= pi / 2): what rotate_by does
// after its pre-turns.
tk_err rotate_by_shears(FrameState** state, double theta, const GeometryFill* fill);

// --- crop and extend ------------------------------------------------------------------------------

// The rectangle of pixels that a selection of page millipoints (x, y, width, height; y downwards)
// covers in IMAGE, neither checked nor clipped.
PixelRect selection_to_pixels(const Image* image, const int32_t selection[4]);
// Makes RECT (pixels of IMAGE) the part of the image it covers; a rectangle that covers none of it
// (empty, beyond the right or bottom edge, before the left or top edge) is refused.
tk_err clip_to_image(const Image* image, PixelRect* rect);
// Cuts the state to RECT (clipped to the image first; refused as clip_to_image refuses). The
// placement moves so that the kept pixels stay where they were on the page.
tk_err crop_frame(FrameState** state, PixelRect rect);
// Grows the state to the union of RECT and the image (RECT must meet the image, as for Crop); the
// new pixels get FILL and the placement moves so that the old pixels stay where they were.
tk_err extend_frame(FrameState** state, PixelRect rect, const GeometryFill* fill);

// --- edits ------------------------------------------------------------------------------------------

// The geometric operations as recorded edits of frame INDEX of DOC (see app/core/edit.h); VIEW
// (may be null) is the view that asked.
enum : int32_t {
    GEOMETRY_FLIP_H = 1,
    GEOMETRY_FLIP_V = 2,
    GEOMETRY_ROTATE = 3,  // by value (16.16 degrees)
    GEOMETRY_SHEAR_X = 4,  // by value (16.16 degrees)
    GEOMETRY_SHEAR_Y = 5,
    GEOMETRY_CROP = 6,     // to rect
    GEOMETRY_EXTEND = 7,   // to rect
};
struct GeometryOp {
    int32_t kind;
    int32_t value;
    PixelRect rect;
};
tk_err geometry_apply(Document* doc, int32_t index, View* view, const GeometryOp* op);

// The remembered dialog values: the last rotation angle and shear angle (16.16 degrees) and the
// last shear axis (0 X, 1 Y).
struct GeometryRemembered {
    int32_t rotate_angle;
    int32_t shear_angle;
    int32_t shear_axis;
};
GeometryRemembered* geometry_remembered();

// Registers the geometric commands (Edit menu and qxconvert --do).
tk_err geometry_init();

// The Rotate and Shear dialogs (menu commands). open_rotate_dialog_at opens Rotate with
// ANGLE_FIXED in its field (the toolbox's rotate tool).
tk_err open_rotate_dialog(View* view, os_hwnd owner);
tk_err open_rotate_dialog_at(View* view, int32_t angle_fixed);
tk_err open_shear_dialog(View* view, os_hwnd owner);
// The two dialogues (tests drive them through the bound-dialogue calls).
struct tk_pane;
tk_pane* geometry_rotate_dialogue();
tk_pane* geometry_shear_dialogue();
