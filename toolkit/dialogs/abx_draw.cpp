// Drawing an abx gadget from its description: texts, sprites, icons, image-list pictures, edges,
// alignment, colours and underlining, greyed when the gadget is disabled.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/os_draw.h"
#include "platform/os_icon.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/dialogs/abx_internal.h"

namespace {

// The underlined copy of each font, made when first asked for and kept for the program's life.
std::map<os_font, os_font>& underlined()
{
    // The map is allocated with new and never deleted, so it and the fonts in it last to the
    // program's end and are not destroyed along with other statics.
    static auto* copies = new std::map<os_font, os_font>;
    return *copies;
}

os_font underlined_font(os_font font)
{
    // Each source font gets at most one underlined copy, so later underlined texts in that font
    // reuse the copy found here.
    auto found = underlined().find(font);
    if (found != underlined().end()) return found->second;
    os_text_metrics metrics{};
    char face[128];
    int32_t points = 0;
    os_font_metrics(font, &metrics);
    os_font_describe(font, face, sizeof face, &points);
    // The size is the font's height less its internal leading, at least 1; for example, height 16
    // with leading 3 gives 13, which is passed to os_font_create as -13.
    int32_t em = std::max(metrics.height - metrics.internal_leading, 1);
    os_font copy = os_font_create(face, -em, 0, 0, false, true);
    // The copy is stored under the original font, so the next call for that font returns at the
    // lookup above.
    underlined()[font] = copy;
    return copy;
}

// Icons of the I and i commands, and the pictures of image lists, in pixels.
constexpr int32_t large_icon_size = 32;
constexpr int32_t small_icon_size = 16;
constexpr int32_t list_image_height = 16;

// Base 0 accepts decimal, 0x hexadecimal and leading-0 octal, so "0x10" gives 16 and "010" gives
// 8. Text that is not a number gives 0.
uint32_t number_of(const std::string& raw) { return static_cast<uint32_t>(std::strtoul(raw.c_str(), nullptr, 0)); }

void line(os_dc dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    os_draw_line(dc, x0, y0, x1, y1, colour, OS_ROP_COPY);
}

// One ring of a 3D edge: top and left in TOP_LEFT, bottom and right in BOTTOM_RIGHT.
void ring(os_dc dc, const os_rect& r, uint32_t top_left, uint32_t bottom_right)
{
    // The rectangle's right and bottom are exclusive, so the right and bottom sides are drawn at
    // right - 1 and bottom - 1. The order is left side upward, then the top, the right side and
    // the bottom.
    line(dc, r.left, r.bottom - 1, r.left, r.top, top_left);
    line(dc, r.left, r.top, r.right - 1, r.top, top_left);
    line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, bottom_right);
    line(dc, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, bottom_right);
}

// An edge round RECT, which is then made smaller by the edge's width. 0 bump, 1 etched, 2 raised,
// 3 sunken, 4 a one-pixel rectangle in COLOUR; other kinds draw nothing.
void edge(os_dc dc, os_rect* rect, uint32_t kind, uint32_t colour)
{
    const uint32_t light = os_get_sys_color(OS_COLOR_BTNHIGHLIGHT);
    const uint32_t shadow = os_get_sys_color(OS_COLOR_BTNSHADOW);
    const uint32_t face = os_get_sys_color(OS_COLOR_BTNFACE);
    const uint32_t dark = os_get_sys_color(OS_COLOR_WINDOWTEXT);
    // The second ring sits one pixel inside the first on every side.
    os_rect inner{rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1};
    switch (kind) {
    // Kinds 0 to 3 draw an outer and an inner ring, so the edge is two pixels wide and the
    // rectangle shrinks by 2 below. Bump and etched use the same two colours in opposite rings.
    case 0: ring(dc, *rect, light, shadow); ring(dc, inner, shadow, light); break;
    case 1: ring(dc, *rect, shadow, light); ring(dc, inner, light, shadow); break;
    case 2: ring(dc, *rect, face, dark); ring(dc, inner, light, shadow); break;
    case 3: ring(dc, *rect, shadow, light); ring(dc, inner, dark, face); break;
    // The plain rectangle is one pixel wide, so it shrinks the rectangle by one and returns before
    // the shrink by two.
    case 4:
        ring(dc, *rect, colour, colour);
        *rect = inner;
        return;
    // An unknown kind leaves RECT unchanged.
    default: return;
    }
    *rect = os_rect{rect->left + 2, rect->top + 2, rect->right - 2, rect->bottom - 2};
}

// Where things go: the drawing rectangle, the position and the alignment.
struct Layout {
    os_rect area;
    int32_t x;
    char horizontal = 'L';
    char vertical = 'T';

    // Only L, C and R set the horizontal rule; any other letter becomes the vertical rule. Every
    // call, vertical ones included, puts x back at the starting edge of BOUNDS. For example, 'R'
    // in an area from 0 to 100 sets x to 100.
    void align(char letter, const os_rect& bounds)
    {
        if (letter == 'L' || letter == 'C' || letter == 'R') horizontal = letter;
        else vertical = letter;
        x = horizontal == 'R' ? bounds.right : bounds.left;
    }
    // The left edge of an item WIDTH wide, moving the position past it.
    int32_t place_x(int32_t width)
    {
        int32_t left;
        // Right alignment lays items from the right edge leftward, and x ends at the left edge of
        // the newest item: width 20 at x 100 gives left 80 and x 80.
        if (horizontal == 'R') {
            left = x - width;
            x = left;
        } else if (horizontal == 'C') {
            // The item is centred in the space between x and area.right, and x then moves to its
            // right edge. With x 0, right 100 and width 20, left is 40 and x is 60; a second
            // 20-wide item goes at 60 + (100 - 60 - 20) / 2 = 70.
            left = x + (area.right - x - width) / 2;
            x = left + width;
        } else {
            left = x;
            x += width;
        }
        return left;
    }
    // The top edge of an item HEIGHT high.
    int32_t place_y(int32_t height) const
    {
        // V centres, B aligns to the bottom, and any other letter aligns to the top. Nothing moves
        // here, so every item in a row follows the same vertical rule.
        if (vertical == 'V') return area.top + (area.bottom - area.top - height) / 2;
        if (vertical == 'B') return area.bottom - height;
        return area.top;
    }
};

struct Pen {
    uint32_t text;
    uint32_t background;
    bool underline = false;
    // This holds the result of the last O command. While it is false, every command except O is
    // skipped.
    bool condition = true;
    bool grey_handled = false;  // the condition mentions G
};

void draw_text(os_dc dc, const std::string& raw, Layout* layout, const Pen& pen, os_font font, bool greyed)
{
    // The unescaped text is copied into a fixed 1024-byte buffer, and tk_msg_expand works in place
    // within that same size.
    char text[1024];
    tk_strncpy_quiet(text, tk_abx_unescape(raw).c_str(), sizeof text);
    tk_msg_expand(text, sizeof text);
    os_font used = pen.underline ? underlined_font(font) : font;
    const int32_t length = static_cast<int32_t>(std::char_traits<char>::length(text));
    os_text_metrics metrics{};
    os_font_metrics(used, &metrics);
    const int32_t width = os_text_width(used, text, length);
    const int32_t left = layout->place_x(width);
    const int32_t top = layout->place_y(metrics.height);
    os_text_style style{used, pen.text, false, 0, OS_TA_LEFT | OS_TA_TOP};
    // Greyed text is drawn twice: first in the highlight colour one pixel down and to the right,
    // then in the grey-text colour at its own place.
    if (greyed) {
        style.colour = os_get_sys_color(OS_COLOR_BTNHIGHLIGHT);
        os_text_draw(dc, left + 1, top + 1, text, length, &style);
        style.colour = os_get_sys_color(OS_COLOR_GRAYTEXT);
    }
    os_text_draw(dc, left, top, text, length, &style);
}

void draw_icon(os_dc dc, const std::string& raw, int32_t size, Layout* layout, bool greyed)
{
    std::string name = tk_abx_unescape(raw);
    // An unknown icon draws nothing and leaves the position where it was.
    if (!os_icon_exists(name.c_str())) return;
    int32_t left = layout->place_x(size);
    os_draw_icon(dc, name.c_str(), left, layout->place_y(size), size, greyed);
}

void draw_sprite(os_dc dc, const std::string& raw, Layout* layout, bool greyed)
{
    std::string name = tk_abx_unescape(raw);
    int32_t width = 0, height = 0;
    // A sprite that is not found draws nothing and takes no horizontal space.
    if (!tk_abx_sprite_size(name.c_str(), &width, &height)) return;
    int32_t left = layout->place_x(width);
    tk_abx_sprite_plot(dc, name.c_str(), left, layout->place_y(height), greyed);
}

void draw_list_image(os_dc dc, const std::string& raw, Layout* layout, bool greyed)
{
    // Two decimal numbers separated by one character.
    char* rest = nullptr;
    // For an argument such as "3,7", list is 3 and rest points at the comma, so index is read from
    // "7". When no digits come first, or nothing follows the number, nothing is drawn.
    long list = std::strtol(raw.c_str(), &rest, 10);
    if (rest == raw.c_str() || !*rest) return;
    long index = std::strtol(rest + 1, nullptr, 10);
    int32_t width = 0, height = 0;
    if (!os_image_list_size(static_cast<int32_t>(list), &width, &height)) return;
    int32_t left = layout->place_x(width);
    // The top always centres a picture of list_image_height pixels in the area, whatever the
    // vertical alignment or the list's own height.
    int32_t top = layout->area.top + (layout->area.bottom - layout->area.top - list_image_height) / 2;
    os_image_list_draw(static_cast<int32_t>(list), static_cast<int32_t>(index), dc, left, top, greyed);
}

}  // namespace

void tk_abx_draw(os_dc dc, const os_rect& client, const std::string& description, uint32_t state, os_font font)
{
    // Drawing starts with the whole client area, x at its left edge, and the default L and T
    // alignment.
    Layout layout{client, client.left};
    Pen pen{os_get_sys_color(OS_COLOR_MENUTEXT), os_get_sys_color(OS_COLOR_BTNFACE)};
    const bool disabled = (state & TK_GADGET_GREYED) != 0;
    size_t pos = 0;
    tk_abx_command command;
    // Commands run in order, and each one changes the layout or the pen for the commands after it,
    // so the order of commands in the description matters.
    while (tk_abx_next(description, &pos, &command)) {
        const std::string raw = description.substr(command.start, command.length);
        if (command.letter == 'O') {
            pen.condition = tk_abx_condition(raw, state);
            pen.grey_handled = tk_abx_condition_mentions_grey(raw);
            continue;
        }
        if (!pen.condition) continue;
        // The toolkit greys a drawing only when the gadget is disabled and the last condition did
        // not mention G. A condition that tests G lets the description draw the disabled look
        // itself.
        const bool greyed = disabled && !pen.grey_handled;
        uint32_t colour = 0;
        switch (command.letter) {
        case 's': draw_text(dc, raw, &layout, pen, font, greyed); break;
        case 'a': draw_sprite(dc, raw, &layout, greyed); break;
        case 'I': draw_icon(dc, raw, large_icon_size, &layout, greyed); break;
        case 'i': draw_icon(dc, raw, small_icon_size, &layout, greyed); break;
        case 'l': draw_list_image(dc, raw, &layout, greyed); break;
        // The edge is always drawn round the whole client area, not the current area. The area
        // inside the edge becomes the new drawing area, and x restarts at its starting edge.
        case 'E': {
            os_rect whole = client;
            edge(dc, &whole, number_of(raw), pen.text);
            layout.area = whole;
            layout.x = layout.horizontal == 'R' ? whole.right : whole.left;
            break;
        }
        case 'L':
        case 'C':
        case 'R':
        case 'T':
        case 'V':
        case 'B': layout.align(command.letter, layout.area); break;
        // t moves the position by a signed decimal amount. The same addition is made whatever the
        // alignment.
        case 't': layout.x += static_cast<int32_t>(std::strtol(raw.c_str(), nullptr, 10)); break;
        case 'g':
            // Only a code that tk_abx_colour accepts changes the pen; any other code leaves the
            // colour as it was.
            if (tk_abx_colour(number_of(raw), &colour)) pen.text = colour;
            break;
        case 'k':
            if (tk_abx_colour(number_of(raw), &colour)) pen.background = colour;
            break;
        case 'u': pen.underline = number_of(raw) != 0; break;
        default: break;  // F, K and P do not draw
        }
    }
    if (state & TK_GADGET_FOCUS) {
        os_rect frame{layout.area.left + 1, layout.area.top + 1, layout.area.right - 1, layout.area.bottom - 1};
        // The focus frame lies one pixel inside the final area. It is skipped when that leaves an
        // empty rectangle.
        if (frame.right > frame.left && frame.bottom > frame.top) os_invert_dotted_frame(dc, &frame);
    }
}

bool tk_abx_erase(os_dc dc, const os_rect& client, const std::string& description, uint32_t state)
{
    uint32_t background = os_get_sys_color(OS_COLOR_BTNFACE);
    // fill_colour takes the background as it stands at each F, so a k after the last F does not
    // change the fill.
    uint32_t fill_colour = background;
    bool condition = true;
    bool fill = false;
    size_t pos = 0;
    tk_abx_command command;
    while (tk_abx_next(description, &pos, &command)) {
        const std::string raw = description.substr(command.start, command.length);
        uint32_t colour = 0;
        // Each O replaces the condition. While the condition is false, only a later O can matter.
        // Unlike drawing, nothing here depends on greying.
        if (command.letter == 'O') condition = tk_abx_condition(raw, state);
        else if (!condition) continue;
        else if (command.letter == 'k' && tk_abx_colour(number_of(raw), &colour)) background = colour;
        else if (command.letter == 'F') {
            fill = true;
            fill_colour = background;
        }
    }
    // The fill happens only when some F was reached, and the result tells the caller whether it
    // happened.
    if (fill) os_fill_rect(dc, &client, fill_colour);
    return fill;
}
