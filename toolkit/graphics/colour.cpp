// Colour choices for the current graphics context, and colour distances.
#include "toolkit/graphics/colour.h"

#include "platform/os_draw.h"
#include "toolkit/graphics/gc.h"
#include "toolkit/graphics/screen.h"

namespace {

// Kept apart from the contexts, so tk_current_colour has an answer even with no current context;
// it starts at 0, black.
uint32_t current_colour = 0;

// Makes COLOUR (0x00BBGGRR) the pen and brush of the current context.
void choose(uint32_t colour, int rop)
{
    // Recorded before the context check, so the colour is remembered even when no context is
    // current.
    current_colour = colour;
    if (tk_gc* gc = tk_gc_current()) {
        gc->pen_colour = colour;
        gc->brush_colour = colour;
        // Pen and brush always change together, and the raster operation with them.
        gc->rop = rop;
    }
}

int32_t part(uint32_t word, int shift) { return static_cast<int32_t>((word >> shift) & 0xFF); }

}  // namespace

void tk_set_colour(uint32_t palette_word, int32_t action)
{
    // A palette word keeps the colour in its top three bytes, so shifting right by 8 gives
    // 0x00BBGGRR: 0x0000FF00, red, becomes 0x000000FF.
    choose(palette_word >> 8, action == TK_ACTION_EOR ? OS_ROP_XOR : OS_ROP_COPY);
}

void tk_set_desktop_colour(int32_t code)
{
    // Only the low four bits pick the colour; for example code 0x35 gives desktop colour 5 with
    // action 3, exclusive-or.
    const uint32_t colour = tk_desktop_colour(code & 0xF) >> 8;
    const int32_t action = (code >> 4) & 7;
    // With bit 7 only the text background changes; pen, brush and the remembered current colour
    // stay as they were.
    if (code & 0x80) {
        if (tk_gc* gc = tk_gc_current()) {
            gc->text_opaque = action != 7;
            gc->text_background = colour;
        }
        return;
    }
    choose(colour, action == TK_ACTION_EOR ? OS_ROP_XOR : OS_ROP_COPY);
}

void tk_set_eor_colour(int32_t colour_a, int32_t colour_b)
{
    // On a true-colour display the exclusive-or of the two colours turns either into the other.
    choose((tk_desktop_colour(colour_a) ^ tk_desktop_colour(colour_b)) >> 8, OS_ROP_XOR);
}

void tk_set_text_colour(uint32_t palette_word)
{
    // Unlike tk_set_colour this is not recorded for tk_current_colour, and with no context it is
    // dropped.
    if (tk_gc* gc = tk_gc_current()) gc->text_colour = palette_word >> 8;
}

uint32_t tk_current_colour() { return current_colour; }

// Masking with 0xF keeps any input within the sixteen entries.
uint32_t tk_desktop_colour(int32_t colour) { return tk_screen_info()->desktop_colours[colour & 0xF]; }

int32_t tk_colour_distance(uint32_t a, uint32_t b)
{
    // Shifts 8, 16 and 24 take red, green and blue from the palette word; its low byte is ignored.
    const int32_t red = part(a, 8) - part(b, 8);
    const int32_t green = part(a, 16) - part(b, 16);
    const int32_t blue = part(a, 24) - part(b, 24);
    // Black against white gives 3·65025 + 10·65025 + 65025 = 910350, well inside int32_t.
    return 3 * red * red + 10 * green * green + blue * blue;
}

int32_t tk_colour_nearest(uint32_t word, const uint32_t* words, int32_t count)
{
    int32_t best = 0;
    // -1 means no candidate yet, since real distances are never negative; the strict < keeps the
    // first of equal candidates, and a COUNT of 0 or less returns 0.
    int32_t best_distance = -1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t distance = tk_colour_distance(word, words[i]);
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

void tk_palette_refresh(os_hwnd) {}

void tk_palette_realize(os_hwnd) {}
