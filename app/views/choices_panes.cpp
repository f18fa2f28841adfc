// The Page, Windows and General panes of the Choices: the default page, units and resolution of
// new documents, what new views show, the resampling filter, the grey weights and the undo steps;
// and the pop-up menus their buttons open.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/core/appmsg.h"
#include "app/core/fields.h"
#include "app/print/page_size.h"
#include "app/views/choices_internal.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/menus/menus.h"

// Copied from choices by begin_working when the dialogue opens; the panes' bound gadgets edit it,
// and commit copies fields back.
Choices choices_working;

namespace {

// The pop-up menu the panes share, and the command of its first item.
constexpr int32_t popup_menu_key = 22;
// The item at position k among the non-separator items gets command 40950 + k.
constexpr int32_t popup_first_command = 40950;
// At most 32 items are added to one pop-up; this also bounds the n given to the callback.
constexpr int32_t popup_items = 32;

// One menu entry under key 22, ended by the entry with key -1; choices_popup registers it the
// first time.
tk_menu_entry popup_menus[] = {
    {popup_menu_key, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {-1, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
};
tk_menu_list popup_node;
// The callback of the latest pop-up; each new pop-up replaces it.
void (*popup_chosen)(int32_t n) = nullptr;

tk_err popup_select(const int32_t* path, os_hwnd)
{
    // e.g. command 40953 gives n = 3; commands outside 0 to 31 are ignored.
    const int32_t n = path[0] - popup_first_command;
    if (popup_chosen && n >= 0 && n < popup_items) popup_chosen(n);
    return nullptr;
}

// Shows the text of token NAME (with the number N appended) in a gadget.
tk_err show_token(os_hwnd window, int32_t gadget, const char* name, int32_t n)
{
    char token[32];
    // For name "UNITS" and n 2 the token is "{UNITS2}".
    std::snprintf(token, sizeof token, "{%s%d}", name, n);
    return tk_set_gadget_textf_if_changed(window, gadget, "%s", token);
}

// The texts of tokens NAME0, NAME1 ... for a pop-up.
struct TokenItems {
    // Holds up to 8 texts; callers pass the same count to the pop-up as they gave here.
    char texts[8][32];
    const char* items[8];
    TokenItems(const char* name, int32_t count)
    {
        for (int32_t i = 0; i < count && i < 8; ++i) {
            tk_msg_format(sizeof texts[i], texts[i], "{%s%d}", name, i);
            items[i] = texts[i];
        }
    }
};

// Refreshes go to the open dialogue, or to null when it is closed.
tk_pane* open_panes() { return choices_dialogue(); }

// Accepting a pane copies its FIELDS of the working values into the choices.
template <size_t count>
tk_err commit(int32_t reason, int32_t Choices::* const (&fields)[count])
{
    // Only OK and a forced close copy; Cancel and Apply leave choices as they were.
    if (reason != TK_REASON_OK && reason != TK_REASON_FORCED_CLOSE) return nullptr;
    for (int32_t Choices::*field : fields) choices.*field = choices_working.*field;
    return nullptr;
}

// --- Page -----------------------------------------------------------------------------------------

constexpr int32_t page_size_field = 3, page_size_button = 4, units_field = 5, units_button = 6;
constexpr int32_t x_res_field = 7, x_res_button = 8, y_res_field = 9, y_res_button = 10;
// The 11 resolutions the pop-ups offer; a choice always maps into this table.
const int32_t resolutions[] = {45, 90, 100, 120, 180, 200, 300, 400, 500, 600, 1200};
constexpr int32_t resolution_count = static_cast<int32_t>(sizeof resolutions / sizeof resolutions[0]);
// Sizes this close to a row of the table are taken as that row: the built-in A4 is a millipoint
// larger than the table's.
constexpr int32_t page_tolerance = 2;

tk_err show_page_size(os_hwnd window, tk_pane*, const tk_mouse*)
{
    const int32_t width = choices_working.default_width, height = choices_working.default_height;
    char name[64];
    // The size is looked up in the page table with a tolerance of 2, and the index found is passed
    // along with the size.
    page_size_name(page_size_index(width, height, page_tolerance), width, height, name, sizeof name);
    return tk_set_gadget_text_if_changed(window, page_size_field, name);
}

tk_err show_units(os_hwnd window, tk_pane*, const tk_mouse*)
{
    return show_token(window, units_field, "UNITS", choices_working.default_units);
}

void page_chosen(int32_t n)
{
    int32_t& width = choices_working.default_width;
    int32_t& height = choices_working.default_height;
    // Height less than width counts as landscape, so a square page counts as portrait.
    const bool landscape = height < width;
    // Portrait and Landscape only swap the sides when needed; e.g. landscape 842 by 595 becomes
    // 595 by 842 under Portrait.
    if (n == 0) {
        if (landscape) std::swap(width, height);
    } else if (n == 1) {
        if (!landscape) std::swap(width, height);
    } else if (n - 2 < PAGE_SIZE_ROWS) {
        const PageSize& row = page_size_row(n - 2);
        width = landscape ? row.height : row.width;
        height = landscape ? row.width : row.height;
    }
    // Only width has a gadget bound to it, so refreshing width redraws the page size name for
    // height changes too.
    tk_refresh_bound(&choices_working.default_width, open_panes());
}

void units_chosen(int32_t n)
{
    choices_working.default_units = n;
    tk_refresh_bound(&choices_working.default_units, open_panes());
}

void x_res_chosen(int32_t n)
{
    // The modulo keeps any n inside the table.
    choices_working.default_x_res = resolutions[n % resolution_count];
    tk_refresh_bound(&choices_working.default_x_res, open_panes());
}

void y_res_chosen(int32_t n)
{
    choices_working.default_y_res = resolutions[n % resolution_count];
    tk_refresh_bound(&choices_working.default_y_res, open_panes());
}

// Bit i ticks item i, so only the resolution equal to the current one is ticked; a value not in
// the table ticks nothing.
tk_err resolution_popup(os_hwnd window, int32_t current, void (*chosen)(int32_t n))
{
    char texts[resolution_count][8];
    const char* items[resolution_count];
    uint32_t ticks = 0;
    for (int32_t i = 0; i < resolution_count; ++i) {
        std::snprintf(texts[i], sizeof texts[i], "%d", resolutions[i]);
        items[i] = texts[i];
        if (resolutions[i] == current) ticks |= 1u << i;
    }
    return choices_popup(window, items, resolution_count, static_cast<int32_t>(ticks), chosen);
}

tk_err page_click(os_hwnd window, tk_pane*, const tk_mouse* mouse)
{
    switch (mouse->gadget) {
    case page_size_button: {
        // Items are Portrait, Landscape, a null separator, then table row r at position 3 + r.
        const int32_t width = choices_working.default_width, height = choices_working.default_height;
        char portrait[32], landscape[32];
        tk_msg_format(sizeof portrait, portrait, "{PAGEPORT}");
        tk_msg_format(sizeof landscape, landscape, "{PAGELAND}");
        const char* items[2 + PAGE_SIZE_ROWS + 1] = {portrait, landscape, nullptr};
        for (int32_t row = 0; row < PAGE_SIZE_ROWS; ++row) items[3 + row] = page_size_row(row).name;
        const int32_t index = page_size_index(width, height, page_tolerance);
        // A positive index ticks Portrait and a negative one Landscape; the row's tick bit is 2 +
        // |index|. E.g. index -3 ticks items 1 and 5, Landscape and row 2, which page_chosen
        // numbers as n = 4. Index 0 ticks nothing.
        uint32_t ticks = index > 0 ? 1u : index < 0 ? 2u : 0u;
        if (index != 0) ticks |= 1u << (2 + std::abs(index));
        // Commands count the items, not the separator: 0 Portrait, 1 Landscape, 2 + row.
        return choices_popup(window, items, 3 + PAGE_SIZE_ROWS, static_cast<int32_t>(ticks), page_chosen);
    }
    case units_button: {
        TokenItems units("UNITS", 4);
        // The tick is the bit of the current units value.
        return choices_popup(window, units.items, 4, 1 << choices_working.default_units, units_chosen);
    }
    case x_res_button: return resolution_popup(window, choices_working.default_x_res, x_res_chosen);
    case y_res_button: return resolution_popup(window, choices_working.default_y_res, y_res_chosen);
    default: return nullptr;
    }
}

// The custom gadgets redraw through their changed callbacks whenever their variable is refreshed.
tk_bound_gadget page_gadgets[] = {
    {.gadget = page_size_field, .variable = &choices_working.default_width, .kind = TK_BG_CUSTOM,
     .changed = show_page_size},
    {.gadget = units_field, .variable = &choices_working.default_units, .kind = TK_BG_CUSTOM, .changed = show_units},
    {.gadget = x_res_field, .variable = &choices_working.default_x_res, .kind = TK_BG_DISPLAY,
     .format = tk_bound_format_int},
    {.gadget = y_res_field, .variable = &choices_working.default_y_res, .kind = TK_BG_DISPLAY,
     .format = tk_bound_format_int},
    {},
};

// The Page fields copied into choices when the pane is accepted.
int32_t Choices::* const page_fields[] = {&Choices::default_width, &Choices::default_height, &Choices::default_units,
                                          &Choices::default_x_res, &Choices::default_y_res};
tk_err page_closed(tk_pane*, int32_t reason) { return commit(reason, page_fields); }

// --- Windows --------------------------------------------------------------------------------------

tk_bound_gadget windows_gadgets[] = {
    {.gadget = 3, .variable = &choices_working.default_tools, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = 4, .variable = &choices_working.default_rulers, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = 5, .variable = &choices_working.default_info, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = 6, .variable = &choices_working.default_dither, .kind = TK_BG_OPTION, .value = 1},
    {.gadget = 7, .variable = &choices_working.default_print, .kind = TK_BG_OPTION, .value = 1},
    {},
};

// The five view options copied into choices when the Windows pane is accepted.
int32_t Choices::* const windows_fields[] = {&Choices::default_tools, &Choices::default_rulers, &Choices::default_info,
                                             &Choices::default_dither, &Choices::default_print};
tk_err windows_closed(tk_pane*, int32_t reason) { return commit(reason, windows_fields); }

// --- General --------------------------------------------------------------------------------------

constexpr int32_t filter_field = 3, filter_button = 4, red_field = 5, undo_field = 8;

tk_err show_filter(os_hwnd window, tk_pane*, const tk_mouse*)
{
    return show_token(window, filter_field, "FILTER", choices_working.filter);
}

// Any integer is accepted per weight; general_check tests the three together.
tk_err parse_weight(int32_t* value, const char* text) { return tk_bound_parse_int(value, text); }
// Undo steps are limited to 0 through CHOICES_MOST_UNDO_STEPS.
tk_err parse_undo(int32_t* value, const char* text) { return field_int(value, text, 0, CHOICES_MOST_UNDO_STEPS); }

tk_err general_click(os_hwnd window, tk_pane*, const tk_mouse* mouse)
{
    if (mouse->gadget != filter_button) return nullptr;
    TokenItems filters("FILTER", 4);
    // The lambda captures nothing, so it converts to the plain function pointer that choices_popup
    // takes.
    return choices_popup(window, filters.items, 4, 1 << choices_working.filter, [](int32_t n) {
        choices_working.filter = n;
        tk_refresh_bound(&choices_working.filter, open_panes());
    });
}

// Grey scales divide by the sum of the weights.
tk_err general_check(tk_pane* dialogue, int32_t)
{
    // Summed in 64 bits so three large weights cannot overflow; e.g. 0, 0, 0 or 5, -10, 2 are
    // refused.
    const int64_t sum = int64_t{choices_working.red_weight} + choices_working.green_weight + choices_working.blue_weight;
    if (sum > 0) return nullptr;
    // The General pane is shown and the red field selected so the user sees which value was
    // refused.
    if (dialogue[0].reveal) dialogue[0].reveal(dialogue, CHOICES_GENERAL);
    tk_select_all(dialogue[CHOICES_GENERAL].window, red_field);
    return tk_make_error_text(APP_ERR_BAD_VALUE, "{EBADWT}");
}

tk_bound_gadget general_gadgets[] = {
    {.gadget = filter_field, .variable = &choices_working.filter, .kind = TK_BG_CUSTOM, .changed = show_filter},
    {.gadget = red_field, .variable = &choices_working.red_weight, .kind = TK_BG_TEXT, .parse = parse_weight,
     .format = tk_bound_format_int},
    {.gadget = 6, .variable = &choices_working.green_weight, .kind = TK_BG_TEXT, .parse = parse_weight,
     .format = tk_bound_format_int},
    {.gadget = 7, .variable = &choices_working.blue_weight, .kind = TK_BG_TEXT, .parse = parse_weight,
     .format = tk_bound_format_int},
    {.gadget = undo_field, .variable = &choices_working.undo_steps, .kind = TK_BG_TEXT, .parse = parse_undo,
     .format = tk_bound_format_int},
    {},
};

// The General fields copied into choices when the pane is accepted.
int32_t Choices::* const general_fields[] = {&Choices::filter, &Choices::red_weight, &Choices::green_weight,
                                             &Choices::blue_weight, &Choices::undo_steps};
tk_err general_closed(tk_pane*, int32_t reason) { return commit(reason, general_fields); }

}  // namespace

const tk_pane choices_page_pane = {
    .template_key = TPL_PAGE, .type = TK_PANE_EMBEDDED, .close = page_closed, .click = page_click,
    .gadgets = page_gadgets};
const tk_pane choices_windows_pane = {
    .template_key = TPL_WINDOWS, .type = TK_PANE_EMBEDDED, .close = windows_closed, .gadgets = windows_gadgets};
const tk_pane choices_general_pane = {
    .template_key = TPL_GENERAL, .type = TK_PANE_EMBEDDED, .close = general_closed, .click = general_click,
    .gadgets = general_gadgets, .check = general_check};

// The shared menu is registered once, found again by its key, and rebuilt on each call with
// popup_select as its handler.
tk_err choices_popup(os_hwnd window, const char* const* items, int32_t count, int32_t ticked,
                     void (*chosen)(int32_t n))
{
    if (!tk_menu_find(popup_menu_key)) TK_TRY(tk_menu_register(popup_menus, &popup_node));
    TK_TRY(tk_menu_rebuild(popup_menu_key, popup_select, nullptr));
    // A null item is a separator after the one before; commands count the items that are not.
    int32_t command = popup_first_command;
    for (int32_t i = 0; i < count && command < popup_first_command + popup_items; ++i) {
        if (!items[i]) continue;
        // Tick bits count every position in items, separators included.
        uint32_t flags = (ticked >> i) & 1 ? uint32_t{TK_MENU_TICKED} : 0u;
        if (i + 1 < count && !items[i + 1]) flags |= TK_MENU_SEPARATOR_AFTER;
        TK_TRY(tk_menu_add_item(popup_menu_key, items[i], flags, command++));
    }
    // Set only once every item is added, so a failure above leaves the previous callback in place.
    popup_chosen = chosen;
    return tk_menu_popup(window, popup_menu_key);
}
