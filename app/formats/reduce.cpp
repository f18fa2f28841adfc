// Reducing deep images to the standard 256 colours, for writers that store at most 8 bits.
#include "app/formats/reduce.h"

#include <algorithm>
#include <cstring>

#include "app/image/palette.h"

namespace {

// Nearest palette index for every colour of 5 bits per component (index red | green << 5 |
// blue << 10), built once.
struct NearestTable {
    bool built;
    uint8_t index[32768];
};
NearestTable nearest;

void build_nearest(const uint32_t* palette)
{
    for (uint32_t colour = 0; colour < 32768; ++colour) {
        int red = static_cast<int>((colour & 31) * 255 / 31);
        int green = static_cast<int>(((colour >> 5) & 31) * 255 / 31);
        int blue = static_cast<int>(((colour >> 10) & 31) * 255 / 31);
        int best = 0;
        int best_distance = INT32_MAX;
        for (int i = 0; i < 256; ++i) {
            int dr = red - static_cast<int>(palette_red(palette[i]));
            int dg = green - static_cast<int>(palette_green(palette[i]));
            int db = blue - static_cast<int>(palette_blue(palette[i]));
            int distance = dr * dr + dg * dg + db * db;
            if (distance < best_distance) {
                best_distance = distance;
                best = i;
            }
        }
        nearest.index[colour] = static_cast<uint8_t>(best);
    }
    nearest.built = true;
}

uint8_t nearest_of(uint32_t red, uint32_t green, uint32_t blue)
{
    return nearest.index[(red >> 3) | (green >> 3) << 5 | (blue >> 3) << 10];
}

void reduce_row(const Image* image, const uint8_t* in, uint8_t* out)
{
    for (int32_t x = 0; x < image->width; ++x) {
        switch (image->bits_per_pixel) {
        case 16: {
            uint32_t pixel = in[x * 2] | (in[x * 2 + 1] << 8);
            out[x] = nearest.index[pixel & 0x7FFF];
            break;
        }
        case 24: out[x] = nearest_of(in[x * 3], in[x * 3 + 1], in[x * 3 + 2]); break;
        default: {
            const uint8_t* pixel = in + static_cast<size_t>(x) * 4;
            if (image->colour_space == IMAGE_CMYK) {
                uint32_t black = pixel[3];
                out[x] = nearest_of(255 - std::min<uint32_t>(255, pixel[0] + black),
                                    255 - std::min<uint32_t>(255, pixel[1] + black),
                                    255 - std::min<uint32_t>(255, pixel[2] + black));
            } else {
                out[x] = nearest_of(pixel[0], pixel[1], pixel[2]);
            }
        }
        }
    }
}

}  // namespace

tk_err reduce_to_standard_256(Image* image, Image** out_image)
{
    *out_image = nullptr;
    Image* copy = nullptr;
    TK_TRY(image_create(image->width, image->height, 8, &copy));
    copy->x_res = image->x_res;
    copy->y_res = image->y_res;
    image_share_profile(copy, image);
    palette_set_default(copy);
    if (!nearest.built) build_nearest(copy->palette);
    tk_err err = nullptr;
    for (int32_t y = 0; !err && y < image->height; ++y) {
        const uint8_t* in = nullptr;
        uint8_t* out = nullptr;
        err = image_rows_read_write(image, y, &in, copy, y, &out);
        if (!err) reduce_row(image, in, out);
    }
    if (err) {
        image_destroy(&copy);
        return err;
    }
    *out_image = copy;
    return nullptr;
}
