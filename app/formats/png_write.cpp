// PNG files: the writer on libpng.
#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/png_codec.h"
#include "app/formats/png_io.h"
#include "app/formats/profile.h"
#include "app/formats/transparency.h"
#include "app/image/palette.h"
#include "app/image/rowconv.h"

namespace {

enum class Layout { palette, rgb, rgba };

// Everything a write owns; the encoding function holds nothing that needs destroying, because
// libpng leaves it by a long jump on every error.
struct Writer {
    PngIo io;
    png_structp png = nullptr;
    png_infop info = nullptr;
    Image* image = nullptr;
    Image* mask = nullptr;
    Layout layout = Layout::palette;
    int32_t transparent = -1;  // the palette index of clear pixels
    row_convert_fn convert = nullptr;
    RowConvert context{};
    std::vector<uint8_t> row;     // the row as written (with room for whole words)
    size_t row_bytes = 0;         // of it, what is written

    ~Writer() { png_destroy_write_struct(&png, &info); }
};

// Fills the writer's row for image row Y.
tk_err make_row(Writer* writer, int32_t y)
{
    Image* image = writer->image;
    int32_t width = image->width;
    const uint8_t* in = nullptr;
    TK_TRY(image_row_read(image, y, &in));
    uint8_t* out = writer->row.data();
    switch (writer->layout) {
    case Layout::palette:
        std::memcpy(out, in, writer->row_bytes);
        break;
    case Layout::rgb:
        if (image->bits_per_pixel == 24) std::memcpy(out, in, static_cast<size_t>(width) * 3);
        else writer->convert(&writer->context, in, out, width);
        break;
    case Layout::rgba:
        writer->convert(&writer->context, in, out, width);
        break;
    }
    if (writer->mask && (writer->layout != Layout::palette || writer->transparent >= 0)) {
        // The image row is done with: asking for the mask row may move it.
        const uint8_t* mask_row = nullptr;
        TK_TRY(image_row_read(writer->mask, y, &mask_row));
        int mask_bits = writer->mask->bits_per_pixel;
        if (writer->layout == Layout::rgba) {
            for (int32_t x = 0; x < width; ++x) {
                uint32_t value = fmt_pixel_get(mask_row, mask_bits, x);
                out[4 * x + 3] = static_cast<uint8_t>(mask_bits == 1 ? value * 255 : value);
            }
        } else {
            for (int32_t x = 0; x < width; ++x)
                if (!fmt_mask_solid(fmt_pixel_get(mask_row, mask_bits, x), mask_bits))
                    fmt_pixel_put(out, image->bits_per_pixel, x, static_cast<uint32_t>(writer->transparent));
        }
    }
    // Memory holds the leftmost pixel in the low bits, PNG in the high ones. (libpng's own swap
    // comes after it picks the pixels of an interlace pass, so it cannot serve.)
    if (writer->layout == Layout::palette && image->bits_per_pixel < 8) pixel_order_swap(out, writer->row_bytes, image->bits_per_pixel);
    return nullptr;
}

// Chooses how the image is stored: palette images keep their palette unless a mask needs more
// than one clear index can give.
tk_err choose_layout(Writer* writer)
{
    Image* image = writer->image;
    if (image->bits_per_pixel <= 8) {
        writer->layout = Layout::palette;
        if (writer->mask) {
            bool binary = true;
            TK_TRY(fmt_mask_survey(image, writer->mask, &writer->transparent, &binary));
            if (!binary || writer->transparent < 0) writer->layout = Layout::rgba;
        }
    } else {
        writer->layout = writer->mask ? Layout::rgba : Layout::rgb;
    }
    if (writer->layout != Layout::palette) {
        writer->convert = rowconv_find(image->bits_per_pixel, 32);
        writer->context.palette = image->palette;
        writer->context.palette_size = image->palette_size;
        writer->context.colour_space = image->colour_space;
        if (writer->layout == Layout::rgb && image->bits_per_pixel != 24) writer->convert = rowconv_find(image->bits_per_pixel, 24);
        if (!writer->convert) return tk_make_error(FMT_ERR_BAD_BITS);
    }
    int64_t bytes = writer->layout == Layout::palette ? (int64_t{image->width} * image->bits_per_pixel + 7) / 8
                    : writer->layout == Layout::rgb   ? int64_t{image->width} * 3
                                                      : int64_t{image->width} * 4;
    // Row conversions write whole words.
    writer->row.assign(static_cast<size_t>(std::max<int64_t>(bytes, int64_t{image->row_words} * 4) + 4), 0);
    writer->row_bytes = static_cast<size_t>(bytes);
    return nullptr;
}

void write_header(Writer* writer)
{
    png_structp png = writer->png;
    png_infop info = writer->info;
    Image* image = writer->image;
    int interlace = png_settings.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
    int colour_type = writer->layout == Layout::palette ? PNG_COLOR_TYPE_PALETTE
                      : writer->layout == Layout::rgb   ? PNG_COLOR_TYPE_RGB
                                                        : PNG_COLOR_TYPE_RGB_ALPHA;
    int bit_depth = writer->layout == Layout::palette ? image->bits_per_pixel : 8;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), bit_depth,
                 colour_type, interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (writer->layout == Layout::palette) {
        int32_t limit = 1 << image->bits_per_pixel;
        int32_t entries = image->palette_size >= 1 && image->palette_size <= limit ? image->palette_size : limit;
        entries = std::max(entries, writer->transparent + 1);
        png_color colours[256] = {};
        for (int32_t i = 0; i < entries; ++i) {
            uint32_t word = i < image->palette_size ? image->palette[i] : 0;
            colours[i] = {static_cast<png_byte>(palette_red(word)), static_cast<png_byte>(palette_green(word)),
                          static_cast<png_byte>(palette_blue(word))};
        }
        png_set_PLTE(png, info, colours, entries);
        if (writer->transparent >= 0) {
            png_byte alphas[256];
            std::fill(alphas, alphas + 256, 255);
            alphas[writer->transparent] = 0;
            png_set_tRNS(png, info, alphas, writer->transparent + 1, nullptr);
        }
    }
    png_set_pHYs(png, info, png_pixels_per_metre(image->x_res), png_pixels_per_metre(image->y_res), PNG_RESOLUTION_METER);
    // PNG holds RGB profiles only (grey ones for grey files, which are not written here): libpng
    // refuses any other, so those stay out rather than fail the save.
    const void* profile = nullptr;
    size_t profile_size = 0;
    if (image->colour_space == IMAGE_RGB && fmt_profile_bytes(image, &profile, &profile_size) && profile_size >= 132 &&
        profile_size <= UINT32_MAX && std::memcmp(static_cast<const uint8_t*>(profile) + 16, "RGB ", 4) == 0)
        png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, static_cast<png_const_bytep>(profile),
                     static_cast<png_uint_32>(profile_size));
    png_write_info(png, info);
}

// The encode proper. libpng's errors come back to the setjmp below.
tk_err encode(Writer* writer)
{
    if (setjmp(png_jmpbuf(writer->png))) return png_io_error(&writer->io);
    png_set_write_fn(writer->png, &writer->io, png_io_write, png_io_flush);
    write_header(writer);
    int passes = png_settings.interlace ? png_set_interlace_handling(writer->png) : 1;
    int32_t height = writer->image->height;
    for (int pass = 0; pass < passes; ++pass) {
        for (int32_t y = 0; y < height; ++y) {
            TK_TRY(make_row(writer, y));
            png_write_row(writer->png, writer->row.data());
            lp_progress(int64_t{pass} * height + y + 1, int64_t{passes} * height);
        }
    }
    png_write_end(writer->png, writer->info);
    return nullptr;
}

}  // namespace

tk_err png_write_file(tk_stream* stream, Image* image, Image* mask)
{
    return fmt_guarded([&]() -> tk_err {
        Writer writer;
        writer.io.stream = stream;
        writer.image = image;
        writer.mask = mask;
        TK_TRY(choose_layout(&writer));
        TK_TRY(png_io_create_write(&writer.io, &writer.png, &writer.info));
        return encode(&writer);
    });
}
