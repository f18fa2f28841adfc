// Putting a band of a view's display image on the screen: the band's block begins with room for a
// sprite header, which is filled in so that the sprite plotter draws the band where it lies.
#include <cstring>

#include "app/views/view_internal.h"
#include "toolkit/graphics/plot.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/graphics/sprites.h"

namespace {
// Sprites given by address still come with an area; the band's own stands apart from any.
const tk_sprite_area no_area = {16, 0, 16, 16};
}  // namespace

tk_err view_plot_band(View* view, int32_t band_index, int32_t left, int32_t top)
{
    Image* display = view->display;
    const ImageBand& band = display->bands[band_index];
    const uint8_t* first_row = nullptr;
    TK_TRY(image_row_read(display, band.first_row, &first_row));
    // The rows are resident: the header room lies right in front of the first of them.
    auto* header = reinterpret_cast<tk_sprite_header*>(const_cast<uint8_t*>(first_row) - IMAGE_BAND_HEADER);
    const int32_t rows = band.end_row - band.first_row;
    header->next = IMAGE_BAND_HEADER + rows * band.stride;
    std::memset(header->name, 0, sizeof header->name);
    std::memcpy(header->name, "plot", 4);
    header->width_words = display->row_words - 1;
    header->height_rows = rows - 1;
    header->first_bit = 0;
    header->last_bit = static_cast<int32_t>((int64_t{display->width} * display->bits_per_pixel - 1) % 32);
    header->image = IMAGE_BAND_HEADER;
    header->mask = IMAGE_BAND_HEADER;
    header->mode = static_cast<uint32_t>(tk_screen_info()->sprite_mode);
    tk_sprite_plot(&no_area, tk_sprite_at(header), left, top + band.end_row - 1);
    return nullptr;
}
