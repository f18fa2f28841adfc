// The look of the program's menus (platform/ only).
#pragma once

class QStyle;

// The style every menu is drawn with: the application's, with room kept between a shortcut and the
// menu's right edge. Made on first use, after the application exists; lives as long as the program.
QStyle* os_menu_style();
