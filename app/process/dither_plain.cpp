// Conversion without dither, and the choice of method.
#include <vector>

#include "app/core/longproc.h"
#include "app/process/colour_maps.h"
#include "app/process/dither.h"
#include "app/process/pixels.h"

// Sizes must match exactly, else error 5.
tk_err dither_image(const FormatSettings* settings, Image* source, Image* destination)
{
    if (source->width != destination->width || source->height != destination->height) return tk_make_error(5);
    // Ordered dither is used only for destinations of 8 bits or fewer, and dither_fs only up to 16
    // bits; any other case, such as an ordered request for a 16-bit destination, falls through to
    // dither_plain.
    switch (settings->dither) {
    case FORMAT_DITHER_ORDERED:
        if (destination->bits_per_pixel <= 8) return dither_ordered(source, destination);
        break;
    case FORMAT_DITHER_FS:
        if (destination->bits_per_pixel <= 16) return dither_fs(settings, source, destination);
        break;
    default: break;
    }
    return dither_plain(source, destination);
}

int32_t dither_usable_entries(const Image* destination)
{
    // The palette entries a conversion may pick from: palette_size held to 0 .. 2^bits, so 20
    // entries on a 4-bit destination give 16, a negative size gives 0, and destinations above 8
    // bits have none.
    if (destination->bits_per_pixel > 8) return 0;
    int32_t count = destination->palette_size;
    int32_t room = 1 << destination->bits_per_pixel;
    return count < 0 ? 0 : count > room ? room : count;
}

tk_err dither_plain(Image* source, Image* destination)
{
    const int32_t width = source->width;
    const int32_t from = source->bits_per_pixel;
    const int32_t to = destination->bits_per_pixel;
    try {
        std::vector<uint32_t> colours(static_cast<size_t>(width));
        std::vector<uint8_t> indexes(static_cast<size_t>(width));
        uint8_t map[256];
        const uint8_t* inverse = nullptr;
        // One of three routes is chosen once for the whole picture: index to index through a table
        // from the source palette to the destination palette, colour to index through the inverse
        // colour map, and, for destinations above 8 bits, colours written as they are.
        if (from <= 8 && to <= 8)
            map_palette(source->palette, source->palette_size, destination->palette, dither_usable_entries(destination), map);
        else if (to <= 8)
            inverse = inverse_colour_map(destination->palette, dither_usable_entries(destination));
        for (int32_t y = 0; y < source->height; ++y) {
            const uint8_t* in = nullptr;
            uint8_t* out = nullptr;
            // A failed row access returns its error at once, and the remaining rows are not
            // converted.
            TK_TRY(image_rows_read_write(source, y, &in, destination, y, &out));
            if (from <= 8 && to <= 8) {
                pixels_read_indices(in, from, indexes.data(), width);
                // The table has 256 entries, one for every value an index of up to 8 bits can
                // take.
                for (uint8_t& index : indexes) index = map[index];
                pixels_pack_indices(indexes.data(), to, out, width);
            } else if (to <= 8) {
                pixels_read_rgb(source, in, colours.data(), width);
                for (int32_t x = 0; x < width; ++x) {
                    uint32_t colour = colours[x];
                    indexes[x] = inverse[inverse_map_cell(pixel_red(colour), pixel_green(colour), pixel_blue(colour))];
                }
                pixels_pack_indices(indexes.data(), to, out, width);
            } else {
                pixels_read_rgb(source, in, colours.data(), width);
                pixels_write_rgb(colours.data(), to, out, width);
            }
            // One lp_step per row.
            lp_step();
        }
    } catch (const std::bad_alloc&) {
        // Any allocation failure inside the try block becomes error 2.
        return tk_make_error(2);
    }
    return nullptr;
}
