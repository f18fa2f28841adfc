// Dialog templates in the program's own text form, parsed into records.
//
// A template is a text resource of type "DIALOG". Blank lines and lines starting with "#" are
// ignored; words are separated by spaces; texts are in double quotes, with "" for a quote inside
// (backslashes are ordinary characters, as the abx description language needs them). Sizes and
// positions are dialog units: a quarter of the dialog font's average character width across, an
// eighth of its height down.
//
//   dialog WIDTH HEIGHT [X Y]       the client area (required, first)
//   title "TEXT"                    the window title (message tokens expanded)
//   class NAME                      the window class (default Task)
//   style WORD...                   caption sysmenu thickframe minimizebox maximizebox popup child
//                                   visible disabled hscroll vscroll clipchildren toolwindow
//                                   topmost acceptfiles controlparent, or 0x... for raw bits
//   font POINTS ["FACE"]            the dialog font (default: the desktop's own font)
//   KIND ID "TEXT" X Y WIDTH HEIGHT [FLAG...]
//
// KIND is push, defpush, check, autocheck, radio, autoradio, group, edit, text (ltext), ctext,
// rtext, combo, list, hscroll, vscroll, trackbar or abx. FLAGs: tab, notab, group, disabled,
// hidden, border, noborder, multiline, readonly, password, right, center, edit (an editable combo),
// ownerdraw, sort, notify, noprefix, autoticks, noticks, vert, and style=0x... or exstyle=0x...
// for raw bits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/base/error.h"

struct tk_dialog_item {
    std::string class_name;
    int32_t id;
    std::string text;
    int32_t x, y, width, height;  // dialog units
    uint32_t style;               // without WS_CHILD and WS_VISIBLE (added when made)
    uint32_t ex_style;
    bool hidden;
};

struct tk_dialog_template {
    std::string name;
    int32_t x, y, width, height;  // dialog units
    uint32_t style;
    uint32_t ex_style;
    std::string title;
    std::string class_name;
    int32_t font_points;          // 0: the desktop's size
    std::string font_face;        // "": the desktop's face
    std::vector<tk_dialog_item> items;
};

// Parses the LENGTH bytes of TEXT (template NAME) into OUT. A line it cannot read gives error 27,
// "Resource %s is damaged at line %d." (with NAME and the line number).
tk_err tk_dialog_template_parse(const char* name, const char* text, size_t length, tk_dialog_template* out);
