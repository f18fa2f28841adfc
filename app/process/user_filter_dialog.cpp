// The "Edit user filter" dialog: one filter of the list at a time in a working copy (its 5 x 5
// kernel, scale and shift), a pop-up of the filters to move to another, New, Rename and Delete;
// OK stores the working copy and writes the whole list to Filters.txt.
#include <cstdlib>
#include <cstring>

#include "app/core/appmsg.h"
#include "app/process/filters.h"
#include "app/views/view.h"
#include "toolkit/dialogs/bound.h"
#include "toolkit/dialogs/confirm.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/menus/menus.h"

namespace {

// Gadget numbers in the dialog templates. The 25 weight fields run from 7 through 31, row by row,
// which is why Scale follows at 32. GADGET_NEW_NAME and GADGET_OLD_NAME belong to the New and
// Rename templates, so 12 can also be a weight field in the editor.
enum : int32_t {
    GADGET_DELETE = 5,
    GADGET_NEW = 6,
    GADGET_FIRST_WEIGHT = 7,
    GADGET_SCALE = 32,
    GADGET_SHIFT = 33,
    GADGET_RENAME = 36,
    GADGET_NAME = 101,
    GADGET_POPUP = 102,
    GADGET_NEW_NAME = 12,  // New filter and Rename filter
    GADGET_OLD_NAME = 3,
};
// The filters pop-up's menu key. Item n carries command popup_first_command + n, and at most
// popup_most filters are listed.
constexpr int32_t popup_key = 23;
constexpr int32_t popup_first_command = 40900;
constexpr int32_t popup_most = 48;

// The filter being edited, held apart from the list; the bound gadgets point into its fields, and
// current is its index in the list. Edits reach the list only through store(), or when the editor
// closes with OK.
UserFilter working{};
int32_t current = 0;

// Used for the 25 weights and for Shift, with no check beyond what tk_text_int makes.
tk_err parse_weight(int32_t* value, const char* text) { return tk_text_int(text, true, value); }

// A scale of 0 would leave the division undefined: the field refuses it.
tk_err parse_scale(int32_t* value, const char* text)
{
    int32_t scale = 0;
    TK_TRY(tk_text_int(text, true, &scale));
    // Checked before anything is written, so a refused 0 leaves working.scale as it was.
    if (scale == 0) return tk_make_error_text(0, "{FLTSCALEFIELD}");
    *value = scale;
    return nullptr;
}

// Bound to current as a custom gadget, and puts working.name into the editor's name field.
tk_err show_name(os_hwnd window, tk_pane*, const tk_mouse*) { return tk_set_gadget_text(window, GADGET_NAME, working.name); }
tk_err show_old_name(os_hwnd window, tk_pane*, const tk_mouse*)
{
    return tk_set_gadget_text(window, GADGET_OLD_NAME, working.name);
}

// Declared ahead because load and store need the editor pane, which is built on first use further
// down.
tk_pane* editor();

// Loads filter N into the working copy and shows it.
tk_err load(int32_t n)
{
    const UserFilter* filter = user_filter_at(n);
    // An index past the list loads nothing and leaves current and the working copy unchanged.
    if (!filter) return nullptr;
    current = n;
    working = *filter;
    // Fields are refreshed only while the dialog is open; otherwise the copy is held for the next
    // opening.
    return editor()->window ? tk_fill_gadgets(editor()) : nullptr;
}

// The working copy, with what is typed, back into the list.
tk_err store()
{
    // Typed texts are parsed into working first; a parse error returns here, before the list is
    // changed.
    if (editor()->window) TK_TRY(tk_apply_texts(editor()));
    return user_filter_replace(current, &working);
}

// The name typed in gadget 12 of WINDOW, checked: 1 to 14 characters, used by no other filter
// than EXCEPT (-1 for none).
tk_err typed_name(os_hwnd window, int32_t except, char* out_name)
{
    // Names longer than 14 characters fail with error 513. A name already held by another filter
    // fails with 514; strcmp makes that check case-sensitive.
    char name[256] = "";
    TK_TRY(tk_gadget_text_into(window, GADGET_NEW_NAME, name, sizeof name));
    const size_t length = std::strlen(name);
    if (length == 0 || length > 14) return tk_make_error(513);
    // Runs until user_filter_at returns null past the end. except lets Rename keep the filter's
    // own name.
    for (int32_t n = 0; const UserFilter* filter = user_filter_at(n); ++n)
        if (n != except && std::strcmp(filter->name, name) == 0) return tk_make_error(514);
    std::strcpy(out_name, name);
    return nullptr;
}

tk_err new_closed(tk_pane* pane, int32_t reason)
{
    if (reason != TK_REASON_OK) return nullptr;
    // The new filter copies the working copy, texts already applied by clicked, under the typed
    // name. A refused name returns before the list is touched; the copy is then appended and
    // loaded as current.
    UserFilter copy = working;
    TK_TRY(typed_name(pane->window, -1, copy.name));
    TK_TRY(store());
    TK_TRY(user_filter_add(&copy));
    return load(user_filter_count() - 1);
}

tk_err rename_closed(tk_pane* pane, int32_t reason)
{
    if (reason != TK_REASON_OK) return nullptr;
    // Checked into a local buffer first, so a refused name leaves working.name as it was.
    char name[USER_FILTER_NAME_SIZE] = "";
    TK_TRY(typed_name(pane->window, current, name));
    std::strcpy(working.name, name);
    TK_TRY(store());
    // Reloaded so the editor's name field shows the new name.
    return load(current);
}

// Shared by the New and Rename dialogs. Gadget 3 shows the current name, and Return (13) and
// Escape (27) act as OK and Cancel.
tk_bound_gadget name_gadgets[] = {
    {.gadget = GADGET_OLD_NAME, .variable = &current, .kind = TK_BG_CUSTOM, .changed = show_old_name},
    {.gadget = 1, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13},
    {.gadget = 2, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
    {},
};
tk_pane new_dialogue[] = {{.template_key = TPL_NEW_USER, .close = new_closed, .gadgets = name_gadgets}};
tk_pane rename_dialogue[] = {{.template_key = TPL_RENAME_USER, .close = rename_closed, .gadgets = name_gadgets}};

tk_menu_entry popup_menus[] = {
    {popup_key, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
    {-1, nullptr, nullptr, 0, 0, 0, nullptr, nullptr},
};
tk_menu_list popup_node;

tk_err popup_select(const int32_t* path, os_hwnd)
{
    // Commands outside the listed range are ignored. Edits to the current filter are stored before
    // switching, so they are kept.
    const int32_t n = path[0] - popup_first_command;
    if (n < 0 || n >= user_filter_count()) return nullptr;
    TK_TRY(store());
    return load(n);
}

tk_err show_filters(os_hwnd window)
{
    // The menu is registered once, then its items are added again on each opening, so it follows
    // additions, renames and deletions; the current filter is ticked.
    if (!tk_menu_find(popup_key)) TK_TRY(tk_menu_register(popup_menus, &popup_node));
    TK_TRY(tk_menu_rebuild(popup_key, popup_select, nullptr));
    // Only the first popup_most filters are listed; later ones can't be picked here.
    for (int32_t n = 0; n < popup_most; ++n) {
        const UserFilter* filter = user_filter_at(n);
        if (!filter) break;
        TK_TRY(tk_menu_add_item(popup_key, filter->name, n == current ? uint32_t{TK_MENU_TICKED} : 0u,
                                popup_first_command + n));
    }
    return tk_menu_popup(window, popup_key);
}

tk_err delete_current(os_hwnd window)
{
    // With one filter left, deletion fails with error 515, so deleting here never empties the
    // list.
    if (user_filter_count() <= 1) return tk_make_error(515);
    int32_t answer = 0;
    TK_TRY(tk_confirm(window, CONFIRM_YES_NO, &answer, "{EC03}"));
    if (answer != 1) return nullptr;
    user_filter_remove(current);
    // The previous filter becomes current, or the new first one when the first was deleted. load
    // overwrites working, so unstored edits of the deleted filter go with it.
    return load(current > 0 ? current - 1 : 0);
}

tk_err clicked(os_hwnd window, tk_pane*, const tk_mouse* mouse)
{
    switch (mouse->gadget) {
    case GADGET_POPUP: return show_filters(window);
    case GADGET_NEW:
        // Texts are applied first, so New copies, and Rename keeps, what is typed.
        TK_TRY(tk_apply_texts(editor()));
        return tk_open_dialogue(new_dialogue, 1, window);
    case GADGET_RENAME:
        TK_TRY(tk_apply_texts(editor()));
        return tk_open_dialogue(rename_dialogue, 1, window);
    case GADGET_DELETE: return delete_current(window);
    default: return nullptr;
    }
}

tk_err editor_closed(tk_pane*, int32_t reason)
{
    // Any open New or Rename dialog is shut with a forced cancel, which their close handlers
    // ignore since it is not OK.
    tk_close_dialogue(new_dialogue, TK_REASON_FORCED_CANCEL);
    tk_close_dialogue(rename_dialogue, TK_REASON_FORCED_CANCEL);
    // Only OK and a forced close keep the working copy, and both write the whole list to the
    // current path.
    if (reason != TK_REASON_OK && reason != TK_REASON_FORCED_CLOSE) return nullptr;
    TK_TRY(user_filter_replace(current, &working));
    return user_filters_save(user_filters_path());
}

// The kernel's 25 fields, Scale, Shift, the name and the buttons.
tk_bound_gadget editor_gadgets[25 + 6] = {};
tk_pane editor_dialogue[] = {
    {.template_key = TPL_USER, .close = editor_closed, .click = clicked, .gadgets = editor_gadgets}};

tk_pane* editor()
{
    static bool made = false;
    // The table is filled once: 25 weights, Scale, Shift, the name, OK, Cancel, and a zeroed entry
    // at 30.
    if (!made) {
        made = true;
        // Weight i is kernel[i] in row-major order on gadget 7 + i; gadget 19, for example, is
        // kernel[12], the centre.
        for (int32_t i = 0; i < 25; ++i)
            editor_gadgets[i] = {.gadget = GADGET_FIRST_WEIGHT + i, .variable = &working.kernel[i], .kind = TK_BG_TEXT,
                                 .parse = parse_weight, .format = tk_bound_format_int};
        editor_gadgets[25] = {.gadget = GADGET_SCALE, .variable = &working.scale, .kind = TK_BG_TEXT,
                              .parse = parse_scale, .format = tk_bound_format_int};
        editor_gadgets[26] = {.gadget = GADGET_SHIFT, .variable = &working.shift, .kind = TK_BG_TEXT,
                              .parse = parse_weight, .format = tk_bound_format_int};
        editor_gadgets[27] = {.gadget = GADGET_NAME, .variable = &current, .kind = TK_BG_CUSTOM, .changed = show_name};
        editor_gadgets[28] = {.gadget = 1, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13};
        editor_gadgets[29] = {.gadget = 2, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27};
        editor_gadgets[30] = {};
    }
    return editor_dialogue;
}

}  // namespace

tk_err open_user_filter_dialog(View* view, os_hwnd owner)
{
    // An empty list gets one filter with only the centre weight 1, scale 1 and shift 0, so each
    // channel byte comes out as it went in.
    if (user_filter_count() == 0) {
        UserFilter unity{};
        std::strcpy(unity.name, "Unity");
        unity.kernel[12] = 1;
        unity.scale = 1;
        TK_TRY(user_filter_add(&unity));
    }
    // current is held to the last index, since the list may have shrunk since the last opening.
    TK_TRY(load(std::min(current, user_filter_count() - 1)));
    // The owner falls back to the view's window, then to none.
    return tk_open_dialogue(editor(), 1, owner ? owner : (view ? view->window : nullptr));
}

tk_pane* user_filter_dialogue() { return editor(); }
tk_pane* new_filter_dialogue() { return new_dialogue; }
tk_pane* rename_filter_dialogue() { return rename_dialogue; }
