// The EPS writer's previews: sizing and reducing the picture, and the EPSI comment lines.
#include "app/formats/eps_preview.h"

#include <cstdio>
#include <vector>

#include "app/formats/codec.h"
#include "app/image/palette.h"
#include "app/process/palettes.h"

namespace {

// Builds a preview in steps: a target size from the resize settings set against the picture's own
// size and resolution, an optional 8-bit grey copy, a resize, then a reduction to the preview's
// colour format capped at 8 bits. The EPSI writer maps each palette index to an inverted grey
// sample, packs the samples most significant first and writes each row as hexadecimal comment
// lines.
constexpr size_t epsi_line_bytes = 38;
constexpr char hex_digits[] = "0123456789ABCDEF";

int32_t resolution_of(int32_t dpi) { return dpi > 0 ? dpi : 90; }

// The grey level (0 black to 255 white) of a palette entry.
uint32_t grey_of(uint32_t word)
{
    // Weights of 299, 587 and 114 per thousand, rounded: white gives (255000 + 500) / 1000 = 255,
    // pure red (76245 + 500) / 1000 = 76.
    return (palette_red(word) * 299 + palette_green(word) * 587 + palette_blue(word) * 114 + 500) / 1000;
}

tk_err reduce(Image* image, const FormatSettings& wanted, Image** out_image)
{
    FormatSettings colour = wanted;
    // Depth 0 keeps the picture's; anything deeper than 8 is cut to 8, so a 24-bit picture becomes
    // 8-bit.
    int32_t depth = colour.depth ? colour.depth : image->bits_per_pixel;
    if (depth > 8) depth = 8;
    colour.depth = depth;
    colour.depth_index = format_depth_index(depth);
    // A depth with no entry in the list cannot be converted to.
    if (colour.depth_index == 0) return tk_make_error(5);
    return convert_image_format(image, &colour, out_image);
}

}  // namespace

tk_err eps_preview_make(Image* image, const EpsSettings& settings, Image** out_preview)
{
    *out_preview = nullptr;
    ResizeSettings size = settings.size;
    size.old_width = image->width;
    size.old_height = image->height;
    size.old_x_res = resolution_of(image->x_res);
    size.old_y_res = resolution_of(image->y_res);
    int32_t sx = 0, sy = 0;
    TK_TRY(resize_scales(&size, &sx, &sy));
    Image* grey = nullptr;
    if (settings.preview_kind == EPS_PREVIEW_EPSI && image->bits_per_pixel > 8) {
        FormatSettings to_grey{};
        to_grey.depth = 8;
        to_grey.palette_kind = PALETTE_GREY;
        TK_TRY(reduce(image, to_grey, &grey));
    }
    Image* scaled = nullptr;
    tk_err err = resize_image(grey ? grey : image, sx, sy, RESIZE_FILTER_CONFIGURED, &scaled);
    // The grey copy is freed whether or not the resize worked; the resize's error is checked only
    // afterwards.
    image_destroy(&grey);
    TK_TRY(err);
    if (size.by_resolution) {
        scaled->x_res = size.new_x_res;
        scaled->y_res = size.new_y_res;
    }
    err = reduce(scaled, settings.colour, out_preview);
    image_destroy(&scaled);
    return err;
}

tk_err eps_preview_write_epsi(tk_stream* stream, Image* preview)
{
    const int32_t depth = preview->bits_per_pixel;
    if (depth > 8) return tk_make_error(5);
    const int32_t width = preview->width;
    const size_t row_bytes = (static_cast<size_t>(width) * static_cast<size_t>(depth) + 7) / 8;
    // Example: 100 pixels at 4 bits are 50 bytes, so 2 lines a row (38 + 12), and a 30-row preview
    // declares 60 lines.
    const size_t lines_per_row = (row_bytes + epsi_line_bytes - 1) / epsi_line_bytes;
    char line[64];
    int length = std::snprintf(line, sizeof line, "%%%%BeginPreview: %d %d %d %lld\n", width, preview->height, depth,
                               static_cast<long long>(lines_per_row) * preview->height);
    TK_TRY(tk_stream_write_all(stream, line, static_cast<size_t>(length)));
    // Samples by palette index: 0 for white up to the highest value for black.
    const uint32_t highest = (1u << depth) - 1;
    uint8_t sample[256];
    for (int32_t i = 0; i < 256; ++i) {
        uint32_t grey = i < preview->palette_size ? grey_of(preview->palette[i]) : 0;
        // Example at depth 8: grey 128 gives 255 - (32640 + 127) / 255 = 127; at depth 1 white
        // gives 0 and black 1. Indices past the palette count as black.
        sample[i] = static_cast<uint8_t>(highest - (grey * highest + 127) / 255);
    }
    std::vector<uint8_t> packed(row_bytes);
    std::vector<char> text(1 + 2 * epsi_line_bytes + 1);
    for (int32_t y = 0; y < preview->height; ++y) {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(preview, y, &row));
        std::fill(packed.begin(), packed.end(), 0);
        for (int32_t x = 0; x < width; ++x) {
            const int64_t bit = int64_t{x} * depth;
            const uint32_t value = sample[fmt_pixel_get(row, depth, x)];
            // Leftmost sample in the high bits: at depth 2, pixel 1 starts at bit 2 and is shifted
            // by 8 - 2 - 2 = 4.
            packed[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(value << (8 - depth - bit % 8));
        }
        for (size_t start = 0; start < row_bytes; start += epsi_line_bytes) {
            size_t used = 0;
            // Each line is a comment: "%", up to 76 hex digits and a newline, which is exactly
            // what the buffer holds.
            text[used++] = '%';
            for (size_t i = start; i < row_bytes && i < start + epsi_line_bytes; ++i) {
                text[used++] = hex_digits[packed[i] >> 4];
                text[used++] = hex_digits[packed[i] & 15];
            }
            text[used++] = '\n';
            TK_TRY(tk_stream_write_all(stream, text.data(), used));
        }
    }
    static const char end[] = "%%EndPreview\n";
    return tk_stream_write_all(stream, end, sizeof end - 1);
}
