// What the geometric edits share: the colours they give to pixels they uncover, the size check
// before a new picture is made, new states shaped like old ones, and moving the placement.
#include <algorithm>
#include <limits>

#include "app/formats/codec.h"
#include "app/process/colour_maps.h"
#include "app/process/colour_settings.h"
#include "app/process/geometry_internal.h"
#include "app/process/palettes.h"

// Helpers shared by the geometric edits. The fill colours come from the colour settings, each
// clamped to 0..255, and geometry_fill_pixel turns them into a pixel value for a picture or mask
// of any depth. check_size refuses impossible sizes before make_like allocates a state shaped like
// its source, replace puts a result in place of a state, and move_placement shifts the image's
// placement by a pixel offset.
GeometryFill geometry_fill_of_settings()
{
    const ColourSettings& s = colour_settings;
    auto channel = [](int32_t value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); };
    return {channel(s.back_red), channel(s.back_green), channel(s.back_blue), channel(s.mask_tint)};
}

uint32_t geometry_fill_pixel(const Image* image, bool is_mask, uint32_t red, uint32_t green, uint32_t blue)
{
    red &= 0xFF;
    green &= 0xFF;
    blue &= 0xFF;
    const int32_t depth = image->bits_per_pixel;
    // 8-bit masks take the red value as it is; other depths scale it from 8 bits.
    if (is_mask) return depth == 8 ? red : fmt_mask_scale(red, 8, depth);
    switch (depth) {
    // Five bits per channel, red lowest: (255, 128, 0) gives 31 | 16 << 5 = 543.
    case 16: return (red >> 3) | (green >> 3) << 5 | (blue >> 3) << 10;
    case 24: return red | green << 8 | blue << 16;
    case 32:
        if (image->colour_space == IMAGE_CMYK) return (255 - red) | (255 - green) << 8 | (255 - blue) << 16;
        return red | green << 8 | blue << 16;
    default: break;
    }
    // The palette count is held to what the depth can index, and with no palette the pixel is 0. A
    // grey palette of at least two levels uses red as the grey level; any other palette takes its
    // entry from the inverse colour map.
    const int32_t count = std::clamp(image->palette_size, 0, 1 << depth);
    if (count < 1) return 0;
    uint8_t levels[256];
    if (is_grey_palette(image) && grey_level_map(image->palette, count, levels) >= 2) return levels[red];
    return inverse_colour_map(image->palette, count)[inverse_map_cell(red, green, blue)];
}

namespace geometry {

tk_err check_size(int64_t width, int64_t height, int32_t bits_per_pixel)
{
    constexpr int64_t most = std::numeric_limits<int32_t>::max();
    constexpr int64_t band_extra = IMAGE_BAND_HEADER + IMAGE_BAND_SPARE;
    // Sides must lie in 1..INT32_MAX, and a row's stride plus the band header and spare must fit
    // in an int32_t.
    if (width < 1 || height < 1 || width > most || height > most ||
        image_stride(width, bits_per_pixel) > most - band_extra)
        return tk_make_error_text(0, "{GEOBIG}");
    return nullptr;
}

tk_err make_like(const FrameState* source, int32_t width, int32_t height, FrameState** out_state)
{
    TK_TRY(check_size(width, height, source->image->bits_per_pixel));
    TK_TRY(state_create_masked(width, height, source->image->bits_per_pixel,
                               source->mask ? source->mask->bits_per_pixel : 0, out_state));
    image_copy_description(source->image, (*out_state)->image);
    if (source->mask) image_copy_description(source->mask, (*out_state)->mask);
    return nullptr;
}

void replace(FrameState** state, FrameState* result)
{
    state_destroy(state);
    *state = result;
}

namespace {

// COUNT pixels at RESOLUTION dpi in millipoints, to the nearest (halves away from zero).
int64_t millipoints(int64_t count, int32_t resolution)
{
    // 72000 millipoints to the inch: 100 pixels at 300 dpi give 24000, and 1 pixel at 7 dpi gives
    // 72003 / 7 = 10286. A resolution of 0 or less gives 0, leaving the placement where it was.
    if (resolution <= 0) return 0;
    const int64_t product = count * 72000;
    const int64_t half = resolution / 2;
    return product >= 0 ? (product + half) / resolution : -((-product + half) / resolution);
}

int32_t moved(int32_t origin, int64_t by)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{origin} + by, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

void move_placement(Image* image, int64_t columns, int64_t rows)
{
    // Columns move transform entry 4 at the horizontal resolution and rows entry 5 at the vertical
    // one, each sum clamped to the int32_t range.
    image->transform[4] = moved(image->transform[4], millipoints(columns, image->x_res));
    image->transform[5] = moved(image->transform[5], millipoints(rows, image->y_res));
}

}  // namespace geometry
