// Screen grabs: clipping the rectangle, reading the pixels through the platform and packing them
// into a bottom-up DIB.
#include "toolkit/graphics/screen_grab.h"

#include <cstddef>
#include <new>

#include "platform/os_screen_grab.h"
#include "toolkit/base/little_endian.h"
#include "toolkit/graphics/screen.h"

namespace {

// The size of the info header, written into its first field; pixel rows start at this offset.
constexpr int32_t header_size = 40;

// Pixels per metre for DPI, as the header stores it: dpi * 10000 / 254, rounded.
uint32_t per_metre(int32_t dpi) { return static_cast<uint32_t>(tk_muldiv(dpi, 10000, 254)); }

}  // namespace

bool tk_grab_clip(os_rect* rect, int32_t width, int32_t height)
{
    if (rect->left < 0) rect->left = 0;
    if (rect->top < 0) rect->top = 0;
    if (rect->right > width) rect->right = width;
    if (rect->bottom > height) rect->bottom = height;
    return rect->left < rect->right && rect->top < rect->bottom;
}

// PIXELS holds WIDTH * HEIGHT words, row by row with the top row first; only the low 24 bits of
// each are read.
tk_err tk_dib_from_pixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t bit_count, int32_t dpi_x,
                          int32_t dpi_y, std::vector<uint8_t>* out_dib)
{
    // Cleared first, so on any error *OUT_DIB is empty.
    out_dib->clear();
    // Error 5 for an empty size or a depth other than 16 or 24.
    if (width < 1 || height < 1 || (bit_count != 16 && bit_count != 24)) return tk_make_error(5);
    // Each row is padded to a whole number of 32-bit words: 3 pixels at 24 bits gives (72 + 31) /
    // 32 * 4 = 12 bytes, and at 16 bits (48 + 31) / 32 * 4 = 8.
    const int64_t stride = (int64_t{width} * bit_count + 31) / 32 * 4;
    const int64_t image_size = stride * height;
    // Keeps header plus image within a signed 32-bit size, since the image size is stored as a
    // 32-bit field.
    if (image_size > INT32_MAX - header_size) return tk_make_error(2);
    try {
        // Zero-filled, so row padding and the header fields left unwritten stay 0.
        out_dib->assign(static_cast<std::size_t>(header_size + image_size), 0);
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    uint8_t* header = out_dib->data();
    tk_put_le32(header, header_size);
    tk_put_le32(header + 4, static_cast<uint32_t>(width));
    tk_put_le32(header + 8, static_cast<uint32_t>(height));
    tk_put_le16(header + 12, 1);
    tk_put_le16(header + 14, static_cast<uint32_t>(bit_count));
    tk_put_le32(header + 20, static_cast<uint32_t>(image_size));
    tk_put_le32(header + 24, per_metre(dpi_x));
    tk_put_le32(header + 28, per_metre(dpi_y));
    // The header's positive height makes rows bottom-up, so source row y goes to DIB row height -
    // 1 - y.
    for (int32_t y = 0; y < height; ++y) {
        // The last row of the screen comes first.
        uint8_t* to = header + header_size + (height - 1 - y) * stride;
        const uint32_t* from = pixels + static_cast<std::size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = from[x];
            if (bit_count == 24) {
                *to++ = static_cast<uint8_t>(pixel);
                *to++ = static_cast<uint8_t>(pixel >> 8);
                *to++ = static_cast<uint8_t>(pixel >> 16);
            } else {
                // The top 5 bits of each channel are packed as red in bits 10-14, green in 5-9 and
                // blue in 0-4; bit 15 stays clear.
                const uint32_t packed = (pixel >> 19 & 0x1F) << 10 | (pixel >> 11 & 0x1F) << 5 | (pixel >> 3 & 0x1F);
                tk_put_le16(to, packed);
                to += 2;
            }
        }
    }
    return nullptr;
}

tk_err tk_grab_screen(const os_rect* rect, bool with_pointer, std::vector<uint8_t>* out_dib)
{
    out_dib->clear();
    const tk_screen* screen = tk_screen_info();
    os_rect clipped = *rect;
    // A rectangle wholly off the screen gives an empty DIB and no error.
    if (!tk_grab_clip(&clipped, screen->width_px, screen->height_px)) return nullptr;
    const int32_t width = clipped.right - clipped.left;
    const int32_t height = clipped.bottom - clipped.top;
    std::vector<uint32_t> pixels;
    try {
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    if (!os_screen_grab(clipped, with_pointer, pixels.data())) return tk_os_last_error_always("GetDIBits", nullptr);
    // The depth follows true_bpp, not plot_bpp, so a 15- or 16-bit screen is saved at 16 bits and
    // any other depth at 24.
    const int32_t bit_count = screen->true_bpp == 15 || screen->true_bpp == 16 ? 16 : 24;
    return tk_dib_from_pixels(pixels.data(), width, height, bit_count, screen->dpi_x, screen->dpi_y, out_dib);
}
