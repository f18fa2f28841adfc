// The display image of a view: made empty at the view's zoom and the screen's depth, and filled
// band by band from the frame by nearest-neighbour sampling when a band is first drawn.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/image/palette.h"
#include "app/image/rowconv.h"
#include "app/process/cms.h"
#include "app/views/view.h"
#include "app/views/view_internal.h"
#include "toolkit/base/heap.h"
#include "toolkit/graphics/screen.h"

namespace {

// A display image is at most this many pixels along either axis: beyond it the column map and
// the band table alone would take more memory than any screenful needs.
constexpr int64_t display_limit = int64_t{1} << 24;

// Bits per pixel of the screen from its log2.
int32_t screen_bits_per_pixel()
{
    const int32_t log2 = tk_screen_info()->log2_bpp;
    if (log2 >= 5) return 32;
    if (log2 <= 0) return 1;
    return 1 << log2;
}

int32_t screen_dpi(int32_t dpi) { return dpi > 0 ? dpi : 96; }

// The display's source column map: display column x shows column x * num / den of the frame.
tk_err build_columns(View* view, int32_t display_width, int32_t source_width)
{
    TK_TRY(tk_heap_alloc(&view->display_columns, int64_t{display_width} * int64_t{sizeof(int32_t)}));
    const ViewDisplayMap& map = view->display_map;
    // The accumulator steps by whole source pixels each time it passes the denominator.
    int64_t position = 0;
    int64_t remainder = 0;
    const int64_t step = map.x_num / map.x_den;
    const int64_t step_remainder = map.x_num % map.x_den;
    for (int32_t x = 0; x < display_width; ++x) {
        view->display_columns[x] = static_cast<int32_t>(std::min<int64_t>(position, source_width - 1));
        position += step;
        remainder += step_remainder;
        if (remainder >= map.x_den) {
            remainder -= map.x_den;
            ++position;
        }
    }
    return nullptr;
}

// Masked (transparent) pixels show a light checkerboard of squares this many screen pixels wide,
// as image viewers show transparency; partly transparent ones are blended with it.
constexpr int32_t checker_size = 8;
constexpr uint32_t checker_light = 0xFFFFFF;
constexpr uint32_t checker_dark = 0xCCCCCC;

uint32_t checker_at(int32_t x, int32_t row)
{
    return ((x / checker_size + row / checker_size) & 1) ? checker_dark : checker_light;
}

// The 32-bit colour PIXEL with opacity ALPHA (0-255) over BACKGROUND.
uint32_t blend(uint32_t pixel, uint32_t alpha, uint32_t background)
{
    if (alpha == 255) return pixel;
    if (alpha == 0) return background;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t over = (pixel >> shift) & 0xFF;
        const uint32_t under = (background >> shift) & 0xFF;
        out |= ((over * alpha + under * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

// The opacity of each pixel of the mask row ROW (1-bit masks: 0 or 255; 8-bit: their value).
void mask_opacity(const Image* mask, const uint8_t* row, uint8_t* out)
{
    for (int32_t x = 0; x < mask->width; ++x)
        out[x] = mask->bits_per_pixel == 8 ? row[x] : ((row[x >> 3] >> (x & 7)) & 1) ? 255 : 0;
}

// Converts one source row into a display row: to 32-bit colour words, sampled by the column map,
// masked pixels put over the checkerboard, then to the display's depth.
struct RowFiller {
    const View* view;
    Image* source;
    Image* display;
    RowConvert convert;
    row_convert_fn to_words;    // source depth to 32 bits
    row_convert_fn to_display;  // 32 bits to the display's depth, or null at 32 bits
    bool identity;              // display column x shows source column x
    std::vector<uint32_t> source_words;
    std::vector<uint32_t> display_words;

    // OPACITY (one value per source pixel) is null for frames without a mask; ROW is the display
    // row, which places the checkerboard.
    void fill(const uint8_t* in, uint8_t* out, const uint8_t* opacity, int32_t row)
    {
        const int32_t width = display->width;
        if (identity && !to_display && !opacity) {
            to_words(&convert, in, out, width);
            cms_display_row(source, in, reinterpret_cast<uint32_t*>(out), width);
            return;
        }
        to_words(&convert, in, reinterpret_cast<uint8_t*>(source_words.data()), source->width);
        cms_display_row(source, in, source_words.data(), source->width);
        uint32_t* sampled = to_display ? display_words.data() : reinterpret_cast<uint32_t*>(out);
        const int32_t* columns = view->display_columns;
        for (int32_t x = 0; x < width; ++x) sampled[x] = source_words[static_cast<size_t>(columns[x])];
        if (opacity)
            for (int32_t x = 0; x < width; ++x)
                sampled[x] = blend(sampled[x], opacity[columns[x]], checker_at(x, row));
        if (to_display) {
            RowConvert target{};
            target.inverse = view->display_inverse;
            target.target_palette = display->palette;
            target.dither = view->dither != 0;
            to_display(&target, reinterpret_cast<const uint8_t*>(sampled), out, width);
        }
    }
};

}  // namespace

int32_t view_source_row(const View* view, int32_t display_row, int32_t source_height)
{
    const int64_t row = int64_t{display_row} * view->display_map.y_num / view->display_map.y_den;
    return static_cast<int32_t>(std::min<int64_t>(row, source_height - 1));
}

void view_drop_display(View* view)
{
    image_destroy(&view->display);
    tk_heap_free(&view->display_columns);
    tk_heap_free(&view->display_inverse);
}

tk_err view_build_display(View* view)
{
    view_drop_display(view);
    FrameState* state = view_frame_state(view);
    if (!state || !state->image) return nullptr;
    Image* source = state->image;
    const tk_screen* screen = tk_screen_info();
    const int64_t rx = screen_dpi(screen->dpi_x);
    const int64_t ry = screen_dpi(screen->dpi_y);
    // An image that states no resolution is shown one pixel to one screen pixel.
    const int64_t source_x_res = source->x_res > 0 ? source->x_res : rx;
    const int64_t source_y_res = source->y_res > 0 ? source->y_res : ry;
    const int64_t multiplier = view->zoom_multiplier;
    const int64_t divider = view->zoom_divider;

    ViewDisplayMap& map = view->display_map;
    map.x_num = source_x_res * divider;
    map.x_den = rx * multiplier;
    map.y_num = source_y_res * divider;
    map.y_den = ry * multiplier;
    map.scale_x = static_cast<int32_t>(std::min<int64_t>(map.x_den * 65536 / map.x_num, INT32_MAX));
    map.scale_y = static_cast<int32_t>(std::min<int64_t>(map.y_den * 65536 / map.y_num, INT32_MAX));
    const int64_t width = std::max<int64_t>(1, source->width * map.x_den / map.x_num);
    const int64_t height = std::max<int64_t>(1, source->height * map.y_den / map.y_num);
    if (width > display_limit || height > display_limit) return tk_make_error(TK_ERR_NO_MEMORY);

    view->origin[0] = source->transform[4];
    view->origin[1] = source->transform[5];
    Image* display = nullptr;
    TK_TRY(image_create(static_cast<int32_t>(width), static_cast<int32_t>(height), screen_bits_per_pixel(), &display));
    display->x_res = static_cast<int32_t>(rx);
    display->y_res = static_cast<int32_t>(ry);
    // Screens of 8 bits or fewer show the desktop's standard colours.
    if (display->bits_per_pixel <= 8) palette_set_default(display);
    view->display = display;
    tk_err err = build_columns(view, display->width, source->width);
    if (err) view_drop_display(view);
    return err;
}

namespace {

tk_err fill_band(View* view, int32_t band_index)
{
    Image* display = view->display;
    FrameState* state = view_frame_state(view);
    if (!display || !state || !state->image) return nullptr;
    Image* source = state->image;
    RowFiller filler{view, source, display, {}, rowconv_find(source->bits_per_pixel, 32), nullptr, false, {}, {}};
    filler.convert.palette = source->palette;
    filler.convert.palette_size = source->palette_size;
    filler.convert.colour_space = source->colour_space;
    if (!filler.to_words) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    if (display->bits_per_pixel != 32) {
        filler.to_display = rowconv_find(32, display->bits_per_pixel);
        if (!filler.to_display) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
        if (display->bits_per_pixel <= 8 && !view->display_inverse) {
            TK_TRY(tk_heap_alloc(&view->display_inverse, 32768));
            rowconv_inverse_build(display->palette, display->palette_size, view->display_inverse);
        }
    }
    filler.identity = view->display_map.x_num == view->display_map.x_den && display->width <= source->width;
    filler.source_words.resize(static_cast<size_t>(source->width));
    filler.display_words.resize(filler.to_display ? static_cast<size_t>(display->width) : 0);
    Image* mask = state->mask && state->mask->width == source->width && state->mask->height == source->height
                            ? state->mask
                            : nullptr;
    std::vector<uint8_t> opacity(mask ? static_cast<size_t>(source->width) : 0);

    const ImageBand& band = display->bands[band_index];
    const size_t stride = static_cast<size_t>(display->row_words) * 4;
    int32_t previous = -1;
    for (int32_t row = band.first_row; row < band.end_row; ++row) {
        const int32_t source_row = view_source_row(view, row, source->height);
        uint8_t* out = nullptr;
        // The checkerboard differs from row to row, so masked rows are each made afresh.
        if (source_row == previous && !mask) {
            // Rows that show the same source row are converted once.
            const uint8_t* above = nullptr;
            TK_TRY(image_rows_read_write(display, row - 1, &above, display, row, &out));
            std::memcpy(out, above, stride);
        } else {
            if (mask) {
                // Read first: the row pointers below stay valid only until another row is read.
                const uint8_t* mask_row = nullptr;
                TK_TRY(image_row_read(mask, source_row, &mask_row));
                mask_opacity(mask, mask_row, opacity.data());
            }
            const uint8_t* in = nullptr;
            TK_TRY(image_rows_read_write(source, source_row, &in, display, row, &out));
            filler.fill(in, out, mask ? opacity.data() : nullptr, row);
        }
        previous = source_row;
    }
    return nullptr;
}

}  // namespace

tk_err view_fill_band(View* view, int32_t band_index)
{
    // The row buffers come from the standard library: a failed allocation is error 2 here.
    return tk_no_throw([&] { return fill_band(view, band_index); });
}
