// PNG files: the reader on libpng.
#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/png_codec.h"
#include "app/formats/png_io.h"
#include "app/formats/profile.h"
#include "app/image/palette.h"

PngSettings png_settings = PNG_DEFAULTS;

namespace {

// Where a pixel's transparency comes from.
enum class Alpha {
    none,
    index_table,   // palette files with tRNS: the alpha of each index
    grey_key,      // grey files of 8 bits or fewer with tRNS: one grey value is clear
    rgba,          // the fourth byte of RGB with alpha (also RGB with tRNS, expanded by libpng)
    grey_channel,  // the second byte of grey with alpha (also 16-bit grey with tRNS)
};

// Everything a read owns. The decoding function itself holds nothing that needs destroying,
// because libpng leaves it by a long jump on every error.
struct Reader {
    PngIo io;
    int64_t file_length = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    FrameState* state = nullptr;
    Image* staging = nullptr;  // the grey and alpha pairs of an interlaced file, until all passes are in
    std::vector<uint8_t> row;
    Alpha alpha = Alpha::none;
    uint8_t index_alpha[256] = {};
    int32_t grey_key = -1;
    bool all_opaque = true;
    bool binary = true;  // every alpha is 0 or 255

    ~Reader()
    {
        png_destroy_read_struct(&png, &info, nullptr);
        image_destroy(&staging);
        state_destroy(&state);
    }
};

int32_t dpi_or(uint32_t pixels_per_metre, int32_t fallback)
{
    int32_t dpi = png_dpi_of(pixels_per_metre);
    if (dpi > 0) return dpi;
    return fallback > 0 ? fallback : 90;
}

// Moves a row as libpng gives it (RAW) into row Y of the image and of the mask.
tk_err finish_row(Reader* reader, int32_t y, const uint8_t* raw)
{
    Image* image = reader->state->image;
    int32_t width = image->width;
    uint8_t* out = nullptr;
    TK_TRY(image_row_write(image, y, &out));
    if (reader->alpha == Alpha::grey_channel) {
        for (int32_t x = 0; x < width; ++x) out[x] = raw[2 * x];
    } else if (out != raw) {
        std::memcpy(out, raw, png_get_rowbytes(reader->png, reader->info));
    }
    Image* mask = reader->state->mask;
    if (!mask) return nullptr;
    uint8_t* alpha = nullptr;
    TK_TRY(image_row_write(mask, y, &alpha));
    int bits = image->bits_per_pixel;
    for (int32_t x = 0; x < width; ++x) {
        uint32_t value = 255;
        switch (reader->alpha) {
        case Alpha::index_table: value = reader->index_alpha[fmt_pixel_get(raw, bits, x)]; break;
        case Alpha::grey_key: value = static_cast<int32_t>(fmt_pixel_get(raw, bits, x)) == reader->grey_key ? 0 : 255; break;
        case Alpha::rgba: value = raw[4 * x + 3]; break;
        case Alpha::grey_channel: value = raw[2 * x + 1]; break;
        case Alpha::none: break;
        }
        alpha[x] = static_cast<uint8_t>(value);
        if (value != 255) reader->all_opaque = false;
        if (value != 0 && value != 255) reader->binary = false;
    }
    return nullptr;
}

// A mask that turned out opaque everywhere goes; one that is only clear or opaque becomes 1-bit.
tk_err settle_mask(Reader* reader)
{
    FrameState* state = reader->state;
    if (!state->mask) return nullptr;
    if (reader->all_opaque) {
        image_destroy(&state->mask);
        return nullptr;
    }
    if (!reader->binary) return nullptr;
    Image* bits = nullptr;
    TK_TRY(image_create(state->mask->width, state->mask->height, 1, &bits));
    bits->x_res = state->mask->x_res;
    bits->y_res = state->mask->y_res;
    for (int32_t y = 0; y < bits->height; ++y) {
        const uint8_t* in = nullptr;
        tk_err err = image_row_read(state->mask, y, &in);
        // The 8-bit row is copied out first: asking for the other row may move it.
        if (!err) std::memcpy(reader->row.data(), in, static_cast<size_t>(bits->width));
        uint8_t* out = nullptr;
        if (!err) err = image_row_write(bits, y, &out);
        if (err) {
            image_destroy(&bits);
            return err;
        }
        fmt_mask_row_convert(reader->row.data(), 8, out, 1, static_cast<size_t>(bits->row_words) * 4, bits->width);
    }
    image_destroy(&state->mask);
    state->mask = bits;
    return nullptr;
}

// Chooses the transformations and the image for the file's header; returns the depth.
tk_err prepare(Reader* reader, int32_t* out_depth)
{
    png_structp png = reader->png;
    png_infop info = reader->info;
    int bit_depth = png_get_bit_depth(png, info);
    int colour_type = png_get_color_type(png, info);
    bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (bit_depth == 16) png_set_scale_16(png);
    if (bit_depth < 8) png_set_packswap(png);  // the leftmost pixel in the low bits, as in memory
    int32_t depth = 8;
    switch (colour_type) {
    case PNG_COLOR_TYPE_PALETTE:
        depth = bit_depth;
        if (transparency) {
            png_bytep alphas = nullptr;
            int count = 0;
            png_get_tRNS(png, info, &alphas, &count, nullptr);
            std::fill(reader->index_alpha, reader->index_alpha + 256, 255);
            for (int i = 0; i < count && i < 256; ++i) reader->index_alpha[i] = alphas[i];
            reader->alpha = Alpha::index_table;
        }
        break;
    case PNG_COLOR_TYPE_GRAY:
        depth = std::min(bit_depth, 8);
        if (transparency && bit_depth <= 8) {
            png_color_16p key = nullptr;
            png_get_tRNS(png, info, nullptr, nullptr, &key);
            reader->grey_key = key ? key->gray : -1;
            reader->alpha = Alpha::grey_key;
        } else if (transparency) {
            // A 16-bit key is compared before the samples are scaled, as libpng's alpha.
            png_set_tRNS_to_alpha(png);
            reader->alpha = Alpha::grey_channel;
        }
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: reader->alpha = Alpha::grey_channel; break;
    case PNG_COLOR_TYPE_RGB:
        depth = 24;
        if (transparency) {
            png_set_tRNS_to_alpha(png);
            depth = 32;
            reader->alpha = Alpha::rgba;
        }
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        depth = 32;
        reader->alpha = Alpha::rgba;
        break;
    default: return tk_make_error_text(PNG_ERR, "PNG:%s", "unknown colour type");
    }
    *out_depth = depth;
    return nullptr;
}

void describe(const Image* image, InfoText* out)
{
    info_clear(out);
    info_add(out, "PNG file\n");
    info_add(out, "%d x %d pixels, %d bpp\n", image->width, image->height, image->bits_per_pixel);
    if (image->bits_per_pixel <= 8) info_add(out, "Palette entries %d.\n", image->palette_size);
    const void* profile = nullptr;
    size_t size = 0;
    if (fmt_profile_bytes(image, &profile, &size)) {
        char description[128];
        fmt_profile_description(profile, size, description, sizeof description);
        info_add(out, "Colour profile: %s\n", description);
    }
}

tk_err set_up_image(Reader* reader, int32_t depth)
{
    png_structp png = reader->png;
    png_infop info = reader->info;
    int32_t width = static_cast<int32_t>(png_get_image_width(png, info));
    int32_t height = static_cast<int32_t>(png_get_image_height(png, info));
    // Deflate shrinks data at most about 1032 times: a large picture far beyond what the file
    // could hold is damage, not something to allocate.
    int64_t raw = static_cast<int64_t>(png_get_rowbytes(png, info) + 1) * height;
    if (raw > (int64_t{1} << 26) && raw / 1032 > reader->file_length) return fmt_corrupt();
    TK_TRY(state_create_masked(width, height, depth, reader->alpha == Alpha::none ? 0 : 8, &reader->state));
    Image* image = reader->state->image;
    image->colour_space = IMAGE_RGB;
    png_uint_32 x_ppm = 0, y_ppm = 0;
    int unit = 0;
    if (!png_get_pHYs(png, info, &x_ppm, &y_ppm, &unit) || unit != PNG_RESOLUTION_METER) x_ppm = y_ppm = 0;
    image->x_res = dpi_or(x_ppm, png_settings.default_x_res);
    image->y_res = dpi_or(y_ppm, png_settings.default_y_res);
    if (reader->state->mask) {
        reader->state->mask->x_res = image->x_res;
        reader->state->mask->y_res = image->y_res;
    }
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        count = std::clamp(count, 0, 256);
        for (int i = 0; i < count; ++i) image->palette[i] = palette_word(colours[i].red, colours[i].green, colours[i].blue);
        image->palette_size = count;
    } else if (depth <= 8) {
        palette_set_grey(image, depth);
    }
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profile_size = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profile_size) && profile && profile_size)
        TK_TRY(fmt_profile_attach(image, profile, profile_size));
    size_t row_bytes = png_get_rowbytes(png, info);
    // Room for a row as libpng gives it, an image row, and an 8-bit mask row.
    reader->row.assign(std::max({row_bytes, static_cast<size_t>(image->row_words) * 4, static_cast<size_t>(width)}), 0);
    if (reader->alpha == Alpha::grey_channel && png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        TK_TRY(image_create(width, height, 16, &reader->staging));
    return nullptr;
}

// Reads the rows of every pass. In later passes libpng merges its pixels into what the row holds.
tk_err read_rows(Reader* reader, int passes)
{
    Image* image = reader->state->image;
    Image* target = reader->staging ? reader->staging : image;
    size_t row_bytes = png_get_rowbytes(reader->png, reader->info);
    int64_t total = int64_t{passes} * image->height;
    for (int pass = 0; pass < passes; ++pass) {
        for (int32_t y = 0; y < image->height; ++y) {
            if (passes == 1) {
                png_read_row(reader->png, reader->row.data(), nullptr);
                TK_TRY(finish_row(reader, y, reader->row.data()));
            } else {
                uint8_t* row = nullptr;
                TK_TRY(image_row_write(target, y, &row));
                png_read_row(reader->png, row, nullptr);
            }
            lp_progress(int64_t{pass} * image->height + y + 1, total);
        }
    }
    if (passes == 1) return nullptr;
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(target, y, &row));
        std::memcpy(reader->row.data(), row, row_bytes);
        TK_TRY(finish_row(reader, y, reader->row.data()));
    }
    return nullptr;
}

// The decode proper. libpng's errors come back to the setjmp below, so nothing here may own
// anything: the reader does.
tk_err decode(Reader* reader)
{
    if (setjmp(png_jmpbuf(reader->png))) return png_io_error(&reader->io);
    png_set_read_fn(reader->png, &reader->io, png_io_read);
    png_read_info(reader->png, reader->info);
    int32_t depth = 8;
    TK_TRY(prepare(reader, &depth));
    int passes = png_set_interlace_handling(reader->png);
    png_read_update_info(reader->png, reader->info);
    TK_TRY(set_up_image(reader, depth));
    TK_TRY(read_rows(reader, passes));
    png_read_end(reader->png, nullptr);
    return settle_mask(reader);
}

}  // namespace

uint32_t png_pixels_per_metre(int32_t dpi)
{
    return dpi > 0 ? static_cast<uint32_t>((int64_t{dpi} * 10000 + 127) / 254) : 0;
}

int32_t png_dpi_of(uint32_t pixels_per_metre)
{
    if (pixels_per_metre < 40) return 0;
    return static_cast<int32_t>((int64_t{pixels_per_metre} * 254 + 5000) / 10000);
}

tk_err png_read_file(tk_stream* stream, FrameState** out_state, InfoText* out_info)
{
    *out_state = nullptr;
    return fmt_guarded([&]() -> tk_err {
        Reader reader;
        reader.io.stream = stream;
        TK_TRY(tk_stream_length(stream, &reader.file_length));
        TK_TRY(png_io_create_read(&reader.io, &reader.png, &reader.info));
        TK_TRY(decode(&reader));
        describe(reader.state->image, out_info);
        *out_state = reader.state;
        reader.state = nullptr;
        return nullptr;
    });
}
