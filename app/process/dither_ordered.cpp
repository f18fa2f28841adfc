// Ordered dither: each channel is quantised to a few even levels, rounding up where the pixel's
// remainder beats the threshold of its place in a 16 x 16 matrix.
#include <algorithm>
#include <vector>

#include "app/core/longproc.h"
#include "app/image/palette.h"
#include "app/process/dither.h"
#include "app/process/pixels.h"

namespace {

// The threshold matrix: the values 0..255, each once.
const uint8_t matrix[16][16] = {
    {1, 235, 59, 219, 15, 231, 55, 215, 2, 232, 56, 216, 12, 228, 52, 212},
    {129, 65, 187, 123, 143, 79, 183, 119, 130, 66, 184, 120, 140, 76, 180, 116},
    {33, 193, 17, 251, 47, 207, 31, 247, 34, 194, 18, 248, 44, 204, 28, 244},
    {161, 97, 145, 81, 175, 111, 159, 95, 162, 98, 146, 82, 172, 108, 156, 92},
    {9, 225, 49, 209, 5, 239, 63, 223, 10, 226, 50, 210, 6, 236, 60, 220},
    {137, 73, 177, 113, 133, 69, 191, 127, 138, 74, 178, 114, 134, 70, 188, 124},
    {41, 201, 25, 241, 37, 197, 21, 255, 42, 202, 26, 242, 38, 198, 22, 252},
    {169, 105, 153, 89, 165, 101, 149, 85, 170, 106, 154, 90, 166, 102, 150, 86},
    {3, 233, 57, 217, 13, 229, 53, 213, 0, 234, 58, 218, 14, 230, 54, 214},
    {131, 67, 185, 121, 141, 77, 181, 117, 128, 64, 186, 122, 142, 78, 182, 118},
    {35, 195, 19, 249, 45, 205, 29, 245, 32, 192, 16, 250, 46, 206, 30, 246},
    {163, 99, 147, 83, 173, 109, 157, 93, 160, 96, 144, 80, 174, 110, 158, 94},
    {11, 227, 51, 211, 7, 237, 61, 221, 8, 224, 48, 208, 4, 238, 62, 222},
    {139, 75, 179, 115, 135, 71, 189, 125, 136, 72, 176, 112, 132, 68, 190, 126},
    {43, 203, 27, 243, 39, 199, 23, 253, 40, 200, 24, 240, 36, 196, 20, 254},
    {171, 107, 155, 91, 167, 103, 151, 87, 168, 104, 152, 88, 164, 100, 148, 84},
};

// What the dither quantises to, and its tables.
struct Ordered {
    bool grey;       // one grey level per pixel rather than three channels
    bool luminance;  // a colour source dithered in grey (destinations below 4 bits)
    int32_t levels;
    uint8_t base[256];
    uint8_t rest[256];
    uint8_t threshold[16][16];
};

// The entries the dither stores: a grey ramp of LEVELS, or a cube of LEVELS per channel.
void write_palette(const Ordered& ordered, Image* destination)
{
    const double step = 255.0 / (ordered.levels - 1);
    auto level = [step](int32_t i) { return static_cast<uint32_t>(i * step + 0.5); };
    int32_t written = 0;
    if (ordered.grey) {
        for (int32_t i = 0; i < ordered.levels; ++i) destination->palette[i] = palette_word(level(i), level(i), level(i));
        written = ordered.levels;
    } else {
        const int32_t n = ordered.levels;
        written = n * n * n;
        for (int32_t i = 0; i < written; ++i)
            destination->palette[i] = palette_word(level(i % n), level((i / n) % n), level((i / (n * n)) % n));
    }
    // The count stays as set before, but always covers what the dither stores.
    destination->palette_size = std::max(destination->palette_size, written);
}

void make_tables(Ordered* ordered)
{
    const double step = 255.0 / (ordered->levels - 1);
    for (int32_t v = 0; v < 256; ++v) {
        int32_t base = static_cast<int32_t>(v / step);
        ordered->base[v] = static_cast<uint8_t>(base);
        ordered->rest[v] = static_cast<uint8_t>(v - static_cast<int32_t>(step * base));
    }
    ordered->rest[255] = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ordered->threshold[y][x] = static_cast<uint8_t>(matrix[y][x] * ((step - 1) / 256) + 0.5);
}

inline uint32_t level_of(const Ordered& ordered, uint32_t value, uint32_t threshold)
{
    return ordered.base[value] + (threshold < ordered.rest[value] ? 1u : 0u);
}

// Grey of a colour by the weights of the nearest-colour search (3 red, 10 green, 1 blue).
inline uint32_t luminance(uint32_t colour)
{
    return (3 * pixel_red(colour) + 10 * pixel_green(colour) + pixel_blue(colour) + 7) / 14;
}

}  // namespace

tk_err dither_ordered(Image* source, Image* destination)
{
    const int32_t width = source->width;
    const int32_t depth = destination->bits_per_pixel;
    if (depth > 8) return tk_make_error(5);
    Ordered ordered{};
    ordered.grey = source->bits_per_pixel <= 8 && palette_is_grey(source);
    // A cube of 2 levels needs 3 bits: below 4 bits a colour source is dithered in grey.
    ordered.luminance = !ordered.grey && depth < 4;
    ordered.grey = ordered.grey || ordered.luminance;
    ordered.levels = ordered.grey ? 1 << depth : depth == 8 ? 5 : 2;
    write_palette(ordered, destination);
    make_tables(&ordered);
    const uint32_t n = static_cast<uint32_t>(ordered.levels);
    try {
        std::vector<uint32_t> colours(static_cast<size_t>(width));
        std::vector<uint8_t> indexes(static_cast<size_t>(width));
        for (int32_t y = 0; y < source->height; ++y) {
            const uint8_t* in = nullptr;
            uint8_t* out = nullptr;
            TK_TRY(image_rows_read_write(source, y, &in, destination, y, &out));
            pixels_read_rgb(source, in, colours.data(), width);
            const uint8_t* thresholds = ordered.threshold[y & 15];
            for (int32_t x = 0; x < width; ++x) {
                uint32_t colour = colours[x];
                uint32_t threshold = thresholds[x & 15];
                uint32_t index;
                if (ordered.luminance) {
                    index = level_of(ordered, luminance(colour), threshold);
                } else if (ordered.grey) {
                    index = level_of(ordered, pixel_red(colour), threshold);
                } else {
                    index = level_of(ordered, pixel_red(colour), threshold) +
                            n * (level_of(ordered, pixel_green(colour), threshold) +
                                 n * level_of(ordered, pixel_blue(colour), threshold));
                }
                indexes[x] = static_cast<uint8_t>(index);
            }
            pixels_pack_indices(indexes.data(), depth, out, width);
            lp_step();
        }
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    return nullptr;
}
