// Putting rows of a view's display image on the screen: the part inside the drawing's clip box is
// turned into device colours and drawn in one block.
#include <algorithm>
#include <vector>

#include "app/image/rowconv.h"
#include "app/views/view_internal.h"
#include "platform/os_draw.h"
#include "toolkit/gc.h"

namespace {

// 32-bit display pixels (red lowest) as device colours 0xAARRGGBB.
void words_to_device(const uint32_t* words, uint32_t* out, int32_t count)
{
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t word = words[x];
        out[x] = 0xFF000000u | ((word & 0xFF) << 16) | (word & 0xFF00) | ((word >> 16) & 0xFF);
    }
}

}  // namespace

tk_err view_plot_rows(View* view, int32_t first, int32_t end, int32_t left, int32_t top)
{
    Image* display = view->display;
    const tk_gc* gc = tk_gc_current();
    if (!gc || !gc->dc || first >= end) return nullptr;
    const os_rect& clip = gc->window_px;
    const int32_t column = std::max(0, clip.left - left);
    const int32_t column_end = std::min(display->width, clip.right - left);
    if (column >= column_end) return nullptr;
    const int32_t count = column_end - column;
    const int32_t bpp = display->bits_per_pixel;
    // Rows of fewer than 32 bits go through 32-bit words first, from their first whole byte.
    const row_convert_fn to_words = bpp == 32 ? nullptr : rowconv_find(bpp, 32);
    if (bpp != 32 && !to_words) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    const int32_t lead = bpp < 8 ? column % (8 / bpp) : 0;
    RowConvert convert{};
    convert.palette = display->palette;
    convert.palette_size = display->palette_size;
    std::vector<uint32_t> words(to_words ? static_cast<size_t>(count + lead) : 0);
    std::vector<uint32_t> pixels(static_cast<size_t>(count) * static_cast<size_t>(end - first));
    for (int32_t row = first; row < end; ++row) {
        const uint8_t* bytes = nullptr;
        TK_TRY(image_row_read(display, row, &bytes));
        uint32_t* out = pixels.data() + static_cast<size_t>(row - first) * static_cast<size_t>(count);
        if (!to_words) {
            words_to_device(reinterpret_cast<const uint32_t*>(bytes) + column, out, count);
            continue;
        }
        to_words(&convert, bytes + int64_t{column - lead} * bpp / 8, reinterpret_cast<uint8_t*>(words.data()), count + lead);
        words_to_device(words.data() + lead, out, count);
    }
    os_draw_pixels(gc->dc, left + column, top + first, count, end - first, pixels.data(), count, false);
    return nullptr;
}
