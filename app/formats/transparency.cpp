// Transparency for writers of palette formats.
#include "app/formats/transparency.h"

#include <vector>

#include "app/formats/codec.h"

bool fmt_mask_solid(uint32_t value, int32_t bits)
{
    // A 1-bit mask value is solid when set; deeper values are solid when they scale to 1 at one
    // bit.
    return bits == 1 ? value != 0 : fmt_mask_scale(value, bits, 1) != 0;
}

// Finds the lowest palette index that no solid pixel uses, or -1 when all 1 << bits are used, and
// reports whether an 8-bit mask holds only 0 and 255.
tk_err fmt_mask_survey(Image* image, Image* mask, int32_t* out_free_index, bool* out_binary)
{
    *out_free_index = -1;
    *out_binary = true;
    bool used[256] = {};
    int bits = image->bits_per_pixel;
    int mask_bits = mask->bits_per_pixel;
    std::vector<uint8_t> solid(static_cast<size_t>(image->width));
    for (int32_t y = 0; y < image->height; ++y) {
        // One row at a time: a row pointer lasts only until the next row is asked for.
        const uint8_t* mask_row = nullptr;
        TK_TRY(image_row_read(mask, y, &mask_row));
        for (int32_t x = 0; x < image->width; ++x) {
            uint32_t value = fmt_pixel_get(mask_row, mask_bits, x);
            solid[static_cast<size_t>(x)] = fmt_mask_solid(value, mask_bits);
            if (mask_bits == 8 && value != 0 && value != 255) *out_binary = false;
        }
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(image, y, &row));
        for (int32_t x = 0; x < image->width; ++x)
            if (solid[static_cast<size_t>(x)]) used[fmt_pixel_get(row, bits, x)] = true;
    }
    // For example, a 1-bit image with both indexes under solid pixels leaves -1.
    for (int32_t i = 0; i < (1 << bits); ++i) {
        if (!used[i]) {
            *out_free_index = i;
            break;
        }
    }
    return nullptr;
}
