// The rows the resampling passes read and write: every depth as channels of one byte (palette
// entries, 5-bit channels widened by 8, the bytes of 24- and 32-bit pixels, mask levels), and the
// channels stored back at the image's depth (palette images through the grey-level map or the
// inverse colour map of their own palette).
#include <algorithm>
#include <cstring>

#include "app/image/palette.h"
#include "app/process/colour_maps.h"
#include "app/process/pixels.h"
#include "app/process/resample.h"

namespace {

// The palette entries a row may be stored as: the count, at most 2^depth.
int32_t usable_entries(const Image* image)
{
    return std::clamp(image->palette_size, 0, 1 << image->bits_per_pixel);
}

void palette_format(const Image* image, ResampleFormat* format)
{
    for (int32_t i = 0; i < 256; ++i) format->colours[i] = pixel_of_word(image->palette[i]);
    const int32_t count = usable_entries(image);
    if (palette_is_grey(image) && grey_level_map(image->palette, count, format->grey_map) >= 2) {
        format->kind = RESAMPLE_GREY;
        format->channels = 1;
        return;
    }
    format->kind = RESAMPLE_PALETTE;
    format->channels = 3;
    // The map is the colour maps' shared one: the passes keep a copy of their own.
    std::memcpy(format->inverse, inverse_colour_map(image->palette, count), sizeof format->inverse);
}

}  // namespace

void resample_format(const Image* image, bool as_mask, ResampleFormat* format)
{
    *format = ResampleFormat{};
    format->bits_per_pixel = image->bits_per_pixel;
    if (as_mask) {
        const bool alpha = image->bits_per_pixel == 8;
        format->kind = alpha ? RESAMPLE_MASK8 : RESAMPLE_MASK1;
        format->channels = 1;
        format->direct = alpha;
        return;
    }
    switch (image->bits_per_pixel) {
    case 16:
        format->kind = RESAMPLE_RGB16;
        format->channels = 3;
        break;
    case 24:
        format->kind = RESAMPLE_RGB24;
        format->channels = 3;
        format->direct = true;
        break;
    case 32:
        format->kind = image->colour_space == IMAGE_CMYK ? RESAMPLE_CMYK32 : RESAMPLE_RGB32;
        format->channels = 4;
        format->direct = true;
        break;
    default: palette_format(image, format); break;
    }
}

void resample_unpack(const ResampleFormat* format, const uint8_t* row, int32_t width, uint8_t* out)
{
    switch (format->kind) {
    case RESAMPLE_PALETTE:
    case RESAMPLE_GREY: {
        // Indexes into the end of OUT, then colours from the front: the colours never overtake them.
        uint8_t* indexes = out + static_cast<size_t>(width) * (format->channels - 1);
        pixels_read_indices(row, format->bits_per_pixel, indexes, width);
        if (format->kind == RESAMPLE_GREY) {
            for (int32_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(format->colours[indexes[x]]);
            return;
        }
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t colour = format->colours[indexes[x]];
            out[3 * x] = static_cast<uint8_t>(colour);
            out[3 * x + 1] = static_cast<uint8_t>(colour >> 8);
            out[3 * x + 2] = static_cast<uint8_t>(colour >> 16);
        }
        return;
    }
    case RESAMPLE_RGB16:
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
            out[3 * x] = static_cast<uint8_t>((pixel & 31) << 3);
            out[3 * x + 1] = static_cast<uint8_t>(((pixel >> 5) & 31) << 3);
            out[3 * x + 2] = static_cast<uint8_t>(((pixel >> 10) & 31) << 3);
        }
        return;
    case RESAMPLE_MASK1:
        for (int32_t x = 0; x < width; ++x) out[x] = (row[x >> 3] >> (x & 7)) & 1 ? 255 : 0;
        return;
    default:
        std::memcpy(out, row, static_cast<size_t>(width) * format->channels);
        return;
    }
}

void resample_pack(const ResampleFormat* format, const uint8_t* channels, int32_t width, uint8_t* row)
{
    const size_t bytes = static_cast<size_t>(image_stride(width, format->bits_per_pixel));
    switch (format->kind) {
    case RESAMPLE_GREY:
    case RESAMPLE_PALETTE: {
        // Indexes are packed in place over the row; a palette row is never longer than 8 bits a
        // pixel, so the packing never overtakes the indexes it reads.
        uint8_t indexes[1024];
        for (int32_t x = 0; x < width; x += 1024) {
            const int32_t n = std::min(1024, width - x);
            for (int32_t k = 0; k < n; ++k) {
                const uint8_t* c = channels + static_cast<size_t>(x + k) * format->channels;
                indexes[k] = format->kind == RESAMPLE_GREY ? format->grey_map[c[0]]
                                                           : format->inverse[inverse_map_cell(c[0], c[1], c[2])];
            }
            // Whole bytes only until the last piece: 1024 pixels fill whole bytes at any depth.
            const size_t offset = static_cast<size_t>(x) * format->bits_per_pixel / 8;
            const size_t used = (static_cast<size_t>(n) * format->bits_per_pixel + 7) / 8;
            uint8_t packed[1024];
            pixels_pack_indices(indexes, format->bits_per_pixel, packed, n);
            std::memcpy(row + offset, packed, used);
        }
        break;
    }
    case RESAMPLE_RGB16:
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* c = channels + 3 * static_cast<size_t>(x);
            const uint32_t pixel = (c[0] >> 3) | ((c[1] >> 3) << 5) | ((c[2] >> 3) << 10);
            row[2 * x] = static_cast<uint8_t>(pixel);
            row[2 * x + 1] = static_cast<uint8_t>(pixel >> 8);
        }
        break;
    case RESAMPLE_RGB32:
        for (int32_t x = 0; x < width; ++x) {
            std::memcpy(row + 4 * static_cast<size_t>(x), channels + 4 * static_cast<size_t>(x), 3);
            row[4 * static_cast<size_t>(x) + 3] = 0;
        }
        break;
    case RESAMPLE_MASK1:
        std::memset(row, 0, bytes);
        for (int32_t x = 0; x < width; ++x)
            if (channels[x] >= 128) row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (1 << (x & 7)));
        return;
    default:
        std::memcpy(row, channels, static_cast<size_t>(width) * format->channels);
        break;
    }
    const size_t used = (static_cast<size_t>(width) * format->bits_per_pixel + 7) / 8;
    if (bytes > used) std::memset(row + used, 0, bytes - used);
}
