// What the files of the views module share among themselves.
#pragma once
#include <cstdint>

#include "app/views/view.h"
#include "toolkit/windows/redraw.h"

// --- the display image (view_display.cpp) ---------------------------------------------------------

// The frame row that display row DISPLAY_ROW shows.
int32_t view_source_row(const View* view, int32_t display_row, int32_t source_height);
// Computes the rows of display band BAND_INDEX from the frame.
tk_err view_fill_band(View* view, int32_t band_index);

// --- drawing (view_draw.cpp, view_plot.cpp) -----------------------------------------------------

// Draws what BLOCK asks for (one rectangle of a redraw or update) of KIND (VIEW_DRAW_...).
tk_err view_draw_rectangle(View* view, const tk_redraw* block, int32_t kind);
// Plots display band BAND_INDEX (already filled) on the current context, the image's top-left
// corner at device pixel (LEFT, TOP); only what lies inside the clip box is drawn.
tk_err view_plot_band(View* view, int32_t band_index, int32_t left, int32_t top);
// The window's redraw handler.
tk_err view_redraw_handler(os_hwnd window, void* ref);

// What other parts of the program draw over a view: print margins, the current tool's marks and
// the snapper's selection. Each may be null (nothing is drawn; View > Print Margins is greyed while
// there is no margin drawer).
struct ViewOverlays {
    tk_err (*margins)(View* view, const tk_redraw* block);
    tk_err (*tool)(View* view, const tk_redraw* block);
    tk_err (*snapper)(View* view, const tk_redraw* block);
};
void view_set_overlays(const ViewOverlays* overlays);
// Sets the margin drawer alone, keeping the others.
void view_set_margins_overlay(tk_err (*margins)(View* view, const tk_redraw* block));
const ViewOverlays* view_overlays();

// --- the list of views (view_list.cpp) -------------------------------------------------------------

// Installs the views' hooks in the documents and in loading.
void view_install_hooks();
// Links VIEW at the head of DOC's view list (counting it), and unlinks it.
void view_link(Document* doc, View* view);
void view_unlink(View* view);
// Calls FN for every view of every document, newest first; FN may close the view it is given.
void view_for_each(void (*fn)(View* view, void* ref), void* ref);
