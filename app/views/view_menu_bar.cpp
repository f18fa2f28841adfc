// The main menu of the views: before it opens, the view that owns it becomes current and its items
// are ticked and greyed; a choice goes to the handler of its top-level menu.
#include "app/views/view_menu_bar.h"

#include "app/core/appmsg.h"
#include "app/process/filters.h"
#include "app/views/view_menu.h"
#include "toolkit/menus/menus.h"

namespace {

// Every command of the menu bar, for ticking and greying.
constexpr int32_t menu_commands[] = {
    VIEW_CMD_NEW, VIEW_CMD_OPEN, VIEW_CMD_SAVE_AS, VIEW_CMD_INFO, VIEW_CMD_PRINT, VIEW_CMD_PRINT_SETUP,
    VIEW_CMD_SELECT_SOURCE, VIEW_CMD_ACQUIRE, VIEW_CMD_WIA, VIEW_CMD_PORTRAIT, VIEW_CMD_LANDSCAPE, 40057, 40058,
    40059, 40060, 40061, 40062, 40063, 40064, 40065, 40066, 40067, 40068, VIEW_CMD_EXIT, VIEW_CMD_NEW_VIEW,
    VIEW_CMD_PRINT_MARGINS, VIEW_CMD_RULERS, VIEW_CMD_TOOLBOX, VIEW_CMD_INFO_PALETTE, 40016, 40017, 40018, 40019,
    VIEW_CMD_NEXT_FRAME, VIEW_CMD_PREVIOUS_FRAME, VIEW_CMD_FLIP_H, VIEW_CMD_FLIP_V, VIEW_CMD_ROTATE, VIEW_CMD_SHEAR,
    VIEW_CMD_RESIZE, VIEW_CMD_CROP, VIEW_CMD_EXTEND, VIEW_CMD_UNDO, VIEW_CMD_REDO, VIEW_CMD_COPY, VIEW_CMD_PASTE,
    VIEW_CMD_INVERT, VIEW_CMD_HISTOGRAM, 40032, 40033, 40034, 40035, VIEW_CMD_NOISE, VIEW_CMD_SWOP_RGB,
    VIEW_CMD_SWOP_RG, VIEW_CMD_SWOP_GB, VIEW_CMD_SWOP_BR, VIEW_CMD_GREY, VIEW_CMD_FORMAT, VIEW_CMD_BALANCE,
    VIEW_CMD_NON_LINEAR, VIEW_CMD_PALETTE, 40043, 40044, 40045, 40046, 40047, VIEW_CMD_PROFILE, VIEW_CMD_SNAPPER,
    VIEW_CMD_CHOICES, VIEW_CMD_COLOUR_MANAGEMENT, VIEW_CMD_HELP, VIEW_CMD_ABOUT,
};

tk_err build_user_filters(const View* view);

tk_err prepare(const int32_t* path, os_hmenu, os_hwnd window)
{
    View* view = view_of_window(window);
    if (!view) return nullptr;
    view_make_current(view);
    // The User submenu follows the list of user filters each time the Filter menu opens.
    if (path[0] == VIEW_MENU_FILTER && path[1] == -1) TK_TRY(build_user_filters(view));
    for (int32_t command : menu_commands) {
        tk_menu_enable(MENU_MAIN, command, view_command_available(view, command));
        tk_menu_tick(MENU_MAIN, command, view_command_ticked(view, command));
    }
    return nullptr;
}

tk_err select(const int32_t* path, os_hwnd window)
{
    View* view = view_of_window(window);
    if (!view || path[0] < 0) return nullptr;
    // The path holds the positions down to the item, then its command id, then -1.
    int32_t last = 0;
    while (last + 1 < TK_MENU_PATH_SLOTS && path[last + 1] != -1) ++last;
    return view_menu_choose(view, path[0], path[last]);
}

// Filter > User: the "Edit..." item, then one entry per user filter, each greyed while VIEW (may be
// null) has no frames.
tk_err build_user_filters(const View* view)
{
    TK_TRY(tk_menu_rebuild(MENU_USER_FILTERS, nullptr, nullptr));
    TK_TRY(tk_menu_add_item(MENU_USER_FILTERS, "Edit...",
                            view_command_available(view, VIEW_CMD_USER_EDIT) ? 0u : uint32_t{TK_MENU_GREYED},
                            VIEW_CMD_USER_EDIT));
    for (int32_t n = 0; const UserFilter* filter = user_filter_at(n); ++n) {
        const int32_t command = VIEW_CMD_USER_EDIT + 1 + n;
        TK_TRY(tk_menu_add_item(MENU_USER_FILTERS, filter->name,
                                view_command_available(view, command) ? 0u : uint32_t{TK_MENU_GREYED}, command));
    }
    return tk_menu_attach(MENU_USER_FILTERS, MENU_FILTER, 0);
}

}  // namespace

tk_err view_menu_bar_init()
{
    if (!tk_menu_find(MENU_MAIN)) return nullptr;
    tk_menu_set_handlers(MENU_MAIN, select, prepare);
    return build_user_filters(nullptr);
}
