// The window of a view.
#include "app/views/view_window.h"

#include "app/core/appmsg.h"
#include "platform/os_drop.h"
#include "platform/os_window.h"
#include "toolkit/dialogs/dialog.h"
#include "toolkit/menus/menus.h"
#include "toolkit/windows/winops.h"

// OUT_WINDOW stays null unless both the window and its menu bar were made.
tk_err view_window_create(os_hwnd* out_window)
{
    *out_window = nullptr;
    os_hwnd window = nullptr;
    TK_TRY(tk_create_window(TPL_MAIN, nullptr, &window, nullptr));
    static tk_error_block kept;
    tk_err err = tk_error_keep(&kept, nullptr, tk_menu_bar_set(window, MENU_MAIN));
    // Without its menu bar the new window is deleted again, so a failure leaves no window behind.
    if (err) {
        tk_delete_window(window);
        return err;
    }
    // Files dragged from the desktop may be dropped on a view.
    os_drag_accept_files(window, true);
    *out_window = window;
    return nullptr;
}

void view_window_delete(os_hwnd window)
{
    // The menu bar comes off before the window goes, the reverse of creation.
    tk_menu_bar_remove(window);
    tk_delete_window(window);
}

void view_window_focus(os_hwnd window)
{
    os_set_active_window(window);
    os_set_focus(window);
}
