// Windows: classes with their procedures, creation and destruction, geometry, visibility,
// focus, capture and the update region.
//
// Every window has a procedure (a function pointer of the program's own) that receives its
// messages. Windows of a registered class paint into a backing image of their own; child controls
// of the built-in classes are window-system widgets whose procedures turn messages into widget
// calls. Positions are in pixels: screen coordinates, or client coordinates with the origin at the
// client area's top-left corner.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_message.h"

struct os_window_class {
    const char* name;        // compared without regard to case
    uint32_t style;          // CS_...
    os_wndproc proc;
    int32_t window_extra;    // bytes of per-window data (os_window_extra), zeroed at creation
    const char* icon;        // name of the icon resource, or null
    int32_t cursor;          // OS_CURSOR_... shown over the client area by the default procedure
    int32_t background;      // OS_COLOR_... + 1 painted by the default WM_ERASEBKGND, 0 for none
};

// What WM_CREATE's lparam points at.
struct os_create_struct {
    void* param;             // the creation parameter
    os_hwnd parent;          // the parent (child windows) or owner (others), or null
    int32_t x, y, width, height;
    uint32_t style;
    uint32_t ex_style;
    const char* title;
    const char* class_name;
    intptr_t id;
};

// Registers a class (copied; the strings must stay valid). False with last error EEXIST when a
// class of that name exists.
bool os_register_class(const os_window_class* window_class);
// Forgets a class; false (ENOENT) when there is none.
bool os_unregister_class(const char* name);
// Fills OUT with the class of that name; false (ENOENT) when there is none.
bool os_get_class_info(const char* name, os_window_class* out_class);

// Creates a window of the class (a registered one or a built-in control class). With WS_CHILD
// PARENT is the parent and ID the control id; otherwise PARENT is the owner. The procedure gets
// WM_CREATE (lparam: os_create_struct*) before this returns; a WM_CREATE result of -1 destroys the
// window and fails. Returns null on failure with the last error set (ENOENT unknown class, EBADF
// dead parent, OS_ERROR_NO_DISPLAY without a window system).
os_hwnd os_create_window(uint32_t ex_style, const char* class_name, const char* title, uint32_t style, int32_t x,
                         int32_t y, int32_t width, int32_t height, os_hwnd parent, intptr_t id, void* param);

// Destroys the window, its children and the windows it owns: each gets WM_DESTROY (parents before
// children), then the handle is dead. False (EBADF) for a dead handle.
bool os_destroy_window(os_hwnd window);

// Whether the handle names a live window.
bool os_is_window(os_hwnd window);

// The default handling of a message: text, painting (validates), erasing with the class
// background, closing (destroys the window), the class cursor, and so on.
os_lresult os_def_window_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);

// Calls PROC as a window procedure (the relay of a subclassed window uses it).
os_lresult os_call_window_proc(os_wndproc proc, os_hwnd window, uint32_t message, os_wparam wparam,
                               os_lparam lparam);

// The window's procedure, and replacing it (returns the previous one, null for a dead window).
os_wndproc os_get_window_proc(os_hwnd window);
os_wndproc os_set_window_proc(os_hwnd window, os_wndproc proc);

// The user data word (0 at creation).
intptr_t os_get_user_data(os_hwnd window);
void os_set_user_data(os_hwnd window, intptr_t value);
// The class's extra bytes of this window, and their number (null and 0 for a dead window).
uint8_t* os_window_extra(os_hwnd window, size_t* out_size);

uint32_t os_get_window_style(os_hwnd window);
void os_set_window_style(os_hwnd window, uint32_t style);
uint32_t os_get_window_ex_style(os_hwnd window);
// The control id given at creation (child windows).
intptr_t os_get_window_id(os_hwnd window);
// The class name (the registered spelling), or "" for a dead window.
const char* os_get_class_name(os_hwnd window);

// Relations: the parent of a child window (null for others), the owner of a top-level window.
os_hwnd os_get_parent(os_hwnd window);
os_hwnd os_get_owner(os_hwnd window);
// The child of PARENT with control id ID, or null (last error ENOENT).
os_hwnd os_get_dlg_item(os_hwnd parent, intptr_t id);
// Whether CHILD is PARENT or lies below it among its descendants.
bool os_is_child(os_hwnd parent, os_hwnd child);
// Every live window in creation order: calls fn for each until it returns false.
void os_enum_windows(bool (*fn)(os_hwnd window, void* ref), void* ref);

// The title or text (through WM_SETTEXT and WM_GETTEXT).
bool os_set_window_text(os_hwnd window, const char* text);
// Copies at most SIZE - 1 bytes; returns the length copied.
int os_get_window_text(os_hwnd window, char* out_text, int size);

// Geometry. The window rectangle is the outer one in screen pixels (for a child, relative to the
// screen as well); the client rectangle is (0, 0, width, height).
bool os_get_window_rect(os_hwnd window, os_rect* out_rect);
bool os_get_client_rect(os_hwnd window, os_rect* out_rect);
bool os_client_to_screen(os_hwnd window, os_point* point);
bool os_screen_to_client(os_hwnd window, os_point* point);
// Moves, sizes, stacks, shows or hides (SWP_...). For a child, X and Y are in the parent's client
// coordinates. INSERT_AFTER is a window or an OS_HWND_... value cast to os_hwnd.
bool os_set_window_pos(os_hwnd window, os_hwnd insert_after, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint32_t flags);
// Shows, hides, minimises or maximises (SW_...). Returns whether it was visible before.
bool os_show_window(os_hwnd window, int command);
bool os_is_window_visible(os_hwnd window);
bool os_is_iconic(os_hwnd window);
bool os_is_zoomed(os_hwnd window);
// The window above WINDOW among its siblings (top-level windows: among the program's own), or null.
os_hwnd os_get_window_above(os_hwnd window);

// Enabling (WM_ENABLE is sent on a change).
bool os_enable_window(os_hwnd window, bool enable);
bool os_is_window_enabled(os_hwnd window);

// The keyboard focus (WM_KILLFOCUS and WM_SETFOCUS are sent). Returns the previous focus.
os_hwnd os_set_focus(os_hwnd window);
os_hwnd os_get_focus();
// The active top-level window, and activating one.
os_hwnd os_get_active_window();
bool os_set_active_window(os_hwnd window);

// Mouse capture: while set, mouse messages go to that window whatever lies under the pointer.
// Setting or releasing sends WM_CAPTURECHANGED (lparam: the new capture) to the window losing it.
os_hwnd os_set_capture(os_hwnd window);
bool os_release_capture();
os_hwnd os_get_capture();

// The pointer in screen pixels, and moving it.
bool os_get_cursor_pos(os_point* out_point);
bool os_set_cursor_pos(int32_t x, int32_t y);
// The program's deepest visible window under the screen point, or null.
os_hwnd os_window_from_point(os_point screen_point);

// The update region. Invalidating with a null rectangle means the whole client area; ERASE asks
// for WM_ERASEBKGND when painting starts. A window with a non-empty region gets WM_PAINT when the
// queue holds nothing more urgent.
bool os_invalidate_rect(os_hwnd window, const os_rect* rect, bool erase);
bool os_validate_rect(os_hwnd window, const os_rect* rect);
// The bounding box of the update region; false when it is empty.
bool os_get_update_rect(os_hwnd window, os_rect* out_rect);
// Sends WM_PAINT at once when the update region is not empty.
bool os_update_window(os_hwnd window);

// Reads the window's backing image (0x00RRGGBB per pixel, client coordinates); for a control, a
// picture of what it shows. False outside it.
bool os_window_pixel(os_hwnd window, int32_t x, int32_t y, uint32_t* out_rgb);

// The screen.
struct os_screen_metrics {
    int32_t width_px, height_px;
    int32_t dpi_x, dpi_y;
    int32_t bits_per_pixel;
};
bool os_get_screen_metrics(os_screen_metrics* out_metrics);

// What WM_HELP's lparam points at (sent by the default handling of F1).
enum : int { OS_HELP_WINDOW = 1, OS_HELP_MENU_ITEM = 2 };
struct os_help_info {
    int context_type;    // OS_HELP_...
    intptr_t control_id; // the id of the window or control with the focus
    os_hwnd item;        // that window or control
    os_point mouse;      // pointer position in screen pixels
};
