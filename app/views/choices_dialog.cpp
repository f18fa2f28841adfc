// The Choices dialogue: one bound dialogue of every pane (the window, the File type strip, Page,
// Memory, Windows, General and each format's options), all made when it opens and shown one at a
// time in the window's placeholder, so that Save can take every pane together or none.
#include "app/views/choices_dialog.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "app/core/appmsg.h"
#include "app/core/config.h"
#include "app/formats/assoc.h"
#include "app/views/choices_internal.h"
#include "app/views/options.h"
#include "app/views/view.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/windows/scroll.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/winops.h"

namespace {

// Gadget numbers in the Choices window template.
constexpr int32_t gadget_cancel = 2, gadget_left = 10, gadget_right = 11, gadget_strip = 12;
constexpr int32_t gadget_placeholder = 13, gadget_save = 24;
// The buttons of the panes Page, Memory, Windows and General.
constexpr int32_t gadget_first_pane = 20;
// Pane buttons 20 to 23 select panes CHOICES_PAGE to CHOICES_GENERAL; e.g. gadget 22 gives 2 + 22
// - 20 = 4, CHOICES_WINDOWS.
constexpr int32_t main_panes = 4;
// The strip: a button per format, 100 OS units wide, 120 apart, from 20; the arrows move it by one.
constexpr int32_t first_strip_button = 100;
// Button n spans x = 20 + 120n to 120 + 120n; e.g. the third button (n = 2) spans 260 to 360.
constexpr int32_t strip_left = 20, strip_step = 120, strip_button_width = 100;

// All the state of one opening. panes is indexed by the CHOICES_ positions; formats, format_clicks
// and masks run in parallel, and their entry n belongs to pane CHOICES_FORMATS + n.
struct Open {
    std::vector<tk_pane> panes;
    std::vector<const FormatOptions*> formats;   // for the panes from CHOICES_FORMATS on
    std::vector<tk_pane_click_fn> format_clicks; // their own click handlers
    std::vector<int32_t> masks;                  // the working association masks
    os_hwnd view_window = nullptr;                // the view current when the dialogue opened
    // Index into panes of the pane now shown in the placeholder.
    int32_t shown = CHOICES_PAGE;
};
// Points at the static Open in choices_open once assembly has succeeded; it stays set after the
// dialogue closes, so callers also ask tk_dialogue_is_open.
Open* open_now = nullptr;

tk_err show(int32_t index);

// Pane index hook of the window pane; the Memory and General checks call it through dialogue[0] to
// bring the pane with a bad field into view.
tk_err reveal(tk_pane*, int32_t index) { return show(index); }

// The window, its Save and Cancel.
tk_bound_gadget window_gadgets[] = {
    {.gadget = gadget_save, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13},
    {.gadget = gadget_cancel, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
    {},
};

// Scrolls the strip horizontally from its current position and keeps the vertical scroll; a step
// of 120 moves it by one button.
tk_err scroll_strip(int32_t by)
{
    // Pane CHOICES_STRIP's window is read without a null test on open_now.
    os_hwnd strip = open_now->panes[CHOICES_STRIP].window;
    tk_window_state state;
    TK_TRY(tk_get_window_state(strip, &state));
    return tk_set_scroll(strip, state.scroll_x + by, state.scroll_y);
}

// Handles the window's arrows and its four pane buttons; any other gadget is ignored.
tk_err window_click(os_hwnd, tk_pane*, const tk_mouse* mouse)
{
    if (!open_now) return nullptr;
    if (mouse->gadget == gadget_left) return scroll_strip(-strip_step);
    if (mouse->gadget == gadget_right) return scroll_strip(strip_step);
    if (mouse->gadget >= gadget_first_pane && mouse->gadget < gadget_first_pane + main_panes)
        return show(CHOICES_PAGE + mouse->gadget - gadget_first_pane);
    return nullptr;
}

tk_err strip_click(os_hwnd, tk_pane*, const tk_mouse* mouse)
{
    if (!open_now) return nullptr;
    // Strip gadget 100 + n stands for format n; gadgets outside the formats present are ignored.
    const int32_t n = mouse->gadget - first_strip_button;
    if (n < 0 || n >= static_cast<int32_t>(open_now->formats.size())) return nullptr;
    return show(CHOICES_FORMATS + n);
}

// A format's pane: the Associate pop-up, then what the pane itself handles.
tk_err format_click(os_hwnd window, tk_pane* dialogue, const tk_mouse* mouse)
{
    if (!open_now) return nullptr;
    // The handler is not told its pane's index, so the pane is found by its window. A window that
    // is not found gives panes.size(), which the range test below rejects.
    const int32_t index = static_cast<int32_t>(
        std::find_if(open_now->panes.begin(), open_now->panes.end(), [&](const tk_pane& pane) { return pane.window == window; }) -
        open_now->panes.begin());
    const int32_t n = index - CHOICES_FORMATS;
    if (n < 0 || n >= static_cast<int32_t>(open_now->formats.size())) return nullptr;
    const FormatOptions* options = open_now->formats[n];
    // The Associate pop-up edits the working mask, not the format's own variable; every other
    // click goes to the handler the pane brought with it, if it had one.
    if (mouse->gadget == OPTIONS_ASSOC_MENU && options->associations)
        return options_assoc_popup(window, find_format(options->file_type), &open_now->masks[n]);
    return open_now->format_clicks[n] ? open_now->format_clicks[n](window, dialogue, mouse) : nullptr;
}

// Save: the view's geometry, the associations and the configuration file, after every pane has
// put its values into the settings.
tk_err save()
{
    // Geometry is taken only when view_of_window finds a view for the window recorded at opening.
    if (View* view = view_of_window(open_now->view_window)) {
        tk_window_state state;
        TK_TRY(tk_get_window_state(view->window, &state));
        choices.window_x0 = state.visible.xmin;
        choices.window_y0 = state.visible.ymin;
        choices.window_x1 = state.visible.xmax;
        choices.window_y1 = state.visible.ymax;
        choices.tools_x = view->toolbox_offset[0];
        choices.tools_y = view->toolbox_offset[1];
        choices.info_x = view->info_offset[0];
        choices.info_y = view->info_offset[1];
    }
    // The working masks reach the formats' association variables only here; formats without an
    // association variable are skipped.
    for (size_t n = 0; n < open_now->formats.size(); ++n)
        if (int32_t* associations = open_now->formats[n]->associations) *associations = open_now->masks[n];
    // A failure writing the associations returns before the configuration file is written.
    TK_TRY(formats_write_associations());
    return cfg_write(CHOICES_FILE);
}

// Called last, after the other panes: Save writes; any close ends the live figures.
tk_err window_closed(tk_pane*, int32_t reason)
{
    if (!open_now) return nullptr;
    // OK and a forced close save; any other reason does not.
    if (reason == TK_REASON_OK || reason == TK_REASON_FORCED_CLOSE) TK_TRY(save());
    // Apply keeps the live figures and masks because the dialogue stays open.
    if (reason == TK_REASON_APPLY) return nullptr;
    choices_memory_stop();
    // Every other close stops the Memory pane's polling and releases each working mask.
    for (int32_t& mask : open_now->masks) options_assoc_forget(&mask);
    return nullptr;
}

// The window itself: Save and Cancel, the arrows and pane buttons, the close that saves, and the
// reveal hook.
const tk_pane window_pane = {
    .template_key = TPL_CONFIG, .type = TK_PANE_DIALOGUE, .flags = TK_PANE_NO_CARET, .close = window_closed,
    .click = window_click, .gadgets = window_gadgets, .reveal = reveal};
// The strip lives in the window's gadget 12 and receives the clicks on its format buttons.
const tk_pane strip_pane = {
    .template_key = TPL_CONFIG_PANE, .type = TK_PANE_EMBEDDED, .flags = TK_PANE_IN_PLACEHOLDER, .click = strip_click,
    .placeholder = gadget_strip};

// A pane shown in the window's placeholder.
tk_pane placed(const tk_pane& pane)
{
    // Works on a copy, so the shared const descriptors stay unchanged; every placed pane shares
    // gadget 13 as its placeholder, which is why show closes all but one.
    tk_pane copy = pane;
    copy.type = TK_PANE_EMBEDDED;
    copy.flags |= TK_PANE_IN_PLACEHOLDER;
    copy.placeholder = gadget_placeholder;
    return copy;
}

// The dialogue's panes and working values for this opening.
void assemble(Open* made)
{
    // The order must match the CHOICES_ positions: window, strip, then Page, Memory, Windows and
    // General.
    made->panes = {window_pane, strip_pane, placed(choices_page_pane), placed(choices_memory_pane),
                   placed(choices_windows_pane), placed(choices_general_pane)};
    // Formats with no options or no pane are skipped, so they get neither a pane nor a strip
    // button.
    for (int32_t i = 0; i < formats_count(); ++i) {
        const FormatOptions* options = format_options(format_by_name(i));
        if (!options || !options->pane) continue;
        tk_pane pane = placed(*options->pane);
        // The pane's own click handler is kept in format_clicks, and format_click is put in its
        // place so it can handle Associate first.
        made->format_clicks.push_back(pane.click);
        pane.click = format_click;
        made->panes.push_back(pane);
        made->formats.push_back(options);
        // The mask starts from the format's current associations, or 0 when it has none.
        made->masks.push_back(options->associations ? *options->associations : 0);
    }
}

void begin_working()
{
    // The panes edit this copy, so Cancel leaves choices untouched; each pane copies its fields
    // back only when accepted.
    choices_working = choices;
    choices_memory_begin();
    for (const FormatOptions* options : open_now->formats)
        if (options->begin) options->begin();
}

// One button per format on the strip, which grows to hold them all.
tk_err build_strip()
{
    // The buttons take the full visible height less 4 units at top and bottom, with y running down
    // from 0.
    os_hwnd strip = open_now->panes[CHOICES_STRIP].window;
    tk_window_state state;
    TK_TRY(tk_get_window_state(strip, &state));
    const int32_t height = state.visible.ymax - state.visible.ymin;
    const int32_t count = static_cast<int32_t>(open_now->formats.size());
    for (int32_t n = 0; n < count; ++n) {
        const FileFormat* format = find_format(open_now->formats[n]->file_type);
        char text[160];
        // The button text carries the format's icon name and type name.
        std::snprintf(text, sizeof text, "\\O!S-!P\\E2\\OS+P\\E3\\O1\\C\\T\\t0\\a%s\\C\\B\\s%s\\K1",
                      format_icon_name(format), format_type_name(format));
        const int32_t left = strip_left + strip_step * n;
        const tk_box box{left, -height + 4, left + strip_button_width, -4};
        TK_TRY(tk_create_gadget(strip, first_strip_button + n, &box, "abx", text, 0));
    }
    // The extent is at least the visible width; e.g. 5 formats need 20 + 120 * 5 = 620 units.
    const int32_t width = std::max(state.visible.xmax - state.visible.xmin, strip_left + strip_step * count);
    return tk_set_extent(strip, 0, -height, width, 0);
}

// Fills what the gadget tables do not: the Associate fields.
tk_err fill_associations()
{
    // Only formats with an association variable have Associate fields to fill.
    for (size_t n = 0; n < open_now->formats.size(); ++n) {
        const FormatOptions* options = open_now->formats[n];
        if (!options->associations) continue;
        TK_TRY(options_assoc_show(open_now->panes[CHOICES_FORMATS + n].window, find_format(options->file_type),
                                  open_now->masks[n]));
    }
    return nullptr;
}

tk_err show(int32_t index)
{
    if (!open_now) return nullptr;
    std::vector<tk_pane>& panes = open_now->panes;
    // The window and the strip (indices 0 and 1) are never shown this way, and indices past the
    // last pane are ignored.
    if (index < CHOICES_PAGE || index >= static_cast<int32_t>(panes.size())) return nullptr;
    // Every other placed pane is closed; the loop starts at CHOICES_PAGE, so it leaves the window
    // and the strip open.
    for (int32_t i = CHOICES_PAGE; i < static_cast<int32_t>(panes.size()); ++i) {
        os_hwnd window = panes[i].window;
        if (!window || i == index) continue;
        TK_TRY(tk_close_window(window));
    }
    tk_window_state state;
    TK_TRY(tk_get_window_state(panes[index].window, &state));
    // The chosen pane is reopened on top, in its place in the placeholder.
    state.behind = TK_BEHIND_TOP;
    TK_TRY(tk_open_window(&state));
    open_now->shown = index;
    // The pane buttons and strip buttons are ticked for the shown pane only and cleared for the
    // rest.
    for (int32_t b = 0; b < main_panes; ++b)
        TK_TRY(tk_set_gadget_check(panes[CHOICES_WINDOW].window, gadget_first_pane + b, index == CHOICES_PAGE + b));
    for (int32_t n = 0; n < static_cast<int32_t>(open_now->formats.size()); ++n)
        TK_TRY(tk_set_gadget_check(panes[CHOICES_STRIP].window, first_strip_button + n, index == CHOICES_FORMATS + n));
    return nullptr;
}

}  // namespace

tk_pane* choices_dialogue()
{
    return open_now && tk_dialogue_is_open(open_now->panes.data()) ? open_now->panes.data() : nullptr;
}

tk_err choices_open()
{
    // A dialogue that is still open is opened again with its existing panes rather than rebuilt.
    if (tk_pane* panes = choices_dialogue()) return tk_open_dialogue(panes, static_cast<int32_t>(open_now->panes.size()), nullptr);
    try {
        // One static Open is reused for each opening; assigning a fresh Open empties the vectors
        // of the last one. A failed vector allocation leaves open_now null.
        static Open state;
        state = Open{};
        assemble(&state);
        open_now = &state;
    } catch (const std::bad_alloc&) {
        open_now = nullptr;
        return tk_make_error(TK_ERR_NO_MEMORY);
    }
    // The view current now is both the dialogue's parent and the view whose geometry Save stores.
    open_now->view_window = current_view ? current_view->window : nullptr;
    begin_working();
    tk_pane* panes = open_now->panes.data();
    TK_TRY(tk_open_dialogue(panes, static_cast<int32_t>(open_now->panes.size()), open_now->view_window));
    tk_err err = build_strip();
    if (!err) err = fill_associations();
    if (!err) err = choices_memory_start(panes);
    if (!err) err = show(CHOICES_PAGE);
    // Any failure after the dialogue is open closes it with a cancel reason, which window_closed
    // treats as not saving.
    if (err) tk_close_dialogue(panes, TK_REASON_FORCED_CANCEL);
    return err;
}

os_hwnd choices_window() { return choices_dialogue() ? open_now->panes[CHOICES_WINDOW].window : nullptr; }

os_hwnd choices_pane_window(int32_t* out_file_type)
{
    // Cleared first, so callers get 0 when the dialogue is closed and for the main panes.
    if (out_file_type) *out_file_type = 0;
    if (!choices_dialogue()) return nullptr;
    const int32_t shown = open_now->shown;
    // A format pane's file type comes from its position past CHOICES_FORMATS.
    if (out_file_type && shown >= CHOICES_FORMATS) *out_file_type = open_now->formats[shown - CHOICES_FORMATS]->file_type;
    return open_now->panes[shown].window;
}

// Searches the formats in strip order; a file type without a pane does nothing and reports no
// error.
tk_err choices_show_format(int32_t file_type)
{
    if (!choices_dialogue()) return nullptr;
    for (size_t n = 0; n < open_now->formats.size(); ++n)
        if (open_now->formats[n]->file_type == file_type) return show(CHOICES_FORMATS + static_cast<int32_t>(n));
    return nullptr;
}

os_hwnd choices_strip_window() { return choices_dialogue() ? open_now->panes[CHOICES_STRIP].window : nullptr; }

// Gives -1 when the dialogue is closed or when n is not a format's position on the strip.
int32_t choices_strip_button(int32_t n)
{
    if (!choices_dialogue() || n < 0 || n >= static_cast<int32_t>(open_now->formats.size())) return -1;
    return first_strip_button + n;
}
