// The portable bitmap family: the writer (bit, grey and pixel maps, plain or raw, and PAM).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/pbm.h"
#include "app/image/palette.h"
#include "app/image/rowconv.h"

namespace {

// Plain output, gathered into lines of text before they go to the stream.
struct PlainOut {
    tk_stream* stream;
    // Text formatted but not yet written; add writes it out once it reaches 65536 bytes.
    std::string text;

    // Empties the text even when the write fails; the error is returned.
    tk_err flush()
    {
        tk_err err = tk_stream_write_all(stream, text.data(), text.size());
        text.clear();
        return err;
    }
    // Formats up to four integers into a 32-byte piece and appends it; the formats used here give
    // at most twelve characters.
    tk_err add(const char* format, int a, int b = 0, int c = 0, int d = 0)
    {
        char piece[32];
        int length = std::snprintf(piece, sizeof piece, format, a, b, c, d);
        text.append(piece, static_cast<size_t>(length));
        return text.size() >= 65536 ? flush() : nullptr;
    }
};

// The red, green and blue of every pixel of image row IN, into OUT (3 bytes a pixel).
struct RgbRows {
    const Image* image;
    row_convert_fn convert;
    RowConvert context;

    // The converter to 24 bits is looked up once, from the image's bits per pixel, and reused for
    // every row.
    explicit RgbRows(const Image* source)
        : image(source), convert(rowconv_find(source->bits_per_pixel, 24)),
          context{source->palette, source->palette_size, source->colour_space, nullptr, nullptr, false}
    {
    }
    // The row as 24-bit pixels: IN itself when it already is one, else BUFFER filled.
    const uint8_t* get(const uint8_t* in, std::vector<uint8_t>& buffer) const
    {
        // 24-bit RGB rows are returned as they are. Any other row is converted into BUFFER, which
        // must hold at least width × 3 bytes.
        if (image->bits_per_pixel == 24 && image->colour_space == IMAGE_RGB) return in;
        convert(&context, in, buffer.data(), image->width);
        return buffer.data();
    }
};

// The grey level (red component of the palette entry) of every pixel of row IN.
void grey_row(const Image* image, const uint8_t* in, uint8_t* out)
{
    // Entries at or beyond the palette size stay 0, so pixels that index them come out as grey 0.
    uint8_t red[256] = {};
    for (int32_t i = 0; i < image->palette_size && i < 256; ++i) red[i] = static_cast<uint8_t>(palette_red(image->palette[i]));
    if (image->bits_per_pixel == 8) {
        for (int32_t x = 0; x < image->width; ++x) out[x] = red[in[x]];
        return;
    }
    for (int32_t x = 0; x < image->width; ++x) out[x] = red[fmt_pixel_get(in, image->bits_per_pixel, x)];
}

// The alpha of every pixel of mask row IN (1 bit: clear or opaque; 8 bits as stored).
void alpha_row(const Image* mask, const uint8_t* in, uint8_t* out)
{
    if (mask->bits_per_pixel == 8) {
        std::memcpy(out, in, static_cast<size_t>(mask->width));
        return;
    }
    // Any nonzero bit of a 1-bit mask counts as fully opaque, 255.
    for (int32_t x = 0; x < mask->width; ++x) out[x] = fmt_pixel_get(in, mask->bits_per_pixel, x) ? 255 : 0;
}

// Raw rows are copied, inverted when needed, cleared past the width, then bit-swapped within each
// byte. Plain rows judge each pixel by its palette entry: black when the colour bits are all zero.
tk_err write_bit_map(tk_stream* stream, Image* image, bool raw)
{
    // In the file 1 is black: memory's bits are inverted when entry 0 is the black one.
    const bool black_is_zero = palette_mono_order(image) > 0;
    const size_t bytes = static_cast<size_t>((image->width + 7) / 8);
    std::vector<uint8_t> line(bytes);
    PlainOut plain{stream, {}};
    int64_t count = 0;
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(image, y, &row));
        if (raw) {
            std::memcpy(line.data(), row, bytes);
            if (black_is_zero)
                for (uint8_t& byte : line) byte = static_cast<uint8_t>(~byte);
            fmt_row_clear_tail(line.data(), bytes, image->width);
            pixel_order_swap(line.data(), bytes, 1);
            TK_TRY(tk_stream_write_all(stream, line.data(), bytes));
        } else {
            for (int32_t x = 0; x < image->width; ++x) {
                bool black = (image->palette[fmt_pixel_get(row, 1, x)] & 0xFFFFFF00) == 0;
                // Puts a line break after every 31st digit, e.g. after pixels 31 and 62 counted
                // over the whole image, and a space after the others.
                TK_TRY(plain.add("%c%c", black ? '1' : '0', ++count % 31 ? ' ' : '\n'));
            }
        }
        lp_progress(y + 1, image->height);
    }
    // Raw output is written row by row, so only plain output has text left to flush.
    return raw ? nullptr : plain.flush();
}

// Grey levels come from grey_row; plain samples are padded to three digits, with a line break
// after every 16th.
tk_err write_grey_map(tk_stream* stream, Image* image, bool raw)
{
    std::vector<uint8_t> line(static_cast<size_t>(image->width));
    PlainOut plain{stream, {}};
    int64_t count = 0;
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(image, y, &row));
        grey_row(image, row, line.data());
        if (raw) {
            TK_TRY(tk_stream_write_all(stream, line.data(), line.size()));
        } else {
            for (uint8_t value : line) TK_TRY(plain.add("%3d%c", value, ++count % 16 ? ' ' : '\n'));
        }
        lp_progress(y + 1, image->height);
    }
    return raw ? nullptr : plain.flush();
}

// Plain output puts a line break after every sixth pixel.
tk_err write_pixel_map(tk_stream* stream, Image* image, bool raw)
{
    const RgbRows rgb(image);
    // The extra four bytes leave room beyond width × 3 for the row converter.
    std::vector<uint8_t> buffer(static_cast<size_t>(image->width) * 3 + 4);
    PlainOut plain{stream, {}};
    int64_t count = 0;
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(image, y, &row));
        const uint8_t* pixels = rgb.get(row, buffer);
        if (raw) {
            TK_TRY(tk_stream_write_all(stream, pixels, static_cast<size_t>(image->width) * 3));
        } else {
            for (int32_t x = 0; x < image->width; ++x) {
                const uint8_t* p = pixels + static_cast<size_t>(x) * 3;
                TK_TRY(plain.add("%3d %3d %3d%c", p[0], p[1], p[2], ++count % 6 ? ' ' : '\n'));
            }
        }
        lp_progress(y + 1, image->height);
    }
    return raw ? nullptr : plain.flush();
}

// PAM: the kind's samples, one byte each, followed by alpha when there is a mask.
tk_err write_pam(tk_stream* stream, Image* image, Image* mask, PbmKind kind)
{
    // A bit map with a mask becomes GRAYSCALE_ALPHA with a maximum value of 255, since a
    // BLACKANDWHITE tuple holds no alpha.
    const bool bits = kind == PBM_BIT_MAP && !mask;
    const int colours = kind == PBM_PIXEL_MAP ? 3 : 1;
    const int channels = colours + (mask ? 1 : 0);
    const char* tuple = bits ? "BLACKANDWHITE" : colours == 3 ? (mask ? "RGB_ALPHA" : "RGB") : (mask ? "GRAYSCALE_ALPHA" : "GRAYSCALE");
    char head[160];
    int length = std::snprintf(head, sizeof head, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL %d\nTUPLTYPE %s\nENDHDR\n",
                               image->width, image->height, channels, bits ? 1 : 255, tuple);
    TK_TRY(tk_stream_write_all(stream, head, static_cast<size_t>(length)));
    const size_t width = static_cast<size_t>(image->width);
    const RgbRows rgb(image);
    // LINE holds one interleaved row of all channels and is used only when there is a mask.
    std::vector<uint8_t> buffer(width * 3 + 4), colour(width * 3), alpha(width), line(width * channels);
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        const uint8_t* mask_row = nullptr;
        if (mask) TK_TRY(image_rows_read_read(image, y, &row, mask, y, &mask_row));
        else TK_TRY(image_row_read(image, y, &row));
        const uint8_t* samples = nullptr;
        if (colours == 3) samples = rgb.get(row, buffer);
        else {
            grey_row(image, row, colour.data());
            // Any nonzero grey becomes sample 1, matching the maximum value of 1 and 1 standing
            // for white.
            if (bits)
                for (size_t x = 0; x < width; ++x) colour[x] = colour[x] ? 1 : 0;
            samples = colour.data();
        }
        if (mask) {
            alpha_row(mask, mask_row, alpha.data());
            for (size_t x = 0; x < width; ++x) {
                // Interleaves colour and alpha. With RGB_ALPHA, pixel 2's red, green, blue and
                // alpha go to bytes 8 to 11.
                std::memcpy(&line[x * channels], samples + x * colours, static_cast<size_t>(colours));
                line[x * channels + colours] = alpha[x];
            }
            samples = line.data();
        }
        TK_TRY(tk_stream_write_all(stream, samples, width * channels));
        lp_progress(y + 1, image->height);
    }
    return nullptr;
}

}  // namespace

PbmKind pbm_kind_of(const Image* image)
{
    // A nonzero mono order means the palette holds a black and a white entry.
    if (image->bits_per_pixel == 1 && palette_mono_order(image) != 0) return PBM_BIT_MAP;
    if (image->bits_per_pixel <= 8 && palette_is_grey(image)) return PBM_GREY_MAP;
    return PBM_PIXEL_MAP;
}

tk_err pbm_write(tk_stream* stream, Image* image, Image* mask, bool raw, bool pam)
{
    const PbmKind kind = pbm_kind_of(image);
    if (pam) return write_pam(stream, image, mask, kind);
    char head[64];
    // The kind number is the plain magic, and raw adds 3: a raw pixel map is P6, a plain grey map
    // P2. Bit maps get no maximum value line.
    int length = std::snprintf(head, sizeof head, kind == PBM_BIT_MAP ? "P%d\n%d %d\n" : "P%d\n%d %d\n255\n",
                               kind + (raw ? 3 : 0), image->width, image->height);
    TK_TRY(tk_stream_write_all(stream, head, static_cast<size_t>(length)));
    switch (kind) {
    case PBM_BIT_MAP: return write_bit_map(stream, image, raw);
    case PBM_GREY_MAP: return write_grey_map(stream, image, raw);
    default: return write_pixel_map(stream, image, raw);
    }
}
