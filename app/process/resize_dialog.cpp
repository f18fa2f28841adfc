// The "Resize" dialog: a new size (in the view's units or in percent) or a new resolution, the
// aspect ratio locked or not, and what the image takes in memory before and after. OK resizes the
// current frame, or in settings mode hands the settings to the module that asked.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/appmsg.h"
#include "app/core/choices.h"
#include "app/process/resize.h"
#include "app/core/dimension.h"
#include "app/views/view.h"
#include "platform/os_msgids.h"
#include "toolkit/base/strings.h"
#include "toolkit/dialogs/bound.h"
#include "toolkit/events/keys.h"

namespace {

// Gadgets of the template.
enum : int32_t {
    GADGET_OK = 1,
    GADGET_CANCEL = 2,
    GADGET_NEW_WIDTH = 4,
    GADGET_NEW_HEIGHT = 7,
    GADGET_NEW_X_RES = 10,
    GADGET_NEW_Y_RES = 11,
    GADGET_OLD_HEIGHT = 13,
    GADGET_OLD_WIDTH = 14,
    GADGET_OLD_X_RES = 15,
    GADGET_OLD_Y_RES = 16,
    GADGET_NEW_MEMORY = 18,
    GADGET_OLD_MEMORY = 19,
    GADGET_LOCK = 20,
    GADGET_PERCENT = 21,
    GADGET_RESOLUTION = 30,
    GADGET_SIZE = 31,
};

// Availability groups: the Size group and the Resolution group.
enum : int32_t { TAG_SIZE = 1, TAG_RESOLUTION = 2 };

struct ResizeDialog {
    ResizeSettings working;  // what the gadgets are bound to
    bool settings_mode;
    resize_chosen_fn on_chosen;
    Document* document;  // the menu command's document and frame
    int32_t frame;
    View* view;
    int32_t units;  // UNITS_*: lengths are shown and typed in them
    int32_t depth;  // the image's bits per pixel, for the memory figures
    bool following;  // one length is following the other: no further following
} dialog;

ResizeSettings& w = dialog.working;

// --- fields ---------------------------------------------------------------------------------------

// Sizes are plain numbers in percent and in settings mode, lengths otherwise.
bool plain_sizes() { return dialog.settings_mode || w.percent; }

void format_size(int32_t value, int32_t resolution, char* text, size_t size)
{
    if (plain_sizes())
        std::snprintf(text, size, "%d", value);
    else
        dim_format_length(value, dialog.units, resolution, text, size);
}

// A length is an expression in the view's units ("10cm+5mm"); a percentage ("50%") is of the old
// length on the same axis.
tk_err parse_size(int32_t* value, const char* text, int32_t resolution, int32_t old)
{
    int32_t parsed = 0;
    if (plain_sizes()) {
        TK_TRY(tk_bound_parse_int(&parsed, text));
        if (parsed < 1) return tk_make_error_text(0, "{RSZNEG}");
        *value = parsed;
        return nullptr;
    }
    DimValue length{};
    TK_TRY(dim_parse(text, &length, dialog.units, resolution));
    if (length.kind == DIM_KIND_PERCENT) {
        if (!dim_times(&length, old)) return tk_make_error_text(0, "{RSZLARGE}");
        length.kind = DIM_KIND_LENGTH;
    }
    if (length.kind != DIM_KIND_LENGTH) return tk_make_error(259);
    const int64_t millipoints = dim_nearest(&length);
    if (millipoints < 1) return tk_make_error_text(0, "{RSZNEG}");
    if (millipoints > INT32_MAX) return tk_make_error_text(0, "{RSZLARGE}");
    *value = static_cast<int32_t>(millipoints);
    return nullptr;
}

void format_width(int32_t value, char* text, size_t size) { format_size(value, w.old_x_res, text, size); }
void format_height(int32_t value, char* text, size_t size) { format_size(value, w.old_y_res, text, size); }
tk_err parse_width(int32_t* value, const char* text) { return parse_size(value, text, w.old_x_res, w.old_width); }
tk_err parse_height(int32_t* value, const char* text) { return parse_size(value, text, w.old_y_res, w.old_height); }

tk_err parse_resolution(int32_t* value, const char* text)
{
    int32_t parsed = 0;
    TK_TRY(tk_bound_parse_int(&parsed, text));
    if (parsed < 1) return tk_make_error_text(0, "{RSZRES}");
    *value = parsed;
    return nullptr;
}

// --- figures --------------------------------------------------------------------------------------

tk_err show(os_hwnd window, int32_t gadget, const char* text)
{
    return tk_set_abx_command(window, gadget, 's', text);
}

std::string memory_text(int32_t sx, int32_t sy)
{
    return tk_size_text(static_cast<uint64_t>(
        resize_memory_figure(w.old_width, w.old_height, w.old_x_res, w.old_y_res, sx, sy, dialog.depth)));
}

// The old size, resolution and memory.
tk_err show_old(os_hwnd window, tk_pane*, const tk_mouse*)
{
    char width[64] = "-";
    char height[64] = "-";
    char x_res[16] = "-";
    char y_res[16] = "-";
    std::string memory = "-";
    if (w.percent) {
        std::strcpy(width, "100%");
        std::strcpy(height, "100%");
    }
    if (!dialog.settings_mode) {
        if (!w.percent) {
            dim_format_length(w.old_width, dialog.units, w.old_x_res, width, sizeof width);
            dim_format_length(w.old_height, dialog.units, w.old_y_res, height, sizeof height);
        }
        std::snprintf(x_res, sizeof x_res, "%d", w.old_x_res);
        std::snprintf(y_res, sizeof y_res, "%d", w.old_y_res);
        memory = memory_text(RESIZE_UNIT, RESIZE_UNIT);
    }
    TK_TRY(show(window, GADGET_OLD_WIDTH, width));
    TK_TRY(show(window, GADGET_OLD_HEIGHT, height));
    TK_TRY(show(window, GADGET_OLD_X_RES, x_res));
    TK_TRY(show(window, GADGET_OLD_Y_RES, y_res));
    return show(window, GADGET_OLD_MEMORY, memory.c_str());
}

// The memory the new size takes ("-" while the settings give none).
tk_err show_new_memory(os_hwnd window, tk_pane*, const tk_mouse*)
{
    int32_t sx = 0;
    int32_t sy = 0;
    std::string memory = "-";
    if (!dialog.settings_mode && !resize_scales(&w, &sx, &sy)) memory = memory_text(sx, sy);
    return show(window, GADGET_NEW_MEMORY, memory.c_str());
}

// --- the locked aspect ratio ----------------------------------------------------------------------
//
// With the ratio locked only the width's (or x resolution's) scale counts; the other field follows
// the one typed, so that it shows what will happen.

int32_t in_proportion(int32_t value, int32_t value_old, int32_t other_old)
{
    if (value_old <= 0 || other_old <= 0) return 0;
    const int64_t result = (int64_t{other_old} * value + value_old / 2) / value_old;
    return static_cast<int32_t>(result < 1 ? 1 : result > INT32_MAX ? INT32_MAX : result);
}

tk_err follow(int32_t* other, int32_t value, int32_t value_old, int32_t other_old, tk_pane* panes, bool percent)
{
    if (!w.lock_aspect || dialog.following) return nullptr;
    const int32_t followed = percent ? value : in_proportion(value, value_old, other_old);
    if (followed < 1 || followed == *other) return nullptr;
    *other = followed;
    dialog.following = true;
    tk_err err = tk_refresh_bound(other, panes);
    dialog.following = false;
    return err;
}

tk_err follow_width(os_hwnd, tk_pane* panes, const tk_mouse*)
{
    return follow(&w.new_height, w.new_width, w.old_width, w.old_height, panes, w.percent != 0);
}
tk_err follow_height(os_hwnd, tk_pane* panes, const tk_mouse*)
{
    return follow(&w.new_width, w.new_height, w.old_height, w.old_width, panes, w.percent != 0);
}
tk_err follow_x_res(os_hwnd, tk_pane* panes, const tk_mouse*)
{
    return follow(&w.new_y_res, w.new_x_res, w.old_x_res, w.old_y_res, panes, false);
}
tk_err follow_y_res(os_hwnd, tk_pane* panes, const tk_mouse*)
{
    return follow(&w.new_x_res, w.new_y_res, w.old_y_res, w.old_x_res, panes, false);
}

tk_err lock_changed(os_hwnd window, tk_pane* panes, const tk_mouse*)
{
    TK_TRY(follow_width(window, panes, nullptr));
    return follow_x_res(window, panes, nullptr);
}

// --- the groups -------------------------------------------------------------------------------------

tk_err show_groups(tk_pane* panes)
{
    TK_TRY(tk_set_gadget_availability(TAG_SIZE, w.by_resolution ? 1 : 0, panes));
    return tk_set_gadget_availability(TAG_RESOLUTION, w.by_resolution ? 0 : 1, panes);
}

tk_err group_changed(os_hwnd, tk_pane* panes, const tk_mouse*) { return show_groups(panes); }

// Percent ticked: the new sizes become percentages of the old; unticked, lengths again (truncating
// both ways). An old size that is not known leaves the numbers as they are.
tk_err percent_changed(os_hwnd, tk_pane* panes, const tk_mouse*)
{
    auto convert = [](int32_t* value, int32_t old) {
        if (old <= 0) return;
        const int64_t result = w.percent ? int64_t{*value} * 100 / old : int64_t{old} * *value / 100;
        *value = static_cast<int32_t>(result < 1 ? 1 : result > INT32_MAX ? INT32_MAX : result);
    };
    convert(&w.new_width, w.old_width);
    convert(&w.new_height, w.old_height);
    TK_TRY(tk_refresh_bound(&w.new_width, panes));
    return tk_refresh_bound(&w.new_height, panes);
}

// --- OK -----------------------------------------------------------------------------------------------

// Before anything is stored: sizes the image cannot take are refused with the dialog left open.
tk_err check(tk_pane*, int32_t reason)
{
    if (reason == TK_REASON_CANCEL || reason == TK_REASON_FORCED_CANCEL || dialog.settings_mode) return nullptr;
    int32_t sx = 0;
    int32_t sy = 0;
    TK_TRY(resize_scales(&w, &sx, &sy));
    Document* doc = dialog.document;
    if (!doc || dialog.frame >= doc->frame_count || !doc->frames[dialog.frame].state) return nullptr;
    const Image* image = doc->frames[dialog.frame].state->image;
    int32_t width = 0;
    int32_t height = 0;
    TK_TRY(resize_length(image->width, sx, &width));
    return resize_length(image->height, sy, &height);
}

// The figures of the frame as it is now.
tk_err take_frame(Document* doc, int32_t index)
{
    const Image* image = doc->frames[index].state->image;
    if (image->x_res < 1 || image->y_res < 1) return tk_make_error_text(0, "{RSZRES}");
    dialog.document = doc;
    dialog.frame = index;
    dialog.depth = image->bits_per_pixel;
    w.old_width = static_cast<int32_t>((int64_t{image->width} * 72000 + image->x_res / 2) / image->x_res);
    w.old_height = static_cast<int32_t>((int64_t{image->height} * 72000 + image->y_res / 2) / image->y_res);
    if (!w.percent) {
        w.new_width = w.old_width;
        w.new_height = w.old_height;
    }
    w.old_x_res = w.new_x_res = image->x_res;
    w.old_y_res = w.new_y_res = image->y_res;
    return nullptr;
}

tk_err closed(tk_pane* dialogue, int32_t reason)
{
    if (reason != TK_REASON_OK && reason != TK_REASON_APPLY && reason != TK_REASON_FORCED_CLOSE) return nullptr;
    if (dialog.settings_mode) {
        const ResizeSettings chosen = w;
        return dialog.on_chosen ? dialog.on_chosen(&chosen) : nullptr;
    }
    *resize_remembered() = w;
    Document* doc = dialog.document;
    if (!doc || doc->frame_count == 0) return nullptr;
    // The settings as they are now: the dialog's working copy may change while the frame is resized.
    const ResizeSettings settings = w;
    TK_TRY(resize_apply(doc, dialog.frame, dialog.view, &settings, RESIZE_FILTER_CONFIGURED));
    if (reason != TK_REASON_APPLY || !dialogue[0].window) return nullptr;
    // Staying open: the resized frame is the old size now.
    TK_TRY(take_frame(doc, dialog.frame));
    return tk_fill_gadgets(&dialogue[0]);
}

constexpr int32_t key_f2 = static_cast<int32_t>(TK_KEY_VIRTUAL) + static_cast<int32_t>(VK_F1) + 1;
constexpr int32_t key_f3 = static_cast<int32_t>(TK_KEY_VIRTUAL) + static_cast<int32_t>(VK_F1) + 2;

tk_bound_gadget gadgets[] = {
    {.gadget = GADGET_SIZE, .variable = &w.by_resolution, .kind = TK_BG_RADIO, .value = 0, .key = key_f2, .group = 1,
     .changed = group_changed},
    {.gadget = GADGET_RESOLUTION, .variable = &w.by_resolution, .kind = TK_BG_RADIO, .value = 1, .key = key_f3,
     .group = 1, .changed = group_changed},
    {.gadget = GADGET_PERCENT, .variable = &w.percent, .kind = TK_BG_OPTION, .tag = TAG_SIZE, .value = 1,
     .changed = percent_changed},
    {.gadget = GADGET_NEW_WIDTH, .variable = &w.new_width, .kind = TK_BG_TEXT, .tag = TAG_SIZE,
     .flags = TK_BG_PARSE_TYPING | TK_BG_KEYS_FIRST, .parse = parse_width, .format = format_width},
    {.gadget = GADGET_NEW_HEIGHT, .variable = &w.new_height, .kind = TK_BG_TEXT, .tag = TAG_SIZE,
     .flags = TK_BG_PARSE_TYPING | TK_BG_KEYS_FIRST, .parse = parse_height, .format = format_height},
    {.gadget = GADGET_NEW_X_RES, .variable = &w.new_x_res, .kind = TK_BG_TEXT, .tag = TAG_RESOLUTION,
     .flags = TK_BG_PARSE_TYPING | TK_BG_KEYS_FIRST, .parse = parse_resolution, .format = tk_bound_format_int},
    {.gadget = GADGET_NEW_Y_RES, .variable = &w.new_y_res, .kind = TK_BG_TEXT, .tag = TAG_RESOLUTION,
     .flags = TK_BG_PARSE_TYPING | TK_BG_KEYS_FIRST, .parse = parse_resolution, .format = tk_bound_format_int},
    {.gadget = GADGET_LOCK, .variable = &w.lock_aspect, .kind = TK_BG_OPTION, .value = 1, .changed = lock_changed},
    {.gadget = GADGET_OK, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13},
    {.gadget = GADGET_CANCEL, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
    // The old figures follow the Percent box; the new memory figure any change that moves it; a
    // locked length or resolution the other of its pair.
    {.gadget = GADGET_OLD_WIDTH, .variable = &w.percent, .kind = TK_BG_CUSTOM, .changed = show_old},
    {.gadget = GADGET_NEW_WIDTH, .variable = &w.new_width, .kind = TK_BG_CUSTOM, .changed = follow_width},
    {.gadget = GADGET_NEW_HEIGHT, .variable = &w.new_height, .kind = TK_BG_CUSTOM, .changed = follow_height},
    {.gadget = GADGET_NEW_X_RES, .variable = &w.new_x_res, .kind = TK_BG_CUSTOM, .changed = follow_x_res},
    {.gadget = GADGET_NEW_Y_RES, .variable = &w.new_y_res, .kind = TK_BG_CUSTOM, .changed = follow_y_res},
    {.gadget = GADGET_NEW_MEMORY, .variable = &w.new_width, .kind = TK_BG_CUSTOM, .changed = show_new_memory},
    {.gadget = GADGET_NEW_MEMORY, .variable = &w.new_height, .kind = TK_BG_CUSTOM, .changed = show_new_memory},
    {.gadget = GADGET_NEW_MEMORY, .variable = &w.new_x_res, .kind = TK_BG_CUSTOM, .changed = show_new_memory},
    {.gadget = GADGET_NEW_MEMORY, .variable = &w.new_y_res, .kind = TK_BG_CUSTOM, .changed = show_new_memory},
    {.gadget = GADGET_NEW_MEMORY, .variable = &w.by_resolution, .kind = TK_BG_CUSTOM, .changed = show_new_memory},
    {.gadget = GADGET_NEW_MEMORY, .variable = &w.lock_aspect, .kind = TK_BG_CUSTOM, .changed = show_new_memory},
    {.gadget = GADGET_NEW_MEMORY, .variable = &w.percent, .kind = TK_BG_CUSTOM, .changed = show_new_memory},
    {},
};

tk_pane panes[1] = {{.template_key = TPL_RESIZE, .flags = TK_PANE_TEXT_CHANGES, .close = closed, .gadgets = gadgets,
                     .check = check}};

tk_err open_dialog(os_hwnd owner)
{
    TK_TRY(tk_open_dialogue(panes, 1, owner));
    return show_groups(panes);
}

}  // namespace

tk_err open_resize_dialog(View* view, os_hwnd owner)
{
    if (!view) view = current_view;
    Document* doc = view ? view->document : current_document;
    if (!doc || doc->frame_count == 0) return nullptr;
    const int32_t index = view ? doc_view_frame(view) : 0;
    TK_TRY(frame_load(doc, view, index));
    if (!doc->frames[index].state) return nullptr;
    resize_dialog_close();
    dialog = ResizeDialog{};
    w = *resize_remembered();
    dialog.view = view;
    dialog.units = view ? view->units : choices.default_units;
    TK_TRY(take_frame(doc, index));
    return open_dialog(owner);
}

tk_err choose_resize(const ResizeSettings* settings, resize_chosen_fn on_chosen, os_hwnd owner)
{
    resize_dialog_close();
    dialog = ResizeDialog{};
    dialog.settings_mode = true;
    dialog.on_chosen = on_chosen;
    w = *settings;
    return open_dialog(owner);
}

os_hwnd resize_dialog_window() { return panes[0].window; }

void resize_dialog_close()
{
    if (tk_dialogue_is_open(panes)) tk_close_dialogue(panes, TK_REASON_FORCED_CANCEL);
}
