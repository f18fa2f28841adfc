// Image views: the document windows that show one frame of a document on its page at a zoom, with
// a display image (the frame converted to the screen's depth and scaled to the zoom) built band by
// band as it is drawn.
#pragma once
#include <cstdint>

#include "app/core/document.h"
#include "app/image/image.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"
#include "toolkit/events/blocks.h"

// Capacity of a view's title.
constexpr int32_t VIEW_TITLE_SIZE = 64;
// OS units kept left of and above the page for the rulers while they are shown.
constexpr int32_t VIEW_RULER_MARGIN = 48;
// The scale that marks exactly 100 % (65536 / 400 rounded).
constexpr int32_t VIEW_SCALE_100 = 164;

// How display pixels map to the frame's pixels: display column x shows source column
// x * x_num / x_den, display row y source row y * y_num / y_den (rounded down, clamped to the image).
struct ViewDisplayMap {
    int64_t x_num, x_den;
    int64_t y_num, y_den;
    int32_t scale_x, scale_y;  // the same ratios as 16.16 display pixels per source pixel
};

// A document window: a zeroed heap record in its document's view list.
struct View {
    char title[VIEW_TITLE_SIZE];
    Document* document;
    os_hwnd window;   // made from template 256 "main"
    View* next;       // the document's view list, newest first
    View* previous;
    tk_window_state state;  // the window's last known position and scroll offsets
    int32_t extent[4];      // work area in OS units: xmin, ymin, xmax, ymax
    int32_t rulers_shown;
    int32_t zoom_multiplier;
    int32_t zoom_divider;
    int32_t units;  // UNITS_PX ... UNITS_PT
    int32_t toolbox_shown;
    int32_t info_shown;
    int32_t print_margins_shown;
    int32_t dither;  // dither the display image on screens of 8 bits or fewer
    int32_t scale;   // OS units per millipoint, 16.16; VIEW_SCALE_100 is exactly 100 %
    os_hwnd horizontal_ruler;
    os_hwnd vertical_ruler;
    os_hwnd info_palette;
    int32_t info_offset[2];
    int32_t ruler_margin_x;
    int32_t ruler_margin_y;
    os_hwnd toolbox;
    int32_t toolbox_offset[2];
    int32_t frame;      // index of the frame shown
    Image* display;     // the cached display image, or null
    ViewDisplayMap display_map;
    int32_t origin[2];  // the frame image's origin, millipoints
    int32_t* display_columns;  // heap block: the source column of every display column
    uint8_t* display_inverse;  // heap block: display colour of every 15-bit colour (screens of 8 bits or fewer)
    // The selection, which the frame tool draws: while selection_set is non-zero, the rectangle x, y,
    // width, height in page millipoints (y downwards) that Crop, Extend and the colour operations
    // work on.
    int32_t selection_set;
    int32_t selection[4];
    // The zoom history: a ring of (multiplier, divider) pairs from zoom_start up to zoom_end
    // (exclusive), the one shown at zoom_current.
    int32_t zoom_history[16][2];
    int32_t zoom_start;
    int32_t zoom_end;
    int32_t zoom_current;
    int32_t selection_hidden;  // the frame tool is not current: the selection is kept but not drawn
};

// --- opening and closing -----------------------------------------------------------------------

// Makes a new view of DOC on frame 0, or on COPY's frame (and zoom and options) when COPY is given:
// the window from template 256 with the main menu, its handlers, sized from the WindowX0..Y1
// choices (or the template), centred with the cascade step for the number of views of all
// documents, in front with the keyboard focus; the display image is built. *OUT_VIEW (may be null)
// gets the view. On failure nothing of the view is left and the document keeps its other views.
tk_err view_open(Document* doc, View* copy, View** out_view = nullptr);
// The close sequence of a view window: asks "This frame has been modified?" when it is the last
// view of a modified document (Save opens the save dialog and keeps the view, Cancel keeps it),
// then removes the view; a document left without views is destroyed. *OUT_CLOSED (may be null)
// says whether the view went.
tk_err view_close(View* view, bool* out_closed = nullptr);
// Removes VIEW without asking: broadcasts APPMSG_VIEW_CLOSING, deletes its window, unlinks and frees
// it; destroys the document when it was its last view, else retitles the others.
tk_err view_remove(View* view);

// --- the display image -----------------------------------------------------------------------------

// Destroys the display image (nothing when there is none).
void view_drop_display(View* view);
// Makes an empty display image for the view's frame at its zoom (no band filled yet); drops any old
// one first. A frame that is not loaded gets none.
tk_err view_build_display(View* view);
// Forces a redraw of the whole visible area.
tk_err view_redraw(View* view);
// Rebuilds the display image and redraws every view of DOC that shows frame FRAME.
tk_err view_refresh_frame(Document* doc, int32_t frame);
// Drops the display image of every view of DOC that shows frame FRAME.
void view_drop_frame(Document* doc, int32_t frame);

// Kinds of drawing of view_update_part.
enum : int32_t {
    VIEW_DRAW_ALL = 0,
    VIEW_DRAW_MARGINS = 10,
    VIEW_DRAW_TOOL = 20,
    VIEW_DRAW_SNAPPER = 25,
};
// Redraws the work-area rectangle BOX of every view of DOC at once, limited to one KIND of drawing.
tk_err view_update_part(Document* doc, const tk_box* box, int32_t kind);
// View > Print Margins: toggles the current view's margins, redrawing before and after.
tk_err view_toggle_print_margins();
// Recomputes the scale from the zoom, the extent, and rebuilds the display image.
tk_err view_zoom_changed(View* view);

// --- units -------------------------------------------------------------------------------------------

// Millipoints to OS units at the view's zoom and back (nearest).
int32_t view_mpt_to_os(const View* view, int64_t millipoints);
int64_t view_os_to_mpt(const View* view, int32_t os_units);
// The scale of a zoom: MULTIPLIER * 65536 / (DIVIDER * 400), nearest.
int32_t view_scale_of(int32_t multiplier, int32_t divider);
// The work area of VIEW: the page (the document's default size) at the zoom, with room for the
// rulers, grown to take in the frame's image where it reaches beyond the page.
void view_extent_compute(const View* view, int32_t out_extent[4]);

// --- finding views -----------------------------------------------------------------------------------

// The view whose window is WINDOW, or null.
View* view_of_window(os_hwnd window);
// Number of views of all documents.
int32_t view_count_all();
// Makes VIEW (and its document) current.
void view_make_current(View* view);
// The loaded state of the frame VIEW shows, or null.
FrameState* view_frame_state(const View* view);
