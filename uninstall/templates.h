// The uninstaller's window layouts: its own dialog templates, read from its resources and made
// into windows.
//
// A template is a text resource of type "DIALOG" in the form the program's templates use, of
// which the uninstaller reads what its four need:
//
//   dialog WIDTH HEIGHT             the client area in dialog units (first)
//   title "TEXT"                    the window title
//   class NAME                      the window class
//   style WORD...                   popup child caption sysmenu minimizebox visible
//   KIND ID "TEXT" X Y WIDTH HEIGHT with KIND text, push, defpush, autocheck or list
//
// Texts in quotes take "" for a quote; a text "{TOKEN}" is the message of that token. A dialog
// unit is a quarter of the desktop font's average letter width across, an eighth of its height
// down.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os_message.h"

struct un_template_item {
    std::string class_name;
    int32_t id;
    std::string text;
    int32_t x, y, width, height;
    uint32_t style;
};

struct un_template {
    int32_t width = 0, height = 0;
    std::string title;
    std::string class_name;
    uint32_t style = 0;
    std::vector<un_template_item> items;
};

// Reads the template NAME. Returns "" or what is wrong with it.
std::string un_template_load(const char* name, un_template* out);

// Makes the window of TEMPLATE, hidden, with its controls; as a child of PARENT at its top-left
// corner when the template's style says child, else centred on the screen. Null on failure.
os_hwnd un_template_make(const un_template& layout, os_hwnd parent);
