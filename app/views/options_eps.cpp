// The EPS options pane: JPEG data, the preview and its kind, and the preview's size and colour
// format, each chosen in the resize and format dialogs in their settings mode.
#include <cstdio>

#include "app/core/appmsg.h"
#include "app/formats/eps.h"
#include "app/views/options_pane.h"
#include "toolkit/dialogs/gadgets.h"

namespace {

constexpr int32_t jpeg_option = 8, preview_option = 9, size_field = 12, size_button = 10, colour_field = 14,
                  colour_button = 15, epsi_radio = 16, tiff_radio = 19;

EpsSettings working;
// The pane whose fields a settings dialog's OK refreshes, while it is open.
tk_pane* open_dialogue = nullptr;

tk_err show_size(os_hwnd window, tk_pane*, const tk_mouse*)
{
    char text[64];
    describe_resize(&working.size, text, sizeof text);
    return tk_set_gadget_text(window, size_field, text);
}

tk_err show_colour(os_hwnd window, tk_pane*, const tk_mouse*)
{
    char text[128];
    describe_format(&working.colour, text, sizeof text);
    return tk_set_gadget_text(window, colour_field, text);
}

tk_bound_gadget gadgets[] = {
    {.gadget = jpeg_option, .variable = &working.jpeg, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = preview_option, .variable = &working.preview, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = epsi_radio, .variable = &working.preview_kind, .kind = TK_BG_RADIO, .value = EPS_PREVIEW_EPSI, .group = 1},
    {.gadget = tiff_radio, .variable = &working.preview_kind, .kind = TK_BG_RADIO, .value = EPS_PREVIEW_TIFF, .group = 1},
    {.gadget = size_field, .variable = &working.size.new_width, .kind = TK_BG_CUSTOM, .changed = show_size},
    {.gadget = colour_field, .variable = &working.colour.depth, .kind = TK_BG_CUSTOM, .changed = show_colour},
    {},
};

tk_err size_chosen(const ResizeSettings* settings)
{
    // Only the seven figures the configuration keeps: the picture's own come when writing.
    ResizeSettings& size = working.size;
    size.by_resolution = settings->by_resolution;
    size.percent = settings->percent;
    size.new_width = settings->new_width;
    size.new_height = settings->new_height;
    size.new_x_res = settings->new_x_res;
    size.new_y_res = settings->new_y_res;
    size.lock_aspect = settings->lock_aspect;
    if (!open_dialogue || !tk_dialogue_is_open(open_dialogue)) return nullptr;
    return tk_refresh_bound(&working.size.new_width, open_dialogue);
}

tk_err colour_chosen(const FormatSettings* settings)
{
    working.colour = *settings;
    if (!open_dialogue || !tk_dialogue_is_open(open_dialogue)) return nullptr;
    return tk_refresh_bound(&working.colour.depth, open_dialogue);
}

tk_err clicked(os_hwnd window, tk_pane* dialogue, const tk_mouse* mouse)
{
    open_dialogue = dialogue;
    if (mouse->gadget == size_button) return choose_resize(&working.size, size_chosen, window);
    if (mouse->gadget == colour_button) return choose_format(&working.colour, colour_chosen, window);
    return nullptr;
}

tk_err closed(tk_pane*, int32_t reason)
{
    open_dialogue = nullptr;
    // The settings dialogs work for this pane only while it is open.
    resize_dialog_close();
    format_dialog_close();
    if (reason == TK_REASON_OK || reason == TK_REASON_FORCED_CLOSE) eps_settings = working;
    return nullptr;
}

void begin() { working = eps_settings; }

const tk_pane pane = {
    .template_key = TPL_EPS, .type = TK_PANE_EMBEDDED, .close = closed, .click = clicked, .gadgets = gadgets};

}  // namespace

extern const OptionsPane eps_options_pane = {
    .file_type = 0xFF6,
    .pane = &pane,
    .associations = nullptr,
    .begin = begin,
};
