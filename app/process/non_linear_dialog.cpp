// The "Non-linear control" dialog: the channels, the curve's type, gamma and levels, Invert and
// Linear; OK maps the current view's frame through the curve's tables.
#include <algorithm>

#include "app/core/appmsg.h"
#include "app/process/colour.h"
#include "app/process/decimal_field.h"
#include "app/views/view.h"
#include "platform/os_draw.h"
#include "toolkit/dialogs/bound.h"
#include "toolkit/dialogs/drawn_gadget.h"

namespace {

enum : int32_t {
    NL_LEVELS = 0,
    NL_STEP = 3,
    NL_LINE = 4,
    NL_GAMMA_TYPE = 5,
    NL_THRESHOLD = 6,
    NL_RED = 8,
    NL_GREEN = 10,
    NL_BLUE = 11,
    NL_LEVELS_DOWN = 13,
    NL_LEVELS_UP = 14,
    NL_GAMMA_DOWN = 15,
    NL_GAMMA_UP = 16,
    NL_GAMMA = 17,
    NL_INVERT = 23,
    NL_LINEAR = 24,
    NL_GRAPH = 102,
};
constexpr int32_t levels_tag = 1;

CurveSettings remembered;
bool remembered_set = false;
CurveSettings working;
// What the points in WORKING were made from: a typed gamma or levels that differ make them again.
int32_t made_type = 0, made_gamma = 0, made_levels = 0;

// Gamma x 100 in its range: 0 or below would make infinities, so it is refused like any other value
// out of range.
tk_err parse_gamma(int32_t* value, const char* text) { return decimal_field_parse(text, 100, 5, 500, value); }
void format_gamma(int32_t value, char* text, size_t size) { decimal_field_format(value, 100, 2, false, text, size); }

// Typed levels beyond 4..32 are brought into it; what is not a number is refused.
tk_err parse_levels(int32_t* value, const char* text)
{
    int32_t typed = 0;
    TK_TRY(tk_bound_parse_int(&typed, text));
    *value = typed < 4 ? 4 : typed > 32 ? 32 : typed;
    return nullptr;
}

tk_pane* the_dialogue();

void show_graph() { tk_gadget_redraw(the_dialogue()->window, NL_GRAPH); }

void make_points()
{
    curve_make_points(&working);
    made_type = working.type;
    made_gamma = working.gamma;
    made_levels = working.levels;
    show_graph();
}

// --- the graph ---------------------------------------------------------------------------------------

// The graph keeps a margin round the square of in (across) and out (up), so that the points at its
// edges show whole.
constexpr int32_t graph_margin = 4;

struct GraphScale {
    int32_t width, height;  // of the area the values span, pixels less one
    int32_t x_of(int32_t in) const { return graph_margin + in * width / 255; }
    int32_t y_of(int32_t out) const { return graph_margin + height - out * height / 255; }
};

GraphScale graph_scale(int32_t width, int32_t height)
{
    return {std::max(width - 1 - 2 * graph_margin, 1), std::max(height - 1 - 2 * graph_margin, 1)};
}

void graph_paint(void*, os_hwnd, int32_t, os_dc dc, int32_t width, int32_t height)
{
    const os_rect all{0, 0, width, height};
    os_draw_rect(dc, &all, 0xFFFFFF, OS_ROP_COPY);
    const GraphScale scale = graph_scale(width, height);
    const int32_t left = scale.x_of(0), right = scale.x_of(255), top = scale.y_of(255), bottom = scale.y_of(0);
    for (int32_t i = 0; i <= 10; ++i) {
        const int32_t x = left + (right - left) * i / 10, y = top + (bottom - top) * i / 10;
        const uint32_t grey = i == 0 || i == 10 ? 0x808080 : 0xD8D8D8;
        os_draw_line(dc, x, top, x, bottom + 1, grey, OS_ROP_COPY);
        os_draw_line(dc, left, y, right + 1, y, grey, OS_ROP_COPY);
    }
    const int32_t n = std::clamp(working.levels, 2, CURVE_MOST_LEVELS);
    for (int32_t i = 0; i + 1 < n; ++i) {
        const int32_t x0 = scale.x_of(working.in[i]), x1 = scale.x_of(working.in[i + 1]);
        const int32_t y0 = scale.y_of(working.out[i]), y1 = scale.y_of(working.out[i + 1]);
        if (working.type == CURVE_STEP) {
            os_draw_line(dc, x0, y0, x1, y0, 0x000000, OS_ROP_COPY);
            os_draw_line(dc, x1, y0, x1, y1, 0x000000, OS_ROP_COPY);
        } else {
            os_draw_line(dc, x0, y0, x1, y1, 0x000000, OS_ROP_COPY);
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = scale.x_of(working.in[i]), y = scale.y_of(working.out[i]);
        const os_rect point{x - 2, y - 2, x + 3, y + 3};
        os_draw_rect(dc, &point, 0x0000C0, OS_ROP_COPY);
    }
}

// The point a press picked; a drag keeps setting it until the button is released.
int32_t dragged_point = 0;

tk_err graph_pointer(void*, os_hwnd window, int32_t gadget, int32_t x, int32_t y, bool pressed, bool)
{
    int32_t width = 0, height = 0;
    if (!tk_gadget_size(window, gadget, &width, &height)) return nullptr;
    const GraphScale scale = graph_scale(width, height);
    const int32_t in = std::clamp((x - graph_margin) * 255 / scale.width, 0, 255);
    const int32_t out = std::clamp((graph_margin + scale.height - y) * 255 / scale.height, 0, 255);
    if (pressed) dragged_point = curve_nearest_point(&working, in, out);
    curve_set_point(&working, dragged_point, in, out);
    show_graph();
    return nullptr;
}

const tk_gadget_drawing graph_drawing = {.paint = graph_paint, .pointer = graph_pointer};

// The levels controls are for the types that have them: not Threshold.
tk_err show_levels_availability()
{
    return tk_set_gadget_availability(levels_tag, working.type == CURVE_THRESHOLD ? 1 : 0, the_dialogue());
}

// A new type makes its points (from Gamma to Line the gamma points stay, to be edited as a line).
tk_err type_changed(os_hwnd, tk_pane* dialogue, const tk_mouse*)
{
    if (working.type == made_type) return nullptr;
    if (made_type == CURVE_GAMMA && working.type == CURVE_LINE)
        made_type = CURVE_LINE;
    else
        make_points();
    TK_TRY(tk_refresh_bound(&working.levels, dialogue));
    show_graph();
    return show_levels_availability();
}

tk_err levels_changed(os_hwnd, tk_pane*, const tk_mouse*)
{
    if (working.levels != made_levels) make_points();
    return nullptr;
}

tk_err gamma_changed(os_hwnd, tk_pane*, const tk_mouse*)
{
    if (working.type == CURVE_GAMMA && working.gamma != made_gamma) make_points();
    return nullptr;
}

tk_err clicked(os_hwnd, tk_pane*, const tk_mouse* mouse)
{
    switch (mouse->gadget) {
    case NL_INVERT: curve_invert(&working); break;
    case NL_LINEAR:
        if (working.type == CURVE_STEP || working.type == CURVE_LINE) make_points();
        break;
    default: break;
    }
    show_graph();
    return nullptr;
}

tk_bound_gadget gadgets[] = {
    {.gadget = NL_RED, .variable = &working.channels, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = NL_GREEN, .variable = &working.channels, .kind = TK_BG_OPTION, .value = 2},
    {.gadget = NL_BLUE, .variable = &working.channels, .kind = TK_BG_OPTION, .value = 4},
    {.gadget = NL_STEP, .variable = &working.type, .kind = TK_BG_RADIO, .value = CURVE_STEP, .group = 1,
     .changed = type_changed},
    {.gadget = NL_LINE, .variable = &working.type, .kind = TK_BG_RADIO, .value = CURVE_LINE, .group = 1,
     .changed = type_changed},
    {.gadget = NL_GAMMA_TYPE, .variable = &working.type, .kind = TK_BG_RADIO, .value = CURVE_GAMMA, .group = 1,
     .changed = type_changed},
    {.gadget = NL_THRESHOLD, .variable = &working.type, .kind = TK_BG_RADIO, .value = CURVE_THRESHOLD, .group = 1,
     .changed = type_changed},
    {.gadget = NL_GAMMA, .variable = &working.gamma, .kind = TK_BG_TEXT, .flags = TK_BG_ARROW_KEYS,
     .parse = parse_gamma, .format = format_gamma},
    {.gadget = NL_GAMMA_UP, .variable = &working.gamma, .kind = TK_BG_UP, .value = 1, .max = 500, .min = 5,
     .changed = gamma_changed},
    {.gadget = NL_GAMMA_DOWN, .variable = &working.gamma, .kind = TK_BG_DOWN, .value = 1, .max = 500, .min = 5,
     .changed = gamma_changed},
    {.gadget = NL_LEVELS, .variable = &working.levels, .kind = TK_BG_TEXT, .tag = levels_tag,
     .flags = TK_BG_ARROW_KEYS, .parse = parse_levels, .format = tk_bound_format_int},
    {.gadget = NL_LEVELS_UP, .variable = &working.levels, .kind = TK_BG_UP, .tag = levels_tag, .value = 1,
     .max = CURVE_MOST_LEVELS, .min = 4, .changed = levels_changed},
    {.gadget = NL_LEVELS_DOWN, .variable = &working.levels, .kind = TK_BG_DOWN, .tag = levels_tag, .value = 1,
     .max = CURVE_MOST_LEVELS, .min = 4, .changed = levels_changed},
    {.gadget = 1, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13},
    {.gadget = 2, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
    {},
};

tk_err apply_curve(int32_t reason)
{
    if (reason != TK_REASON_OK && reason != TK_REASON_APPLY && reason != TK_REASON_FORCED_CLOSE) return nullptr;
    // Typed levels or gamma make their points as the arrows would have.
    if (working.levels != made_levels || (working.type == CURVE_GAMMA && working.gamma != made_gamma)) make_points();
    remembered = working;
    Document* doc = current_document;
    if (!doc || doc->frame_count == 0) return nullptr;
    const int32_t index = doc_view_frame(current_view);
    TK_TRY(frame_load(doc, current_view, index));
    ColourTables tables;
    curve_tables(&working, &tables);
    return apply_colour_tables(doc, index, current_view, &tables);
}

tk_err closed(tk_pane* dialogue, int32_t reason)
{
    tk_err err = apply_curve(reason);
    // The graph stays ours while the dialogue stays open (Apply, or an edit that failed).
    const bool stays = reason == TK_REASON_APPLY || (err && reason != TK_REASON_FORCED_CLOSE);
    if (!stays && dialogue->window) tk_gadget_drawn_end(dialogue->window, NL_GRAPH, &graph_drawing, nullptr);
    return err;
}

tk_pane dialogue[] = {{.template_key = TPL_PROCESS, .close = closed, .click = clicked, .gadgets = gadgets}};

tk_pane* the_dialogue() { return dialogue; }

}  // namespace

tk_err open_non_linear_dialog(View* view, os_hwnd owner)
{
    if (!remembered_set) {
        curve_defaults(&remembered);
        remembered_set = true;
    }
    working = remembered;
    made_type = working.type;
    made_gamma = working.gamma;
    made_levels = working.levels;
    TK_TRY(tk_open_dialogue(dialogue, 1, owner ? owner : (view ? view->window : nullptr)));
    TK_TRY(tk_gadget_drawn(dialogue->window, NL_GRAPH, &graph_drawing, nullptr));
    return show_levels_availability();
}

CurveSettings* curve_remembered()
{
    if (!remembered_set) {
        curve_defaults(&remembered);
        remembered_set = true;
    }
    return &remembered;
}

tk_pane* non_linear_dialogue() { return dialogue; }
