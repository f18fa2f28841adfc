// Colours for drawing: palette words (0xBBGGRR00), the sixteen desktop colours and the
// exclusive-or colours, chosen into the current graphics context; colour distances.
#pragma once
#include <cstdint>

#include "platform/os_message.h"

// Actions of a colour choice.
enum : int32_t { TK_ACTION_COPY = 0, TK_ACTION_EOR = 3 };

// The colour (the palette word / 256) for the pen and brush of the current context; action 3 draws
// by exclusive-or, any other by copying. Also the current colour of points and line ends.
void tk_set_colour(uint32_t palette_word, int32_t action = TK_ACTION_COPY);
// CODE: bits 0-3 a desktop colour, bits 4-6 an action, bit 7 the text background. For the
// foreground as tk_set_colour; for the background action 7 makes text backgrounds transparent and
// anything else makes them opaque in that colour.
void tk_set_desktop_colour(int32_t code);
// A colour that turns desktop colour A into B (and back) when drawn by exclusive-or, with the
// exclusive-or action.
void tk_set_eor_colour(int32_t colour_a, int32_t colour_b);
// The colour text is drawn in, in the current context (palette word; black to start with).
void tk_set_text_colour(uint32_t palette_word);

// The colour chosen last (0x00BBGGRR).
uint32_t tk_current_colour();
// Desktop colour 0-15 as a palette word.
uint32_t tk_desktop_colour(int32_t colour);

// 3 x (red difference)^2 + 10 x (green difference)^2 + (blue difference)^2 between two palette words.
int32_t tk_colour_distance(uint32_t a, uint32_t b);
// The index of the first of the COUNT palette words nearest to WORD (0 when COUNT is 0).
int32_t tk_colour_nearest(uint32_t word, const uint32_t* words, int32_t count);

// The screen palette. Displays of 8 bits per pixel or fewer need a copy of the screen's colours
// and a palette of the toolkit's own realized in each device; the window system here always shows
// true colour, where neither is needed, so these do nothing.
void tk_palette_refresh(os_hwnd window);
void tk_palette_realize(os_hwnd window);
