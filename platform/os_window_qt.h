// The window record behind a handle and the Qt widgets that carry it (platform/ only).
#pragma once
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/os_font.h"
#include "platform/os_window.h"

// How a built-in control class makes its widget. The widget's events reach the control's window
// procedure through os_control_attach; the procedure's default handling replays them to the widget.
struct os_control_kind {
    const char* class_name;
    QWidget* (*create)(os_hwnd window, const os_create_struct* create, QWidget* parent);
    os_wndproc proc;
};

struct os_window {
    uint64_t serial;            // creation order, never used twice in a run
    os_hwnd handle;             // the handle callers hold: the serial, never this record's address
    os_window_class cls;        // a copy of the class (built-in controls: name and proc only)
    const os_control_kind* control;  // null for windows of registered classes
    os_wndproc proc;
    uint32_t style;
    uint32_t ex_style;
    intptr_t id;
    os_hwnd parent;             // child windows
    os_hwnd owner;              // top-level windows
    intptr_t user_data;
    std::vector<uint8_t> extra;
    std::string text;
    QPointer<QWidget> frame;    // positioned in the parent, or the top-level window itself
    QPointer<QWidget> client;   // painting and input (the control widget itself for controls)
    QImage backing;             // what the client shows (registered classes only)
    QRegion update;             // client pixels still to paint
    bool erase_pending;
    bool destroying;
    os_font font;               // the font of WM_SETFONT (controls show their text in it)
    QPointer<QWidget> menu_bar; // the menu bar above the client area (top-level windows)
};

// The live record of a handle, or null (a handle of a window that has gone included).
os_window* os_window_record(os_hwnd window);
// The window a widget belongs to (its frame, client or a control), or null.
os_hwnd os_window_of_widget(const QWidget* widget);
// The widget children of WINDOW are placed in (its client), or null for top-level placement.
QWidget* os_window_child_parent(os_hwnd window);
// Makes sure the backing image matches the client size; new parts are invalidated and erased.
void os_window_sync_backing(os_window* record);
// Sends the messages of a pointer-shape request for the window under the pointer.
void os_window_pointer_moved(os_hwnd window, uint32_t mouse_message);
// Marks the area of the client as needing to be shown again (after drawing into the backing image).
void os_window_show_backing(os_window* record, const QRegion& region);

// Built-in controls (os_controls.cpp).
const os_control_kind* os_control_kind_find(const char* class_name);
// Routes the widget's input and focus to WINDOW's procedure (an event filter).
void os_control_attach(os_hwnd window, QWidget* widget);
// The same for a widget inside a control (the edit field of a combo box, the viewport of a list):
// its input reaches the control's procedure and is handed back to that inner widget.
void os_control_attach_inner(os_hwnd window, QWidget* widget);
// Lets the control's widget handle the queued input message it came from (the default handling).
bool os_control_replay(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);

// Widgets of registered classes (os_widgets.cpp).
QWidget* os_widget_create_frame(const os_window* window, QWidget* parent, bool top_level);
QWidget* os_widget_create_client(const os_window* window, QWidget* frame);
// Detaches the widgets from a window that is going away.
void os_widget_detach(QWidget* widget);

// Input translation (os_input.cpp): each posts the message for what the user did to WINDOW's
// queue (the capture window's, for the mouse, while one is set). True when the event was used.
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
bool os_input_key(os_hwnd window, const QKeyEvent* event);
bool os_input_mouse(os_hwnd window, const QWidget* source, const QMouseEvent* event);
bool os_input_wheel(os_hwnd window, const QWheelEvent* event);
// Set while a queued event is handed back to a widget, so it is not queued a second time.
bool os_input_replaying();
void os_input_set_replaying(bool replaying);

// Focus and activation bookkeeping (os_focus.cpp).
void os_focus_changed(os_hwnd gained, os_hwnd lost);
void os_focus_forget(os_hwnd window);
void os_active_changed(os_hwnd window, bool active);
void os_capture_forget(os_hwnd window);
