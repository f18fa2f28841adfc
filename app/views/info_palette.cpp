// The info palette: one window in the program, made from the current tool's pane, showing the
// current view's frame (position, size, resolution, depth and memory), its selection or its zoom,
// with the frame arrows, Dither, Undo, Redo and Scan that every pane has.
#include <cstdio>

#include "app/acquire/scan.h"
#include "app/core/appmsg.h"
#include "app/core/dimension.h"
#include "app/core/undo.h"
#include "app/views/satellites.h"
#include "app/views/satellites_internal.h"
#include "app/views/view_commands.h"
#include "app/views/view_internal.h"
#include "toolkit/base/report.h"
#include "toolkit/base/strings.h"
#include "toolkit/dialogs/dialog.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/handlers.h"
#include "toolkit/events/keys.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"

namespace {

// Gadget numbers shared by the pane templates. show_image_figures loops from GADGET_X to
// GADGET_SIZE, so 20 to 27 must stay contiguous and in this order. Gadgets 30 to 39 are the
// magnify buttons of the magnify pane.
enum : int32_t {
    GADGET_FRAME = 10,
    GADGET_COUNT = 11,
    GADGET_FRAME_DOWN = 12,
    GADGET_FRAME_UP = 13,
    GADGET_DITHER = 14,
    GADGET_UNDO = 15,
    GADGET_REDO = 16,
    GADGET_SCAN = 17,
    GADGET_X = 20,
    GADGET_Y = 21,
    GADGET_W = 22,
    GADGET_H = 23,
    GADGET_X_RES = 24,
    GADGET_Y_RES = 25,
    GADGET_BPP = 26,
    GADGET_SIZE = 27,
    GADGET_ZOOM = 40,
};

// Indexed by tool_current(), so the order must follow the tool numbers: one pane template per
// tool.
const int32_t pane_templates[TOOL_COUNT] = {TPL_INFOPAL_P, TPL_INFOPAL_R, TPL_INFOPAL_S, TPL_INFOPAL_M};

// The program's single palette. palette_view is the view it belongs to, palette_tool is the tool
// whose pane it was made from (-1 when there is none), and placing is set while satellite_place
// moves it.
os_hwnd palette = nullptr;
View* palette_view = nullptr;
int32_t palette_tool = -1;
bool placing = false;

// The Place and Pan tools share the pane of image figures and its editable fields.
bool image_pane() { return palette_tool == TOOL_PLACE || palette_tool == TOOL_PAN; }

// Shows a figure only when it changed, so that a field being typed in is not disturbed by others.
tk_err show(int32_t gadget, const char* text) { return tk_set_gadget_text_if_changed(palette, gadget, text); }

// Without an image every figure is blanked. Width and height are pixels * 72000 / resolution, in
// millipoints: 600 pixels at 300 dpi give 144000, two inches. Memory is rounded up to whole K: 100
// row words and 50 rows give 20000 bytes, (20000 + 1023) / 1024 = 20, shown as "20K".
tk_err show_image_figures(View* view)
{
    const FrameState* state = view_frame_state(view);
    const Image* image = state ? state->image : nullptr;
    char text[64];
    for (int32_t gadget = GADGET_X; gadget <= GADGET_SIZE; ++gadget) {
        text[0] = '\0';
        if (image) {
            const int32_t axis = gadget == GADGET_Y || gadget == GADGET_H ? 1 : 0;
            switch (gadget) {
            case GADGET_X: dim_format_for_view(image->transform[4], view, 0, text, sizeof text); break;
            case GADGET_Y: dim_format_for_view(image->transform[5], view, 1, text, sizeof text); break;
            case GADGET_W:
            case GADGET_H: {
                const int32_t res = view_resolution(view, axis);
                const int64_t pixels = axis == 0 ? image->width : image->height;
                dim_format_for_view(pixels * 72000 / res, view, axis, text, sizeof text);
                break;
            }
            case GADGET_X_RES: std::snprintf(text, sizeof text, "%d", image->x_res); break;
            case GADGET_Y_RES: std::snprintf(text, sizeof text, "%d", image->y_res); break;
            case GADGET_BPP: std::snprintf(text, sizeof text, "%d", image->bits_per_pixel); break;
            case GADGET_SIZE: {
                const int64_t bytes = int64_t{image->row_words} * 4 * image->height;
                std::snprintf(text, sizeof text, "%lldK", static_cast<long long>((bytes + 1023) / 1024));
                break;
            }
            default: break;
            }
        }
        TK_TRY(show(gadget, text));
    }
    return nullptr;
}

// The zoom as a percentage: multiplier 3 and divider 2 give "150".
tk_err show_zoom(View* view)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d",
                  static_cast<int32_t>(int64_t{view->zoom_multiplier} * 100 / view->zoom_divider));
    return show(GADGET_ZOOM, text);
}

// The frame number is shown one-based, and as 0 when the document has no frames, followed by the
// total as "/N".
tk_err show_common(View* view)
{
    const int32_t count = view->document ? view->document->frame_count : 0;
    char number[16];
    char total[16];
    std::snprintf(number, sizeof number, "%d", count > 0 ? view->frame + 1 : 0);
    std::snprintf(total, sizeof total, "/%d", count);
    TK_TRY(show(GADGET_FRAME, number));
    TK_TRY(tk_set_abx_command(palette, GADGET_COUNT, 's', total));
    return tk_set_gadget_check(palette, GADGET_DITHER, view->dither != 0);
}

// The text of GADGET as a whole number, or an error for anything else.
tk_err read_int(int32_t gadget, int32_t* out_value)
{
    char text[64];
    TK_TRY(tk_gadget_text_into(palette, gadget, text, sizeof text));
    return tk_text_int(text, true, out_value);
}

// Return in a field of an image pane: the typed position, resolution or frame number applies.
tk_err apply_image_field(View* view, int32_t gadget)
{
    char text[64];
    TK_TRY(tk_gadget_text_into(palette, gadget, text, sizeof text));
    switch (gadget) {
    case GADGET_X:
    case GADGET_Y: {
        const FrameState* state = view_frame_state(view);
        if (!state || !state->image) return nullptr;
        const int32_t axis = gadget == GADGET_Y ? 1 : 0;
        int32_t millipoints = 0;
        TK_TRY(dim_parse_length(text, &millipoints, view->units, view_resolution(view, axis)));
        const int32_t x = axis == 0 ? millipoints : state->image->transform[4];
        const int32_t y = axis == 1 ? millipoints : state->image->transform[5];
        return view_move_image(view, x, y);
    }
    case GADGET_X_RES:
    case GADGET_Y_RES: {
        const FrameState* state = view_frame_state(view);
        if (!state || !state->image) return nullptr;
        int32_t res = 0;
        TK_TRY(tk_text_int(text, true, &res));
        // A resolution must be a positive number of dots per inch: lengths divide by it.
        if (res < 1 || res > 1000000) return tk_make_error(259);
        // Only the edited axis changes; the other keeps the image's current resolution.
        return view_set_resolution(view, gadget == GADGET_X_RES ? res : state->image->x_res,
                                   gadget == GADGET_Y_RES ? res : state->image->y_res);
    }
    default: return nullptr;
    }
}

// Only Return is handled, and it is claimed. The typed frame number is one-based, so it is reduced
// by one before view_goto_frame.
tk_err palette_key(os_hwnd, void*, int32_t gadget, int32_t* key_code)
{
    View* view = palette_view;
    if (!view || *key_code != 13) return nullptr;
    *key_code = TK_KEY_CLAIMED;
    tk_err err = nullptr;
    if (gadget == GADGET_FRAME) {
        int32_t number = 0;
        err = read_int(GADGET_FRAME, &number);
        if (!err) err = view_goto_frame(view, number - 1);
    } else if (palette_tool == TOOL_FRAME && gadget >= GADGET_X && gadget <= GADGET_H) {
        err = selection_fields_apply(palette, view);
    } else if (palette_tool == TOOL_MAGNIFY && gadget == GADGET_ZOOM) {
        err = magnify_button(view, GADGET_ZOOM, TK_BUTTON_SELECT);
    } else if (image_pane()) {
        err = apply_image_field(view, gadget);
    }
    // A value that cannot be read leaves the view as it was; the figures show what holds.
    tk_err shown = info_update(view);
    return err ? err : shown;
}

tk_err palette_click(os_hwnd, void*, const tk_mouse* mouse)
{
    View* view = palette_view;
    if (!view) return nullptr;
    switch (mouse->gadget) {
    case GADGET_FRAME_UP: return view_goto_frame(view, view->frame + 1);
    case GADGET_FRAME_DOWN: return view_goto_frame(view, view->frame - 1);
    // The display is rebuilt and redrawn before the checkbox and figures are refreshed, so that
    // they show the new dithering.
    case GADGET_DITHER:
        view->dither = !view->dither;
        TK_TRY(view_build_display(view));
        TK_TRY(view_redraw(view));
        return info_update(view);
    case GADGET_UNDO: undo_undo(); return info_update(view);
    case GADGET_REDO: undo_redo(); return info_update(view);
    case GADGET_SCAN: return scan_acquire();
    default:
        // Buttons 30 to 39 exist only in the magnify pane, which receives the mouse buttons used.
        if (palette_tool == TOOL_MAGNIFY && mouse->gadget >= 30 && mouse->gadget <= 39)
            return magnify_button(view, mouse->gadget, mouse->buttons);
        return nullptr;
    }
}

tk_err palette_moved(os_hwnd window, void*, const tk_open_request*)
{
    // Moves made by satellite_place itself are not stored, so only moves made by the user change
    // the view's offset.
    if (!placing && palette_view) satellite_store_offset(window, palette_view, palette_view->info_offset, true);
    return nullptr;
}

tk_err palette_closed(os_hwnd, void*)
{
    // The view records the palette as hidden, so that info_toggle shows it again next time.
    if (palette_view) palette_view->info_shown = 0;
    info_close();
    return nullptr;
}

// Something changed a frame somewhere: the figures follow.
tk_err frame_changed(int32_t, void*, void*, intptr_t)
{
    // The message handler returns no error, so an update failure is reported here.
    if (palette_view) tk_report_error(info_update(palette_view));
    return nullptr;
}

}  // namespace

os_hwnd info_window() { return palette; }
View* info_owner() { return palette_view; }

// Does nothing when there is no palette. It undoes each registration made by info_show, and the
// reset of palette_tool to -1 makes the next info_show build a new window.
void info_close()
{
    if (!palette) return;
    tk_deregister_click(palette, nullptr, palette_click);
    tk_deregister_key(palette, nullptr, palette_key);
    tk_deregister_open(palette, nullptr, palette_moved);
    tk_deregister_close(palette, nullptr, palette_closed);
    tk_deregister_tkmsg(APPMSG_FRAME_CHANGED, nullptr, frame_changed);
    tk_delete_window(palette);
    palette = nullptr;
    palette_view = nullptr;
    palette_tool = -1;
}

tk_err info_show(View* view)
{
    // A palette made for another view or from another tool's pane is replaced, because the pane
    // template depends on the tool.
    if (palette && (palette_view != view || palette_tool != tool_current())) info_close();
    if (!palette) {
        os_hwnd window = nullptr;
        TK_TRY(tk_create_window(pane_templates[tool_current()], nullptr, &window, view->window));
        palette = window;
        palette_view = view;
        palette_tool = tool_current();
        tk_err err = tk_register_click(window, nullptr, palette_click);
        if (!err) err = tk_register_key(window, nullptr, palette_key);
        if (!err) err = tk_register_open(window, nullptr, palette_moved);
        if (!err) err = tk_register_close(window, nullptr, palette_closed);
        if (!err) err = tk_register_tkmsg(APPMSG_FRAME_CHANGED, nullptr, frame_changed);
        // A failed registration closes the half-built window, so nothing is left registered.
        if (err) {
            info_close();
            return err;
        }
    }
    TK_TRY(info_update(view));
    // placing keeps palette_moved from storing this move as the user's offset.
    placing = true;
    tk_err err = satellite_place(palette, view, view->info_offset, true);
    placing = false;
    return err;
}

tk_err info_update(View* view)
{
    // Views that do not own the palette are ignored. The common fields come first, then the fields
    // of the pane's tool.
    if (!palette || !view || view != palette_view) return nullptr;
    TK_TRY(show_common(view));
    switch (palette_tool) {
    case TOOL_PLACE:
    case TOOL_PAN: return show_image_figures(view);
    case TOOL_FRAME: return selection_fields_show(palette, view);
    case TOOL_MAGNIFY: return show_zoom(view);
    default: return nullptr;
    }
}

tk_err info_show_position(View* view, int64_t x, int64_t y)
{
    // Only image panes show positions. The given coordinates overwrite the X and Y fields until
    // the next info_update.
    if (!palette || view != palette_view || !image_pane()) return nullptr;
    char text[64];
    dim_format_for_view(x, view, 0, text, sizeof text);
    TK_TRY(show(GADGET_X, text));
    dim_format_for_view(y, view, 1, text, sizeof text);
    return show(GADGET_Y, text);
}

tk_err info_toggle(int32_t on)
{
    View* view = current_view;
    if (!view) return nullptr;
    // A negative ON flips the view's setting, and any other value sets it. Hiding closes the
    // palette only when this view owns it.
    view->info_shown = on < 0 ? !view->info_shown : on != 0;
    if (!view->info_shown) {
        if (palette_view == view) info_close();
        return nullptr;
    }
    return info_show(view);
}
