// The Histogram dialog: a bar graph of the work area's levels with the ticked channels summed,
// two markers on a scale for Expand, Equalise, Recalc. and Save data. It stays open beside the
// view it was opened for and closes when that view or its document goes.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "app/core/appmsg.h"
#include "app/process/filters.h"
#include "app/views/view.h"
#include "platform/os_dc.h"
#include "platform/os_draw.h"
#include "platform/os_file_dialog.h"
#include "platform/os_msgids.h"
#include "platform/os_window.h"
#include "toolkit/dialogs/bound.h"
#include "toolkit/events/keys.h"
#include "toolkit/files/stream.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/windows/drag.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/subclass.h"

namespace {

// The Histogram dialog keeps one set of counts for the frame shown in one view. open_histogram
// records that view and its document, computes the counts and opens the dialog with its graph
// gadget subclassed so draw_graph paints it. Recalc recounts, Expand and Equalise apply level
// tables to that frame and then recount, and Save data writes the counts as text. Markers, channel
// ticks and bin count live in the remembered histogram settings, which the bound gadgets, F-keys
// and marker drags change. Document-gone and view-closing broadcasts force the dialog shut, and
// closing forgets the view and document.
enum : int32_t {
    GADGET_EXPAND = 1,
    GADGET_CLOSE = 2,
    GADGET_GRAPH = 3,
    GADGET_SAVE = 4,
    GADGET_EQUALISE = 5,
    GADGET_SCALE = 7,
    GADGET_RECALC = 8,
    GADGET_BINS = 12,
    GADGET_LOW = 77,
    GADGET_HIGH = 78,
    GADGET_RED = 20,
};

// Filled only by recompute; read by draw_graph, Equalise, Save data and histogram_shown.
HistogramCounts counts;  // what the graph shows
Document* shown_document = nullptr;
View* shown_view = nullptr;

// Declared ahead because the helpers below reach the pane before dialogue is defined.
tk_pane* the_dialogue();

tk_err parse_bins(int32_t* value, const char* text)
{
    char* end = nullptr;
    const long bins = std::strtol(text, &end, 10);
    // Empty text, or anything after the number, is refused.
    if (end == text || *end) return tk_make_error_text(0, "{HISTBINS}");
    // Typed values outside the range are brought into it.
    *value = static_cast<int32_t>(std::clamp<long>(bins, 2, HISTOGRAM_MOST_BINS));
    return nullptr;
}

os_hwnd window() { return the_dialogue()->window; }

void redraw_graph()
{
    // Only the graph gadget is invalidated; its background is left to draw_graph.
    if (os_hwnd graph = os_get_dlg_item(window(), GADGET_GRAPH)) os_invalidate_rect(graph, nullptr, true);
}

// Places the two markers under the scale at their levels.
void place_markers()
{
    os_hwnd dialog = window();
    os_hwnd scale = os_get_dlg_item(dialog, GADGET_SCALE);
    if (!scale) return;
    os_rect box;
    if (!os_get_window_rect(scale, &box)) return;
    os_point corner{box.left, box.top};
    os_screen_to_client(dialog, &corner);
    const int32_t width = box.right - box.left;
    const HistogramSettings& s = *histogram_remembered();
    const int32_t markers[2][2] = {{GADGET_LOW, s.low}, {GADGET_HIGH, s.high}};
    for (const auto& marker : markers) {
        os_hwnd gadget = os_get_dlg_item(dialog, marker[0]);
        os_rect own;
        if (!gadget || !os_get_window_rect(gadget, &own)) continue;
        const int32_t size = own.right - own.left;
        // Each marker is centred on level × (width − 1) / 255 across the scale and sits just below
        // it: on a 256-wide scale level 128 is 128 across.
        const int32_t x = corner.x + marker[1] * (width - 1) / 255 - size / 2;
        os_set_window_pos(gadget, nullptr, x, corner.y + (box.bottom - box.top), size, own.bottom - own.top,
                          SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

tk_err recompute()
{
    Document* doc = shown_document;
    if (!doc || doc->frame_count == 0) return nullptr;
    // The shown view's frame, or the first frame with no view; the frame is loaded before its
    // state is read.
    const int32_t index = shown_view ? shown_view->frame : 0;
    TK_TRY(frame_load(doc, shown_view, index));
    Image* image = doc->frames[index].state->image;
    PixelRect area;
    TK_TRY(colour_work_area(shown_view, image, &area));
    // Uses the remembered bin count, so a typed count needs tk_apply_texts first, as Recalc does.
    TK_TRY(histogram_compute(image, area, histogram_remembered()->bins, &counts));
    redraw_graph();
    return nullptr;
}

// The graph: one bar per bin, its height the ticked channels' counts over the sum of their
// maxima, in the colour of its level in those channels.
void draw_graph(os_hwnd graph)
{
    os_paint paint;
    os_dc dc = os_begin_paint(graph, &paint);
    if (!dc) return;
    os_rect client;
    os_get_client_rect(graph, &client);
    os_fill_rect(dc, &client, 0xFFFFFF);
    const int32_t channels = histogram_remembered()->channels;
    const int32_t bins = counts.bins;
    int64_t most = 0;
    for (int32_t c = 0; c < 3; ++c)
        if (channels & (1 << c)) most += counts.maximum[c];
    // A 16-pixel margin on each side.
    const int32_t width = client.right - client.left - 32;
    const int32_t height = client.bottom - client.top - 32;
    // Nothing ticked, or nothing counted: the graph stays empty.
    if (most > 0 && bins >= 2 && width > 0 && height > 0) {
        for (int32_t i = 0; i < bins; ++i) {
            int64_t sum = 0;
            for (int32_t c = 0; c < 3; ++c)
                if (channels & (1 << c)) sum += counts.count[c][i];
            // All bars share one scale, the sum of the ticked channels' maxima, so a bar is its
            // summed count times the height over that sum.
            const auto bar = static_cast<int32_t>(sum * height / most);
            const int32_t left = client.left + 16 + i * width / bins;
            const int32_t right = client.left + 16 + (i + 1) * width / bins;
            const int32_t bottom = client.bottom - 16;
            // The bar's level runs from 0 in the first bin to 255 in the last and goes into each
            // ticked channel's byte, red lowest: the last bin with red and blue ticked is
            // 0xFF00FF.
            const uint32_t level = static_cast<uint32_t>(i * 255 / (bins - 1));
            uint32_t colour = 0;
            for (int32_t c = 0; c < 3; ++c)
                if (channels & (1 << c)) colour |= level << (8 * c);
            os_rect box{left, bottom - bar, right, bottom};
            // Empty bins draw nothing; others get a black top and sides.
            if (bar > 0) {
                os_fill_rect(dc, &box, colour);
                os_draw_line(dc, left, bottom - bar, right, bottom - bar, 0, OS_ROP_COPY);
                os_draw_line(dc, left, bottom - bar, left, bottom, 0, OS_ROP_COPY);
                os_draw_line(dc, right, bottom - bar, right, bottom, 0, OS_ROP_COPY);
            }
        }
        os_draw_line(dc, client.left + 16, client.bottom - 16, client.left + 16 + width + 1, client.bottom - 16, 0,
                     OS_ROP_COPY);
    }
    os_end_paint(graph, &paint);
}

tk_err graph_messages(void*, os_hwnd graph, uint32_t message, os_wparam, os_lparam, bool* out_claimed,
                      os_lresult* out_result)
{
    // Painting is claimed and done here; erasing is claimed with result 1, leaving the white fill
    // to draw_graph.
    if (message == WM_PAINT) {
        draw_graph(graph);
        *out_result = 0;
        *out_claimed = true;
    } else if (message == WM_ERASEBKGND) {
        *out_result = 1;
        *out_claimed = true;
    }
    return nullptr;
}

tk_err channels_changed(os_hwnd, tk_pane*, const tk_mouse*)
{
    // The counts hold every channel, so a tick change only redraws.
    redraw_graph();
    return nullptr;
}

tk_err save_data()
{
    char path[4096] = "TextFile";
    const os_file_filter filters[] = {{"Text", "*"}};
    os_file_dialog dialog{};
    dialog.owner = window();
    dialog.save = true;
    dialog.start_path = path;
    dialog.filters = filters;
    dialog.filter_count = 1;
    dialog.path = path;
    dialog.path_size = sizeof path;
    const int result = os_file_dialog_run(&dialog);
    // Cancelling is no error; any other failure reports the OS's last error.
    if (result == OS_FILE_CANCELLED) return nullptr;
    if (result != OS_FILE_CHOSEN) return tk_os_last_error_always("GetSaveFileName", nullptr);
    std::string text;
    try {
        text = histogram_text(&counts, '\r');
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    tk_stream stream{};
    TK_TRY(tk_stream_open(path, "w", 4096, &stream));
    size_t written = 0;
    // The write's result is handed to tk_stream_close together with the stream.
    return tk_stream_close(&stream, tk_stream_write(&stream, text.data(), text.size(), &written));
}

// Expand or Equalise on the shown frame, then the graph of the result.
tk_err apply_levels(bool equalise)
{
    Document* doc = shown_document;
    if (!doc || doc->frame_count == 0) return nullptr;
    const int32_t index = shown_view ? shown_view->frame : 0;
    const HistogramSettings& s = *histogram_remembered();
    ColourTables tables;
    // Equalise uses the counts last shown, not a fresh count; the recount afterwards shows the
    // result.
    if (equalise) equalise_tables(&counts, s.channels, &tables);
    else expand_tables(s.low, s.high, s.channels, &tables);
    TK_TRY(apply_colour_tables(doc, index, shown_view, &tables));
    return recompute();
}

// The level under X (screen OS units) on the scale.
int32_t level_at(int32_t x)
{
    os_hwnd scale = os_get_dlg_item(window(), GADGET_SCALE);
    os_rect box;
    if (!scale || !os_get_window_rect(scale, &box) || box.right - box.left < 2) return 0;
    // X is converted to pixels first: 128 pixels into a 256-wide scale is level 128, and points
    // beyond either end are held at 0 or 255.
    return std::clamp((tk_os_to_px_x(x) - box.left) * 255 / (box.right - box.left - 1), 0, 255);
}

int32_t dragged_marker = 0;  // the marker a drag moves, 0 when none

void move_marker(int32_t marker, int32_t x)
{
    HistogramSettings& s = *histogram_remembered();
    (marker == GADGET_LOW ? s.low : s.high) = level_at(x);
    place_markers();
}

tk_err drag_moved(void*, void*, const tk_mouse* mouse)
{
    // Ignored when no marker is being dragged or the dialog has no window.
    if (dragged_marker && window()) move_marker(dragged_marker, mouse->x);
    return nullptr;
}

tk_err drag_ended(void*, void*, const tk_box*)
{
    dragged_marker = 0;
    return nullptr;
}

// A click on the scale or a marker moves the marker (the nearer one on the scale) to the level
// pointed at; a drag moves it along as the pointer goes.
tk_err press_marker(const tk_mouse* mouse)
{
    const HistogramSettings& s = *histogram_remembered();
    int32_t marker = mouse->gadget;
    if (marker == GADGET_SCALE) {
        const int32_t level = level_at(mouse->x);
        // The nearer marker moves, the low one on a tie.
        marker = std::abs(level - s.low) <= std::abs(level - s.high) ? GADGET_LOW : GADGET_HIGH;
    }
    move_marker(marker, mouse->x);
    // A plain click stops here; a drag keeps the pointer within the dialog's visible area and
    // moves the marker until drag_ended clears it.
    if (!(mouse->buttons & (TK_BUTTON_SELECT_DRAG | TK_BUTTON_ADJUST_DRAG))) return nullptr;
    tk_window_state state;
    TK_TRY(tk_get_window_state(window(), &state));
    const tk_drag drag{window(), TK_DRAG_POINTER, state.visible, state.visible};
    TK_TRY(tk_drag_box(&drag));
    dragged_marker = marker;
    tk_set_drag_handlers(the_dialogue(), nullptr, drag_ended, drag_moved);
    return nullptr;
}

tk_err clicked(os_hwnd, tk_pane* pane, const tk_mouse* mouse)
{
    switch (mouse->gadget) {
    case GADGET_RECALC:
        TK_TRY(tk_apply_texts(pane));
        return recompute();
    case GADGET_EXPAND: return apply_levels(false);
    case GADGET_EQUALISE: return apply_levels(true);
    case GADGET_SAVE: return save_data();
    case GADGET_SCALE:
    case GADGET_LOW:
    case GADGET_HIGH: return press_marker(mouse);
    default: return nullptr;
    }
}

// F1, F2 and F3 tick the channels as clicks on them would.
tk_err key_pressed(os_hwnd, tk_pane*, int32_t, int32_t* key_code)
{
    const int32_t first = int32_t{TK_KEY_VIRTUAL} + int32_t{VK_F1};
    if (*key_code < first || *key_code > first + 2) return nullptr;
    // F1, F2 and F3 toggle bits 1, 2 and 4, red, green and blue; the bound ticks are refreshed to
    // match.
    histogram_remembered()->channels ^= 1 << (*key_code - first);
    *key_code = TK_KEY_CLAIMED;
    TK_TRY(tk_refresh_bound(&histogram_remembered()->channels, the_dialogue()));
    redraw_graph();
    return nullptr;
}

tk_err closed(tk_pane* pane, int32_t)
{
    // The subclass is removed only while the window exists; then the shown view and document are
    // forgotten.
    if (pane->window) tk_unsubclass_gadget(pane->window, GADGET_GRAPH, nullptr, graph_messages);
    shown_document = nullptr;
    shown_view = nullptr;
    return nullptr;
}

// The three ticks share one variable, each owning one bit; the bin arrows step by one within
// 2..256; Escape closes.
tk_bound_gadget gadgets[] = {
    {.gadget = GADGET_RED, .variable = &histogram_remembered()->channels, .kind = TK_BG_OPTION, .value = 1,
     .changed = channels_changed},
    {.gadget = GADGET_RED + 1, .variable = &histogram_remembered()->channels, .kind = TK_BG_OPTION, .value = 2,
     .changed = channels_changed},
    {.gadget = GADGET_RED + 2, .variable = &histogram_remembered()->channels, .kind = TK_BG_OPTION, .value = 4,
     .changed = channels_changed},
    {.gadget = GADGET_BINS, .variable = &histogram_remembered()->bins, .kind = TK_BG_TEXT, .flags = TK_BG_ARROW_KEYS,
     .parse = parse_bins, .format = tk_bound_format_int},
    {.gadget = 13, .variable = &histogram_remembered()->bins, .kind = TK_BG_DOWN, .value = 1, .max = 256, .min = 2},
    {.gadget = 14, .variable = &histogram_remembered()->bins, .kind = TK_BG_UP, .value = 1, .max = 256, .min = 2},
    {.gadget = GADGET_CLOSE, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
    {},
};

tk_pane dialogue[] = {{.template_key = TPL_HISTOGRAM, .flags = TK_PANE_KEEP_GADGETS, .close = closed,
                       .click = clicked, .key = key_pressed, .gadgets = gadgets}};

tk_pane* the_dialogue() { return dialogue; }

tk_err document_gone(int32_t, void*, void* argument, intptr_t)
{
    // Only the document or view the dialog shows closes it, with a forced cancel.
    if (argument && argument == shown_document) return tk_close_dialogue(dialogue, TK_REASON_FORCED_CANCEL);
    return nullptr;
}

tk_err view_closing(int32_t, void*, void* argument, intptr_t)
{
    if (argument && argument == shown_view) return tk_close_dialogue(dialogue, TK_REASON_FORCED_CANCEL);
    return nullptr;
}

}  // namespace

tk_err open_histogram(View* view, os_hwnd owner)
{
    // The broadcast handlers are registered once, on the first call that succeeds in registering
    // both.
    static bool registered = false;
    if (!registered) {
        TK_TRY(tk_register_tkmsg(APPMSG_DOCUMENT_GONE, nullptr, document_gone));
        TK_TRY(tk_register_tkmsg(APPMSG_VIEW_CLOSING, nullptr, view_closing));
        registered = true;
    }
    if (!view || !view->document) return nullptr;
    // Opened afresh for this view: closed first when open for another.
    TK_TRY(tk_close_dialogue(dialogue, TK_REASON_FORCED_CANCEL));
    shown_document = view->document;
    shown_view = view;
    // The counts are computed before the dialog opens, so its first paint has them.
    TK_TRY(recompute());
    TK_TRY(tk_open_dialogue(dialogue, 1, owner ? owner : view->window));
    shown_document = view->document;
    shown_view = view;
    // The graph can be subclassed only once the dialog window exists; the markers then go to the
    // remembered levels.
    TK_TRY(tk_subclass_gadget(dialogue[0].window, GADGET_GRAPH, nullptr, graph_messages));
    place_markers();
    redraw_graph();
    return nullptr;
}

tk_pane* histogram_dialogue() { return dialogue; }

const HistogramCounts* histogram_shown() { return &counts; }
