// The "Non-linear control" dialog: the channels, the curve's type, gamma and levels, Invert and
// Linear; OK maps the current view's frame through the curve's tables.
#include "app/core/appmsg.h"
#include "app/process/colour.h"
#include "app/process/decimal_field.h"
#include "app/views/view.h"
#include "toolkit/dialogs/bound.h"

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

void make_points()
{
    curve_make_points(&working);
    made_type = working.type;
    made_gamma = working.gamma;
    made_levels = working.levels;
}

tk_pane* the_dialogue();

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

tk_err closed(tk_pane*, int32_t reason)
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
