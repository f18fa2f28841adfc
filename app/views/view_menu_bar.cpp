// The main menu of the views.
#include "app/views/view_menu_bar.h"

tk_err view_menu_bar_init() { return nullptr; }

tk_err view_menu_bar_attach(os_hwnd) { return nullptr; }

void view_menu_bar_detach(os_hwnd) {}
