// The colour chooser's drawn gadgets: the component and strength tracks, the hue and saturation
// disc, the swatches and the palette grid, and the arithmetic that turns the pointer into values.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/image/palette.h"
#include "app/process/colour_chooser.h"
#include "app/process/colour_models.h"
#include "app/process/colour_settings.h"
#include "app/views/view.h"
#include "platform/os_draw.h"

namespace {

// A colour of thousandths as a pixel of os_draw_pixels (0xAARRGGBB, opaque).
uint32_t argb_of(const int32_t rgb[3])
{
    // Each thousandths component goes through channel_of_thousandths to a byte, red landing in
    // bits 16 to 23, green in 8 to 15 and blue in 0 to 7, with the alpha byte set full.
    return 0xFF000000u | static_cast<uint32_t>(channel_of_thousandths(rgb[0])) << 16 |
           static_cast<uint32_t>(channel_of_thousandths(rgb[1])) << 8 |
           static_cast<uint32_t>(channel_of_thousandths(rgb[2]));
}

// The same as a drawing colour (0x00BBGGRR).
uint32_t colour_of(int32_t red, int32_t green, int32_t blue)
{
    // No masking: callers must pass channels already in 0..255, or a large red spills into the
    // green byte.
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

uint32_t argb_of_colour(uint32_t colour)
{
    // Swaps the red and blue bytes of a drawing colour and sets alpha, so a system colour can fill
    // a pixel buffer: 0x00332211 becomes 0xFF112233.
    return 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

// Black on light colours, white on dark ones.
uint32_t contrast_for(const int32_t rgb[3])
{
    // Weighted brightness with green counting most, compared with half of full scale: yellow
    // (1000, 1000, 0) gives 886000, over 500000, so black is used.
    return rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114 > 500 * 1000 ? 0x000000u : 0xFFFFFFu;
}

// Draws the outline just inside RECT, treating right and bottom as exclusive so the frame covers
// the same pixels os_draw_rect fills.
void frame(os_dc dc, const os_rect& rect, uint32_t colour)
{
    os_draw_line(dc, rect.left, rect.top, rect.right - 1, rect.top, colour, OS_ROP_COPY);
    os_draw_line(dc, rect.right - 1, rect.top, rect.right - 1, rect.bottom - 1, colour, OS_ROP_COPY);
    os_draw_line(dc, rect.right - 1, rect.bottom - 1, rect.left, rect.bottom - 1, colour, OS_ROP_COPY);
    os_draw_line(dc, rect.left, rect.bottom - 1, rect.left, rect.top, colour, OS_ROP_COPY);
}

// A 3D sunken edge as the other gadgets have: dark above and left, light below and right.
void sunken(os_dc dc, int32_t width, int32_t height)
{
    // Colours come from the system each paint, so the edge follows the desktop theme.
    const uint32_t shadow = os_get_sys_color(OS_COLOR_BTNSHADOW);
    const uint32_t light = os_get_sys_color(OS_COLOR_BTNHIGHLIGHT);
    os_draw_line(dc, 0, height - 1, 0, 0, shadow, OS_ROP_COPY);
    os_draw_line(dc, 0, 0, width - 1, 0, shadow, OS_ROP_COPY);
    os_draw_line(dc, width - 1, 0, width - 1, height - 1, light, OS_ROP_COPY);
    os_draw_line(dc, width - 1, height - 1, 0, height - 1, light, OS_ROP_COPY);
}

// The image of the chooser's view's current frame, or null when the chooser has no view, the view
// has no document, or view_frame_state gives no state; every painter must cope with null.
const Image* shown_image()
{
    if (!chooser.view || !chooser.view->document) return nullptr;
    const FrameState* state = view_frame_state(chooser.view);
    return state ? state->image : nullptr;
}

}  // namespace

// The fourth part is zeroed first so models with three components leave it 0; any model other than
// HSV and CMYK copies the thousandths unchanged, which is how RGB is handled.
void chooser_parts_of_colour(int32_t model, const int32_t rgb[3], int32_t out_parts[4])
{
    out_parts[3] = 0;
    switch (model) {
    case COLOUR_MODEL_HSV: rgb_to_hsv(rgb, out_parts); break;
    case COLOUR_MODEL_CMYK: rgb_to_cmyk(rgb, out_parts); break;
    default: std::copy(rgb, rgb + 3, out_parts); break;
    }
}

void chooser_colour_of_parts(int32_t model, const int32_t parts[4], int32_t out_rgb[3])
{
    switch (model) {
    case COLOUR_MODEL_HSV: hsv_to_rgb(parts, out_rgb); break;
    case COLOUR_MODEL_CMYK: cmyk_to_rgb(parts, out_rgb); break;
    default: std::copy(parts, parts + 3, out_rgb); break;
    }
    // The conversions' results are clamped, so callers can rely on 0..1000 whatever the components
    // were.
    for (int i = 0; i < 3; ++i) out_rgb[i] = std::clamp(out_rgb[i], 0, 1000);
}

// The centre and each pixel's centre (the +0.5) are both measured in doubles, so a disc of even
// size is symmetric. The radius is at least 1 so the division below cannot be by zero.
void chooser_disc_point(int32_t width, int32_t height, int32_t x, int32_t y, int32_t* out_hue, int32_t* out_saturation)
{
    const double radius = std::max(std::min(width, height) / 2, 1);
    const double dx = x + 0.5 - width / 2.0;
    const double dy = height / 2.0 - (y + 0.5);
    // atan2 gives -pi..pi, scaled so a full turn is 1000; the negative half is moved up by 1000.
    // For a 100 x 100 disc, pixel (50, 0) gives dx 0.5, dy 49.5, an angle just under a quarter
    // turn, so hue 249.
    double hue = std::atan2(dy, dx) * 500 / std::numbers::pi;
    if (hue < 0) hue += 1000;
    // Distances beyond the radius are held at it, so the corners outside the disc read as full
    // saturation: (99, 49) in a 100 x 100 disc gives distance about 49.5 of 50, saturation 990.
    const double distance = std::min(std::hypot(dx, dy), radius);
    *out_hue = std::clamp(static_cast<int32_t>(hue), 0, 1000);
    *out_saturation = std::clamp(static_cast<int32_t>(distance * 1000 / radius), 0, 1000);
}

// The palette may hold fewer entries than the depth allows, or more; a 4-bit picture with a
// palette of 20 offers 16.
int32_t chooser_palette_count(const Image* image)
{
    if (!image || image->bits_per_pixel > 8) return 0;
    return std::min(image->palette_size, 1 << image->bits_per_pixel);
}

// Cell sizes are set so each depth's block spans the same 16 units of the gadget: 16 x 16 cells of
// one unit at 8 bits, 4 x 4 of two units at 4 bits, 2 x 2 of four at 2 bits, and two cells side by
// side for the rest.
bool chooser_grid(const Image* image, int32_t width, int32_t height, ChooserGrid* out_grid)
{
    if (!image || image->bits_per_pixel > 8) return false;
    const int32_t u = width / 16, v = height / 16;
    ChooserGrid grid{};
    switch (image->bits_per_pixel) {
    case 8: grid = {16, 16, u, v, 0, 0}; break;
    case 4: grid = {4, 4, 2 * u, 2 * v, 0, 0}; break;
    case 2: grid = {2, 2, 4 * u, 4 * v, 0, 0}; break;
    default: grid = {2, 1, 4 * u, 4 * v, 0, 0}; break;
    }
    // Centring example: a 100 x 80 gadget at 4 bits has units 6 and 5, cells 12 x 10, a 48 x 40
    // block, so left 26 and top 20.
    grid.left = (width - grid.columns * grid.cell_width) / 2;
    grid.top = (height - grid.rows * grid.cell_height) / 2;
    *out_grid = grid;
    // OUT_GRID is written even when the gadget is under 16 pixels on a side; the result is then
    // false because a cell size came out 0.
    return grid.cell_width > 0 && grid.cell_height > 0;
}

int32_t chooser_grid_entry(const Image* image, int32_t width, int32_t height, int32_t x, int32_t y)
{
    ChooserGrid grid;
    const int32_t count = chooser_palette_count(image);
    // A false grid also guards the divisions below against a zero cell size.
    if (count == 0 || !chooser_grid(image, width, height, &grid)) return -1;
    if (x < grid.left || y < grid.top) return -1;
    const int32_t column = (x - grid.left) / grid.cell_width, row = (y - grid.top) / grid.cell_height;
    if (column >= grid.columns || row >= grid.rows) return -1;
    // Cells past the palette's count pick its last entry: a 4-bit palette of 10 entries, cell row
    // 3 column 2, gives 14, returned as 9.
    return std::min(row * grid.columns + column, count - 1);
}

// A component's track shows the colours the component reaches with the others held; the strength's
// blends the background towards the colour. A line marks the value.
void chooser_paint_track(void*, os_hwnd, int32_t gadget, os_dc dc, int32_t width, int32_t height)
{
    // The one-pixel sunken edge is left out of the coloured span, so nothing is drawn without room
    // inside it.
    if (width <= 2 || height <= 2) return;
    const int32_t inner = width - 2;
    const bool strength = gadget == CHOOSER_STRENGTH_TRACK;
    // Gadgets 50..53 give rows 0..3 of the components; for the strength track this value is not
    // used.
    const int32_t row = gadget - CHOOSER_TRACK;
    std::vector<uint32_t> line(static_cast<size_t>(inner));
    for (int32_t x = 0; x < inner; ++x) {
        // Columns run from 0 at the left to 1000 at the right: with 101 inner columns, column 50
        // is 500.
        const int32_t value = inner > 1 ? x * 1000 / (inner - 1) : 0;
        int32_t rgb[3];
        if (strength) {
            // The blend runs from white at 0 to the chooser's colour at 1000: red 200 at value 500
            // gives 1000 + (-800 * 500 / 1000) = 600.
            for (int i = 0; i < 3; ++i) rgb[i] = 1000 + (chooser.rgb[i] - 1000) * value / 1000;
        } else {
            int32_t parts[4];
            // The other components stay at the chooser's values and only this row's one varies, in
            // the settings' current colour model.
            std::copy(chooser.parts, chooser.parts + 4, parts);
            parts[row] = value;
            chooser_colour_of_parts(colour_settings.colour_model, parts, rgb);
        }
        line[static_cast<size_t>(x)] = argb_of(rgb);
    }
    // Every row inside the edge repeats the same span, since the colour varies only along the
    // track.
    for (int32_t y = 1; y < height - 1; ++y) os_draw_pixels(dc, 1, y, inner, 1, line.data(), inner, false);
    sunken(dc, width, height);
    const int32_t value = strength ? chooser.strength : chooser.parts[row];
    // The marker uses the same scale as the span: 101 inner columns and value 250 put it at 1 +
    // 100 * 250 / 1000 = 26; a white line beside the black one keeps it visible on dark and light
    // colours.
    const int32_t at = 1 + (inner - 1) * value / 1000;
    os_draw_line(dc, at, 1, at, height - 1, 0x000000, OS_ROP_COPY);
    if (at + 1 < width - 1) os_draw_line(dc, at + 1, 1, at + 1, height - 1, 0xFFFFFF, OS_ROP_COPY);
}

// The disc of every hue (round) and saturation (outwards) at the current value, with a ring where
// the colour is.
void chooser_paint_disc(void*, os_hwnd, int32_t, os_dc dc, int32_t width, int32_t height)
{
    // The disc uses the smaller side, with integer halving as chooser_disc_point does, so painted
    // hues agree with what a click reads back.
    const int32_t diameter = std::max(std::min(width, height), 1);
    const double radius = diameter / 2;
    const uint32_t face = argb_of_colour(os_get_sys_color(OS_COLOR_BTNFACE));
    // Pixels outside the disc keep the button face colour, converted to the buffer's pixel layout.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), face);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double dx = x + 0.5 - width / 2.0, dy = height / 2.0 - (y + 0.5);
            if (dx * dx + dy * dy > radius * radius) continue;
            // The components are read as hue, saturation and value; only the value is taken from
            // the chooser, the other two come from the pixel's place.
            int32_t hsv[3] = {0, 0, chooser.parts[2]};
            chooser_disc_point(width, height, x, y, &hsv[0], &hsv[1]);
            int32_t rgb[3];
            hsv_to_rgb(hsv, rgb);
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = argb_of(rgb);
        }
    os_draw_pixels(dc, 0, 0, width, height, pixels.data(), width, false);
    // Hue thousandths back to radians (1000 is a full turn) and saturation to a distance; y is
    // subtracted because screen y grows downward, so hue 250 puts the ring straight above the
    // centre.
    const double angle = chooser.parts[0] * std::numbers::pi / 500;
    const double distance = chooser.parts[1] * radius / 1000;
    const auto cx = static_cast<int32_t>(std::lround(width / 2.0 + distance * std::cos(angle)));
    const auto cy = static_cast<int32_t>(std::lround(height / 2.0 - distance * std::sin(angle)));
    // A radius-3 ring in black or white against the current colour, so it shows on any part of the
    // disc.
    os_draw_circle(dc, cx, cy, 3, contrast_for(chooser.rgb), OS_ROP_COPY);
}

// A swatch is filled with its colour; Fore and Back show their strength as a bar along the bottom,
// Mask its grey level.
void chooser_paint_swatch(void*, os_hwnd, int32_t gadget, os_dc dc, int32_t width, int32_t height)
{
    const ColourSettings& s = colour_settings;
    const uint32_t face = os_get_sys_color(OS_COLOR_BTNFACE);
    // Unknown gadgets, and the entry swatch when the entry is outside the shown palette or no
    // image is shown, are painted in the face colour; a strength of -1 means no bar.
    uint32_t colour = face;
    int32_t strength = -1;
    switch (gadget) {
    case CHOOSER_FORE: colour = colour_of(s.fore_red, s.fore_green, s.fore_blue), strength = s.fore_tint; break;
    case CHOOSER_BACK: colour = colour_of(s.back_red, s.back_green, s.back_blue), strength = s.back_tint; break;
    case CHOOSER_MASK: colour = colour_of(s.mask_tint, s.mask_tint, s.mask_tint); break;
    case CHOOSER_ENTRY: {
        const Image* image = shown_image();
        if (image && chooser.entry < chooser_palette_count(image)) {
            const uint32_t word = image->palette[chooser.entry];
            colour = colour_of(static_cast<int32_t>(palette_red(word)), static_cast<int32_t>(palette_green(word)),
                               static_cast<int32_t>(palette_blue(word)));
        }
        break;
    }
    default: break;
    }
    const os_rect all{0, 0, width, height};
    os_draw_rect(dc, &all, colour, OS_ROP_COPY);
    // The bar needs 3 pixels above the bottom edge; its black part is strength over 255 of the
    // track: width 40 and strength 128 give a bar from 2 to 20.
    if (strength >= 0 && height > 6) {
        const os_rect track{2, height - 5, width - 2, height - 2};
        os_draw_rect(dc, &track, 0xFFFFFF, OS_ROP_COPY);
        const os_rect bar{2, height - 5, 2 + (width - 4) * strength / 255, height - 2};
        os_draw_rect(dc, &bar, 0x000000, OS_ROP_COPY);
    }
    sunken(dc, width, height);
}

// The palette as a block of cells, the selected entry framed.
void chooser_paint_grid(void*, os_hwnd, int32_t, os_dc dc, int32_t width, int32_t height)
{
    const os_rect all{0, 0, width, height};
    os_draw_rect(dc, &all, os_get_sys_color(OS_COLOR_BTNFACE), OS_ROP_COPY);
    const Image* image = shown_image();
    ChooserGrid grid;
    if (chooser_grid(image, width, height, &grid)) {
        const int32_t count = chooser_palette_count(image);
        // Stops at the smaller of the cells and the palette's count, so cells past the palette
        // stay in the face colour.
        for (int32_t entry = 0; entry < grid.columns * grid.rows && entry < count; ++entry) {
            const int32_t left = grid.left + entry % grid.columns * grid.cell_width;
            const int32_t top = grid.top + entry / grid.columns * grid.cell_height;
            const uint32_t word = image->palette[entry];
            const os_rect cell{left, top, left + grid.cell_width, top + grid.cell_height};
            os_draw_rect(dc, &cell,
                         colour_of(static_cast<int32_t>(palette_red(word)), static_cast<int32_t>(palette_green(word)),
                                   static_cast<int32_t>(palette_blue(word))),
                         OS_ROP_COPY);
            // Two frames, black outside and white inside, so the selection shows whatever the
            // entry's colour.
            if (entry == chooser.entry) {
                frame(dc, cell, 0x000000);
                frame(dc, os_rect{left + 1, top + 1, cell.right - 1, cell.bottom - 1}, 0xFFFFFF);
            }
        }
    }
    // The edge is drawn last because an 8-bit block can reach the gadget's sides and would
    // otherwise cover it.
    sunken(dc, width, height);
}
