// Fonts sized in sixteenths of a point, chosen into the current graphics context, and text
// painted at OS-unit or millipoint positions.
#pragma once
#include <cstdint>

#include "platform/os_font.h"

using tk_font = os_font;

// A font of the face (null: the desktop's) whose character height is Y_SIZE sixteenths of a point
// and whose average width is X_SIZE sixteenths (0: natural), at the screen's resolution, weight
// 400. Null without a window system.
tk_font tk_font_create(const char* face, int32_t x_size, int32_t y_size);
// Chooses FONT for text in the current context.
void tk_font_select(tk_font font);
// Every live context that has FONT chosen goes back to the device's own; then it is freed.
void tk_font_delete(tk_font font);

// Alignment flags: bit 1 right-aligned, else bit 2 centred, else left; unless bit 3 is set, bit 4
// bottom, else baseline (bit 3 set: top); bit 6 text moves the current point on.
void tk_font_align(uint32_t flags);

// Flag of tk_font_paint: the point is in OS units (else in millipoints, 400 to the OS unit).
constexpr uint32_t TK_PAINT_OS_UNITS = 0x10;
// Paints TEXT (UTF-8) at the point in the current context's font, text colour and background.
void tk_font_paint(const char* text, uint32_t flags, int32_t x, int32_t y);

struct tk_font_metrics_block {
    int32_t ascent, descent, height;
    int32_t internal_leading, external_leading;
    int32_t max_char_width, ave_char_width;
};
struct tk_gc;
// The metrics of the font chosen in GC (null: the current context), in device pixels. All zero
// without a context.
void tk_font_metrics(tk_font_metrics_block* out_metrics, const tk_gc* gc = nullptr);
