// Crop and Extend: the picture cut to a rectangle, or grown to take one in, with the placement
// moved so that the pixels kept stay where they were on the page.
#include <algorithm>
#include <cstring>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/process/geometry_internal.h"

namespace {

// Copies COUNT pixels from column FROM of IN to column TO of OUT (rows of DEPTH bits).
void copy_pixels(const uint8_t* in, int32_t from, uint8_t* out, int32_t to, int32_t count, int32_t depth)
{
    // At 8 bits or more, each pixel is depth/8 whole bytes, so the run is one memcpy; below 8 bits
    // pixels share bytes and are moved one at a time.
    if (depth >= 8) {
        const size_t bytes = static_cast<size_t>(depth / 8);
        std::memcpy(out + static_cast<size_t>(to) * bytes, in + static_cast<size_t>(from) * bytes,
                    static_cast<size_t>(count) * bytes);
        return;
    }
    for (int32_t x = 0; x < count; ++x) fmt_pixel_put(out, depth, to + x, fmt_pixel_get(in, depth, from + x));
}

// Puts pixel VALUE into columns FROM .. TO - 1 of ROW (of DEPTH bits).
void fill_pixels(uint8_t* row, int32_t from, int32_t to, int32_t depth, uint32_t value)
{
    // 24-bit pixels are stored low byte first: value 0x112233 writes 0x33, 0x22, 0x11.
    if (depth == 24) {
        for (int32_t x = from; x < to; ++x) {
            row[3 * size_t(x)] = static_cast<uint8_t>(value);
            row[3 * size_t(x) + 1] = static_cast<uint8_t>(value >> 8);
            row[3 * size_t(x) + 2] = static_cast<uint8_t>(value >> 16);
        }
        return;
    }
    if (depth == 8) {
        // max(0, to - from) makes an empty or reversed range write nothing, as the loops of the
        // other depths do.
        std::memset(row + from, static_cast<int>(value & 0xFF), static_cast<size_t>(std::max(0, to - from)));
        return;
    }
    for (int32_t x = from; x < to; ++x) fmt_pixel_put(row, depth, x, value);
}

// Destination row y comes from source row rect.top + y, columns rect.left to rect.right; rect must
// already lie inside the source, as clip_to_image makes it.
tk_err crop_image(Image* source, Image* destination, const PixelRect& rect)
{
    const int32_t width = rect.right - rect.left;
    for (int32_t y = 0; y < destination->height; ++y) {
        const uint8_t* in = nullptr;
        uint8_t* out = nullptr;
        TK_TRY(image_rows_read_write(source, rect.top + y, &in, destination, y, &out));
        copy_pixels(in, rect.left, out, 0, width, source->bits_per_pixel);
        lp_step();
    }
    return nullptr;
}

// DESTINATION holds SOURCE with its top-left pixel at (AT_X, AT_Y) and VALUE everywhere else.
tk_err extend_image(Image* source, Image* destination, int32_t at_x, int32_t at_y, uint32_t value)
{
    const int32_t depth = source->bits_per_pixel;
    for (int32_t y = 0; y < destination->height; ++y) {
        // Rows above at_y or past the source's last row are pure fill.
        const int32_t from = y - at_y;
        uint8_t* out = nullptr;
        if (from < 0 || from >= source->height) {
            TK_TRY(image_row_write(destination, y, &out));
            fill_pixels(out, 0, destination->width, depth, value);
        } else {
            const uint8_t* in = nullptr;
            TK_TRY(image_rows_read_write(source, from, &in, destination, y, &out));
            // Each row has three parts: fill before at_x, then the source row, then fill out to
            // the destination width.
            fill_pixels(out, 0, at_x, depth, value);
            copy_pixels(in, 0, out, at_x, source->width, depth);
            fill_pixels(out, at_x + source->width, destination->width, depth, value);
        }
        lp_step();
    }
    return nullptr;
}

}  // namespace

// Each edge is its offset from transform[4] or transform[5] times the resolution over 72000. The
// added 35999 makes an exact half round down: at x_res 300, an offset of 7320 gives 30.5 and
// becomes 30.
PixelRect selection_to_pixels(const Image* image, const int32_t selection[4])
{
    const int64_t x_res = image->x_res;
    const int64_t y_res = image->y_res;
    // Rounded down, also left of and above the image, so that the far edges keep their places.
    const auto down = [](int64_t value) { return value >= 0 ? value / 72000 : -((-value + 71999) / 72000); };
    const int64_t left = down((int64_t{selection[0]} - image->transform[4]) * x_res + 35999);
    const int64_t top = down((int64_t{selection[1]} - image->transform[5]) * y_res + 35999);
    // Right and bottom add the rounded size to the rounded corner, so a size of 0 gives right
    // equal to left.
    const int64_t right = left + (int64_t{selection[2]} * x_res + 35999) / 72000;
    const int64_t bottom = top + (int64_t{selection[3]} * y_res + 35999) / 72000;
    // Clamping to plus or minus 2^30 keeps later differences such as right - left inside int32_t.
    auto held = [](int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, -(int64_t{1} << 30), int64_t{1} << 30)); };
    return {held(left), held(top), held(right), held(bottom)};
}

// A left equal to the width passes the first test but clips to an empty rectangle, which the
// second test refuses.
tk_err clip_to_image(const Image* image, PixelRect* rect)
{
    if (rect->left > image->width || rect->top > image->height || rect->right < 0 || rect->bottom < 0)
        return tk_make_error_text(0, "{GEONONE}");
    PixelRect clipped = {std::max(rect->left, 0), std::max(rect->top, 0), std::min(rect->right, image->width),
                         std::min(rect->bottom, image->height)};
    // A rectangle that only touches the picture, or has no size, leaves nothing to keep.
    if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) return tk_make_error_text(0, "{GEONONE}");
    *rect = clipped;
    return nullptr;
}

// The order is clip, make an empty frame like the source, copy the image and then the mask, and
// destroy the new frame on any error. Only then is the placement moved by the cut-off corner and
// the frame swapped into *state.
tk_err crop_frame(FrameState** state, PixelRect rect)
{
    FrameState* source = *state;
    TK_TRY(clip_to_image(source->image, &rect));
    FrameState* cropped = nullptr;
    TK_TRY(geometry::make_like(source, rect.right - rect.left, rect.bottom - rect.top, &cropped));
    tk_err err = crop_image(source->image, cropped->image, rect);
    if (!err && source->mask) err = crop_image(source->mask, cropped->mask, rect);
    if (err) {
        state_destroy(&cropped);
        return err;
    }
    geometry::move_placement(cropped->image, rect.left, rect.top);
    if (cropped->mask) geometry::move_placement(cropped->mask, rect.left, rect.top);
    geometry::replace(state, cropped);
    return nullptr;
}

// Rect itself is not clipped; its clipped copy only has to meet the picture. For a 100 x 50
// picture and rect (-10, -5, 120, 40), the result is 130 x 55 with the old pixels at (10, 5).
tk_err extend_frame(FrameState** state, PixelRect rect, const GeometryFill* fill)
{
    FrameState* source = *state;
    const Image* picture = source->image;
    PixelRect meets = rect;
    TK_TRY(clip_to_image(picture, &meets));
    const int64_t left = std::min(rect.left, 0);
    const int64_t top = std::min(rect.top, 0);
    const int64_t width = std::max<int64_t>(rect.right, picture->width) - left;
    const int64_t height = std::max<int64_t>(rect.bottom, picture->height) - top;
    // The size is checked while it is still int64_t, before make_like takes it as int32_t.
    TK_TRY(geometry::check_size(width, height, picture->bits_per_pixel));
    FrameState* extended = nullptr;
    TK_TRY(geometry::make_like(source, static_cast<int32_t>(width), static_cast<int32_t>(height), &extended));
    const auto at_x = static_cast<int32_t>(-left);
    const auto at_y = static_cast<int32_t>(-top);
    tk_err err = extend_image(source->image, extended->image, at_x, at_y,
                              geometry_fill_pixel(picture, false, fill->red, fill->green, fill->blue));
    if (!err && source->mask) {
        const uint32_t tint = fill->mask_tint;
        // The mask's fill uses mask_tint for all three channels.
        err = extend_image(source->mask, extended->mask, at_x, at_y, geometry_fill_pixel(source->mask, true, tint, tint, tint));
    }
    if (err) {
        state_destroy(&extended);
        return err;
    }
    // The placement moves by the negative left and top, so the old pixels keep their place on the
    // page.
    geometry::move_placement(extended->image, left, top);
    if (extended->mask) geometry::move_placement(extended->mask, left, top);
    geometry::replace(state, extended);
    return nullptr;
}
