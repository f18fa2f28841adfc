// The Rotate and Shear dialogs: an angle with its arrows, the quarter and half turns that act at
// once, and the axis of a shear.
#include "app/core/appmsg.h"
#include "app/process/decimal_field.h"
#include "app/process/geometry.h"
#include "app/views/view.h"
#include "toolkit/dialogs/bound.h"

namespace {

// The Rotate and Shear dialogs bind their gadgets to working variables. Opening copies the
// remembered values in; closing with OK, Apply or a forced close stores them back and runs the
// edit on the current view's frame through geometry_apply. Rotate's quarter and half turn buttons
// run at once and leave both the working and the remembered angle alone. one_degree is one degree
// in 16.16 fixed point.
constexpr int32_t one_degree = 1 << 16;

// Runs OP on the frame of the current view.
tk_err run_on_current(const GeometryOp& op)
{
    Document* doc = current_document;
    // With no document or no frames there is nothing to do; the frame is loaded before the edit.
    if (!doc || doc->frame_count == 0) return nullptr;
    const int32_t index = doc_view_frame(current_view);
    TK_TRY(frame_load(doc, current_view, index));
    return geometry_apply(doc, index, current_view, &op);
}

// --- Rotate -----------------------------------------------------------------------------------------

enum : int32_t { ROTATE_ANGLE = 3, ROTATE_UP = 11, ROTATE_DOWN = 14, ROTATE_RIGHT = 5, ROTATE_LEFT = 6, ROTATE_HALF = 7 };

int32_t rotate_angle = 0;  // working copy, 16.16 degrees

tk_err parse_angle(int32_t* value, const char* text)
{
    // Decimal degrees scaled to 16.16, limited to ±32767 degrees like the rotate command's angle
    // key.
    return decimal_field_parse(text, one_degree, -32767 * one_degree, 32767 * one_degree, value);
}

// Shows the 16.16 angle with two decimal places.
void format_angle(int32_t value, char* text, size_t size) { decimal_field_format(value, one_degree, 2, true, text, size); }

// The arrows step one degree within ±90 degrees, though a typed angle may go beyond; character
// codes 13 and 27, Return and Escape, work OK and Cancel.
tk_bound_gadget rotate_gadgets[] = {
    {.gadget = ROTATE_ANGLE, .variable = &rotate_angle, .kind = TK_BG_TEXT, .flags = TK_BG_ARROW_KEYS,
     .parse = parse_angle, .format = format_angle},
    {.gadget = ROTATE_UP, .variable = &rotate_angle, .kind = TK_BG_UP, .value = one_degree, .max = 90 * one_degree,
     .min = -90 * one_degree},
    {.gadget = ROTATE_DOWN, .variable = &rotate_angle, .kind = TK_BG_DOWN, .value = one_degree, .max = 90 * one_degree,
     .min = -90 * one_degree},
    {.gadget = 1, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13},
    {.gadget = 2, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
    {},
};

tk_err rotate_closed(tk_pane*, int32_t reason)
{
    // Cancel and every other reason leave everything as it was.
    if (reason != TK_REASON_OK && reason != TK_REASON_APPLY && reason != TK_REASON_FORCED_CLOSE) return nullptr;
    // A zero angle is neither remembered nor run. The angle is remembered before the edit, so it
    // is kept even when the edit fails.
    if (rotate_angle == 0) return nullptr;
    geometry_remembered()->rotate_angle = rotate_angle;
    return run_on_current({.kind = GEOMETRY_ROTATE, .value = rotate_angle, .rect = {}});
}

// The quarter and half turns act on the frame at once; the dialog stays open.
tk_err rotate_click(os_hwnd, tk_pane*, const tk_mouse* mouse)
{
    int32_t angle = 0;
    switch (mouse->gadget) {
    case ROTATE_RIGHT: angle = -90; break;
    case ROTATE_LEFT: angle = 90; break;
    case ROTATE_HALF: angle = 180; break;
    default: return nullptr;
    }
    // A quarter turn is 90 × 65536 = 5898240 in 16.16.
    return run_on_current({.kind = GEOMETRY_ROTATE, .value = angle * one_degree, .rect = {}});
}

tk_pane rotate_dialogue[] = {
    {.template_key = TPL_ROTATE, .close = rotate_closed, .click = rotate_click, .gadgets = rotate_gadgets}};

// --- Shear ------------------------------------------------------------------------------------------

enum : int32_t { SHEAR_ANGLE = 3, SHEAR_X = 5, SHEAR_Y = 6, SHEAR_UP = 11, SHEAR_DOWN = 14 };

int32_t shear_angle = 0;  // working copies: whole degrees, and the axis
int32_t shear_axis = 0;

tk_bound_gadget shear_gadgets[] = {
    {.gadget = SHEAR_X, .variable = &shear_axis, .kind = TK_BG_RADIO, .value = 0, .group = 1},
    {.gadget = SHEAR_Y, .variable = &shear_axis, .kind = TK_BG_RADIO, .value = 1, .group = 1},
    {.gadget = SHEAR_ANGLE, .variable = &shear_angle, .kind = TK_BG_TEXT, .flags = TK_BG_ARROW_KEYS,
     .parse = tk_bound_parse_int, .format = tk_bound_format_int},
    {.gadget = SHEAR_UP, .variable = &shear_angle, .kind = TK_BG_UP, .value = 1, .max = 90, .min = -90},
    {.gadget = SHEAR_DOWN, .variable = &shear_angle, .kind = TK_BG_DOWN, .value = 1, .max = 90, .min = -90},
    {.gadget = 1, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13},
    {.gadget = 2, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
    {},
};

tk_err shear_closed(tk_pane*, int32_t reason)
{
    if (reason != TK_REASON_OK && reason != TK_REASON_APPLY && reason != TK_REASON_FORCED_CLOSE) return nullptr;
    // 90 and -90 (which the arrows reach) would make a picture of infinite width: nothing happens.
    if (shear_angle == 0 || shear_angle < -89 || shear_angle > 89) return nullptr;
    // The dialog works in whole degrees and the remembered angle in 16.16: 30 is kept as 1966080,
    // which open_shear_dialog divides back to 30.
    GeometryRemembered* kept = geometry_remembered();
    kept->shear_angle = shear_angle * one_degree;
    kept->shear_axis = shear_axis;
    return run_on_current(
        {.kind = shear_axis == 1 ? GEOMETRY_SHEAR_Y : GEOMETRY_SHEAR_X, .value = shear_angle * one_degree, .rect = {}});
}

tk_pane shear_dialogue[] = {{.template_key = TPL_SKEW, .close = shear_closed, .gadgets = shear_gadgets}};

}  // namespace

tk_err open_rotate_dialog(View* view, os_hwnd owner)
{
    rotate_angle = geometry_remembered()->rotate_angle;
    // The owner is the given window, else the view's window, else none.
    return tk_open_dialogue(rotate_dialogue, 1, owner ? owner : (view ? view->window : nullptr));
}

// Opens Rotate showing the given 16.16 angle in place of the remembered one.
tk_err open_rotate_dialog_at(View* view, int32_t angle_fixed)
{
    rotate_angle = angle_fixed;
    return tk_open_dialogue(rotate_dialogue, 1, view ? view->window : nullptr);
}

tk_err open_shear_dialog(View* view, os_hwnd owner)
{
    const GeometryRemembered* kept = geometry_remembered();
    // Integer division back to whole degrees; angles stored by shear_closed divide exactly.
    shear_angle = kept->shear_angle / one_degree;
    shear_axis = kept->shear_axis;
    return tk_open_dialogue(shear_dialogue, 1, owner ? owner : (view ? view->window : nullptr));
}


tk_pane* geometry_rotate_dialogue() { return rotate_dialogue; }

tk_pane* geometry_shear_dialogue() { return shear_dialogue; }
