// The geometric edits as processing commands (the Edit menu's Flip Horizontal, Flip Vertical,
// Rotate..., Shear..., Crop and Extend; qxconvert --do), each one recorded edit.
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/core/edit.h"
#include "app/process/command.h"
#include "app/process/geometry_internal.h"
#include "app/views/view.h"
#include "app/views/view_menu.h"

namespace {

// Turns each geometric operation into a registered processing command. A fill function reads the
// command's keys into a GeometrySettings, apply_settings completes Crop and Extend rectangles, and
// geometry_apply runs the operation as one frame edit through geometry_edit. The menu functions of
// Crop and Extend build their settings from the view's selection, and those of Rotate and Shear
// open dialogs. remembered holds the last rotate angle and shear angle (both 16.16 degrees) and
// the shear axis; Rotate and Shear fall back to it when their keys are absent, and the dialogs
// reach it through geometry_remembered.
GeometryRemembered remembered = {0, 0, 0};

struct GeometryEdit {
    // Points at the caller's operation, which lives only for the geometry_apply call that hands
    // this struct to edit_frame.
    const GeometryOp* op;
};

// The operations that make a new state work on a copy of the working state (sharing its bands),
// which becomes the working state's content only when every step succeeded.
tk_err geometry_edit(void* context, FrameState*, FrameState* work)
{
    // Flips work on the working state in place; every other kind works on a copy, so a failure
    // part way leaves work untouched.
    const GeometryOp* op = static_cast<GeometryEdit*>(context)->op;
    switch (op->kind) {
    case GEOMETRY_FLIP_H: return flip_state_rows(work);
    case GEOMETRY_FLIP_V: return flip_state_columns(work);
    default: break;
    }
    // The colours for uncovered pixels are read from the colour settings on every edit, so a
    // change to them counts from the next command.
    const GeometryFill fill = geometry_fill_of_settings();
    FrameState* result = nullptr;
    TK_TRY(state_copy(work, &result));
    tk_err err = nullptr;
    switch (op->kind) {
    case GEOMETRY_ROTATE: err = rotate_by(&result, op->value, &fill); break;
    case GEOMETRY_SHEAR_X: err = shear_x(&result, op->value, &fill); break;
    case GEOMETRY_SHEAR_Y: err = shear_y(&result, op->value, &fill); break;
    case GEOMETRY_CROP: err = crop_frame(&result, op->rect); break;
    case GEOMETRY_EXTEND: err = extend_frame(&result, op->rect, &fill); break;
    // A kind with no case here fails with error 5 and changes nothing.
    default: err = tk_make_error(5); break;
    }
    // On success work takes the new image and mask and result takes work's former ones, so the
    // state_destroy below is handed the old pair; on failure it is handed the unused copy.
    if (!err) {
        std::swap(work->image, result->image);
        std::swap(work->mask, result->mask);
    }
    state_destroy(&result);
    return err;
}

// --- commands ---------------------------------------------------------------------------------------

// The settings of every geometric command: the operation, and for Crop and Extend whether the
// width and height were given (else they run to the image's far edges).
struct GeometrySettings {
    GeometryOp op;
    bool width_given;
    bool height_given;
};

// The settings are copied because data is const. For Crop and Extend an absent width or height
// makes the rectangle reach the picture's right or bottom edge: x 10 with no width on a 640-wide
// picture gives left 10, right 640. A missing document, index or frame state ends with no error
// and no edit.
tk_err apply_settings(Document* doc, int32_t index, View* view, const void* data)
{
    GeometrySettings settings = *static_cast<const GeometrySettings*>(data);
    GeometryOp& op = settings.op;
    if (op.kind == GEOMETRY_CROP || op.kind == GEOMETRY_EXTEND) {
        if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
        const Image* picture = doc->frames[index].state->image;
        if (!settings.width_given) op.rect.right = picture->width;
        if (!settings.height_given) op.rect.bottom = picture->height;
    }
    return geometry_apply(doc, index, view, &op);
}

tk_err fill_flip_h(const ProcessValue*, void* out)
{
    static_cast<GeometrySettings*>(out)->op.kind = GEOMETRY_FLIP_H;
    return nullptr;
}

tk_err fill_flip_v(const ProcessValue*, void* out)
{
    static_cast<GeometrySettings*>(out)->op.kind = GEOMETRY_FLIP_V;
    return nullptr;
}

// Degrees to 16.16, rounded to nearest with halves away from zero: 1.5 gives 98304. The key's
// limit of 32767 degrees gives 2147418112, which still fits an int32_t.
int32_t fixed_of_degrees(double degrees) { return static_cast<int32_t>(std::lround(degrees * 65536.0)); }

// Each key table ends with an empty entry; this range matches the Rotate dialog's parse_angle.
const ProcessKey rotate_keys[] = {
    {.name = "angle", .kind = PROCESS_NUMBER, .default_note = "{GEODOANGLE}", .minimum = -32767, .maximum = 32767},
    {},
};

tk_err fill_rotate(const ProcessValue* values, void* out)
{
    auto* settings = static_cast<GeometrySettings*>(out);
    settings->op.kind = GEOMETRY_ROTATE;
    settings->op.value = values[0].present ? fixed_of_degrees(values[0].number) : remembered.rotate_angle;
    return nullptr;
}

// Index 0 chooses the x axis and 1 the y axis; the null pointer ends the list.
const char* const axis_names[] = {"x", "y", nullptr};
const ProcessKey shear_keys[] = {
    {.name = "angle", .kind = PROCESS_INTEGER, .default_note = "{GEODOANGLE}", .minimum = -89, .maximum = 89},
    {.name = "axis", .kind = PROCESS_CHOICE, .default_note = "{GEODOAXIS}", .names = axis_names},
    {},
};

tk_err fill_shear(const ProcessValue* values, void* out)
{
    auto* settings = static_cast<GeometrySettings*>(out);
    // Axis 1 shears along y and any other value along x. An absent angle takes the remembered
    // 16.16 value; a given one is shifted into 16.16, so 30 becomes 1966080.
    const int32_t axis = values[1].present ? static_cast<int32_t>(values[1].integer) : remembered.shear_axis;
    settings->op.kind = axis == 1 ? GEOMETRY_SHEAR_Y : GEOMETRY_SHEAR_X;
    settings->op.value = values[0].present ? static_cast<int32_t>(values[0].integer) << 16 : remembered.shear_angle;
    return nullptr;
}

const ProcessKey rect_keys[] = {
    {.name = "x", .kind = PROCESS_INTEGER, .default_value = "0", .minimum = -1e9, .maximum = 1e9},
    {.name = "y", .kind = PROCESS_INTEGER, .default_value = "0", .minimum = -1e9, .maximum = 1e9},
    {.name = "width", .kind = PROCESS_INTEGER, .default_note = "{GEODOWIDTH}", .minimum = 1, .maximum = 2e9},
    {.name = "height", .kind = PROCESS_INTEGER, .default_note = "{GEODOHEIGHT}", .minimum = 1, .maximum = 2e9},
    {},
};

// Stores left, top, right, bottom with right = x + width and bottom = y + height, summed in 64
// bits and clamped to ±(2^31 − 1): x 1e9 with width 2e9 gives right 2147483647. The presence flags
// let apply_settings replace an absent side.
void fill_rect(const ProcessValue* values, int32_t kind, GeometrySettings* settings)
{
    const int64_t x = values[0].integer;
    const int64_t y = values[1].integer;
    auto held = [](int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, -(int64_t{1} << 31) + 1, (int64_t{1} << 31) - 1)); };
    settings->op.kind = kind;
    settings->op.rect = {held(x), held(y), held(x + values[2].integer), held(y + values[3].integer)};
    settings->width_given = values[2].present;
    settings->height_given = values[3].present;
}

tk_err fill_crop(const ProcessValue* values, void* out)
{
    fill_rect(values, GEOMETRY_CROP, static_cast<GeometrySettings*>(out));
    return nullptr;
}

tk_err fill_extend(const ProcessValue* values, void* out)
{
    fill_rect(values, GEOMETRY_EXTEND, static_cast<GeometrySettings*>(out));
    return nullptr;
}

// Crop and Extend from the menu take the view's selection in pixels; without one there is nothing
// to do.
tk_err selection_command(View* view, int32_t kind)
{
    if (!view || !view->document || !view->selection_set) return nullptr;
    Document* doc = view->document;
    const int32_t index = view->frame;
    // The frame is loaded before its state is read, and checked again once loaded.
    TK_TRY(frame_load(doc, view, index));
    if (index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    GeometrySettings settings{};
    settings.op.kind = kind;
    settings.op.rect = selection_to_pixels(doc->frames[index].state->image, view->selection);
    // Both sides count as given, so apply_settings keeps the selection's right and bottom.
    settings.width_given = settings.height_given = true;
    return apply_settings(doc, index, view, &settings);
}

tk_err crop_menu(View* view, os_hwnd) { return selection_command(view, GEOMETRY_CROP); }
tk_err extend_menu(View* view, os_hwnd) { return selection_command(view, GEOMETRY_EXTEND); }

// One entry per command: its name for --do, its summary token, the size of the settings buffer its
// fill function writes, and the menu command it answers.
const ProcessCommand commands[] = {
    {.name = "fliphorizontal", .summary = "{GEODOFLIPH}", .settings_size = sizeof(GeometrySettings),
     .fill = fill_flip_h, .apply = apply_settings, .menu_command = VIEW_CMD_FLIP_H},
    {.name = "flipvertical", .summary = "{GEODOFLIPV}", .settings_size = sizeof(GeometrySettings),
     .fill = fill_flip_v, .apply = apply_settings, .menu_command = VIEW_CMD_FLIP_V},
    {.name = "rotate", .summary = "{GEODOROTATE}", .keys = rotate_keys, .settings_size = sizeof(GeometrySettings),
     .fill = fill_rotate, .apply = apply_settings, .menu_command = VIEW_CMD_ROTATE, .menu = open_rotate_dialog},
    {.name = "shear", .summary = "{GEODOSHEAR}", .keys = shear_keys, .settings_size = sizeof(GeometrySettings),
     .fill = fill_shear, .apply = apply_settings, .menu_command = VIEW_CMD_SHEAR, .menu = open_shear_dialog},
    {.name = "crop", .summary = "{GEODOCROP}", .keys = rect_keys, .settings_size = sizeof(GeometrySettings),
     .fill = fill_crop, .apply = apply_settings, .menu_command = VIEW_CMD_CROP, .menu = crop_menu},
    {.name = "extend", .summary = "{GEODOEXTEND}", .keys = rect_keys, .settings_size = sizeof(GeometrySettings),
     .fill = fill_extend, .apply = apply_settings, .menu_command = VIEW_CMD_EXTEND, .menu = extend_menu},
};

}  // namespace

tk_err geometry_apply(Document* doc, int32_t index, View* view, const GeometryOp* op)
{
    // The GeometryEdit lives on this stack frame, valid only during the edit_frame call.
    GeometryEdit edit = {op};
    return edit_frame(doc, index, view, nullptr, geometry_edit, &edit);
}

GeometryRemembered* geometry_remembered() { return &remembered; }

tk_err geometry_init()
{
    // Registers the commands in table order and stops at the first failure, leaving those before
    // it registered.
    for (const ProcessCommand& command : commands) TK_TRY(process_register(&command));
    return nullptr;
}
