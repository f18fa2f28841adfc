// Fonts, text metrics and drawing text on a device context.
#pragma once
#include <cstdint>

#include "platform/os_dc.h"

struct os_font_record;
using os_font = os_font_record*;

// Makes a font. HEIGHT below 0 is the character height in pixels (the em size), above 0 the cell
// height (the em size plus internal leading), 0 the default size. WIDTH is the average character
// width in pixels (0: the face's natural width). WEIGHT runs from 100 to 900 (400 normal, 700
// bold; 0 is normal). FACE null or "" takes the desktop's default face. Never fails while a window
// system runs; null without one.
os_font os_font_create(const char* face, int32_t height, int32_t width, int32_t weight, bool italic, bool underline);
// Frees a font made by os_font_create (null is ignored).
void os_font_delete(os_font font);
// The desktop's default user-interface font (owned by the platform; never deleted).
os_font os_font_default();

struct os_text_metrics {
    int32_t ascent, descent, height;       // height = ascent + descent
    int32_t internal_leading, external_leading;
    int32_t max_char_width, ave_char_width;
};
// The metrics of FONT (null: the default font), in pixels. False without a window system.
bool os_font_metrics(os_font font, os_text_metrics* out_metrics);
// The face name (cut to SIZE bytes) and the size in points of FONT (null: the default font).
void os_font_describe(os_font font, char* out_face, int size, int32_t* out_points);
// The advance width of the first LENGTH bytes of TEXT (UTF-8) in pixels.
int32_t os_text_width(os_font font, const char* text, int32_t length);

// Alignment of text about its reference point.
enum : uint32_t {
    OS_TA_LEFT = 0,
    OS_TA_RIGHT = 2,
    OS_TA_CENTER = 6,
    OS_TA_TOP = 0,
    OS_TA_BOTTOM = 8,
    OS_TA_BASELINE = 24,
};

struct os_text_style {
    os_font font;          // null: the default font
    uint32_t colour;       // 0x00BBGGRR
    bool opaque;           // fill the text's cell with BACKGROUND first
    uint32_t background;
    uint32_t align;        // OS_TA_... horizontal | vertical
};
// Draws the first LENGTH bytes of TEXT (UTF-8) at (X, Y) client pixels. Returns the advance width.
int32_t os_text_draw(os_dc dc, int32_t x, int32_t y, const char* text, int32_t length, const os_text_style* style);
