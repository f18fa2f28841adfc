// Helpers shared by the built-in control classes (platform/ only).
#pragma once
#include <QString>

#include "platform/os_window_qt.h"

// Posts WM_COMMAND with CODE and the control's id to the control's parent (lparam: the control).
void os_control_notify(os_hwnd control, uint32_t code);
// The text a control was created with.
QString os_control_create_text(const os_create_struct* create);
// The UTF-8 text LPARAM points at ("" for null).
QString os_control_text_from(os_lparam lparam);
// Copies TEXT into a WM_GETTEXT buffer of SIZE bytes at BUFFER; returns the length copied.
os_lresult os_control_copy_text(const QString& text, os_wparam size, os_lparam buffer);
// The widget of a live control, or null.
QWidget* os_control_widget(os_hwnd control);
