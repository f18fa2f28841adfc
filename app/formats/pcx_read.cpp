// PC Paintbrush files: the reader.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/pcx.h"
#include "app/image/palette.h"
#include "toolkit/base/little_endian.h"

namespace {

constexpr int header_size = 128;
constexpr int trailer_size = 769;  // the marker 12 and 256 entries of red, green, blue
constexpr uint8_t trailer_marker = 12;
// The most bytes of row data two bytes of run-length code can give.
constexpr int64_t longest_run = 63;

// Used when a file of up to 16 colours has no usable palette (red, green, blue).
constexpr uint8_t default_palette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF}, {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF},
    {0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF}, {0x55, 0x55, 0xFF}, {0x55, 0x55, 0x55}, {0x00, 0xAA, 0x00}, {0xAA, 0x00, 0x00},
    {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

uint32_t palette_word(const uint8_t* rgb) { return uint32_t{rgb[0]} << 8 | uint32_t{rgb[1]} << 16 | uint32_t{rgb[2]} << 24; }

struct PcxHeader {
    int version;
    int bits;    // per pixel per plane
    int planes;
    int64_t width, height;
    int64_t bytes_per_line;  // per plane
    int32_t depth;           // in memory
    uint8_t palette[48];
};

tk_err parse_header(const uint8_t* bytes, PcxHeader* out)
{
    if (bytes[0] != 0x0A) return tk_make_error_text(0, "This is not a PC Paintbrush file.");
    out->version = bytes[1];
    out->bits = bytes[3];
    out->planes = bytes[65];
    int64_t xmin = tk_get_le16(bytes + 4), ymin = tk_get_le16(bytes + 6);
    int64_t xmax = tk_get_le16(bytes + 8), ymax = tk_get_le16(bytes + 10);
    if (xmax < xmin || ymax < ymin) return fmt_corrupt();
    out->width = xmax - xmin + 1;
    out->height = ymax - ymin + 1;
    out->bytes_per_line = tk_get_le16(bytes + 66);
    std::memcpy(out->palette, bytes + 16, sizeof out->palette);
    const int bits = out->bits, planes = out->planes;
    if (planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) out->depth = bits;
    else if (bits == 1 && planes == 2) out->depth = 2;
    else if (bits == 1 && (planes == 3 || planes == 4)) out->depth = 4;
    else if (bits == 8 && planes == 3) out->depth = 24;
    else return tk_make_error_text(0, "PC Paintbrush files of %d planes of %d bits cannot be loaded.", planes, bits);
    // Each plane's line must hold its part of the row.
    if (out->bytes_per_line < (out->width * bits + 7) / 8) return fmt_corrupt();
    return nullptr;
}

// Run-length decoding into whole lines (every plane of a row), runs carrying on from one line into
// the next. The compressed bytes come in blocks.
struct RleSource {
    tk_stream* stream;
    uint8_t block[65536];
    size_t at = 0, length = 0;
    int pending_count = 0;  // bytes of a run not yet given out
    uint8_t pending_value = 0;

    tk_err byte(uint8_t* out)
    {
        if (at == length) {
            TK_TRY(tk_stream_read(stream, block, sizeof block, &length));
            at = 0;
            if (!length) return tk_make_error(TK_ERR_READ);
        }
        *out = block[at++];
        return nullptr;
    }

    tk_err fill(uint8_t* line, size_t size)
    {
        size_t done = 0;
        while (done < size) {
            if (pending_count) {
                size_t count = std::min(size - done, static_cast<size_t>(pending_count));
                std::memset(line + done, pending_value, count);
                done += count;
                pending_count -= static_cast<int>(count);
                continue;
            }
            uint8_t code;
            TK_TRY(byte(&code));
            if ((code & 0xC0) == 0xC0) {
                pending_count = code & 0x3F;
                TK_TRY(byte(&pending_value));
            } else {
                line[done++] = code;
            }
        }
        return nullptr;
    }
};

// Turns the planes of one line into a stored row.
void convert_line(const PcxHeader& header, const uint8_t* line, uint8_t* row, int32_t width, size_t row_bytes)
{
    const size_t plane_bytes = static_cast<size_t>(header.bytes_per_line);
    const size_t used = static_cast<size_t>((int64_t{width} * header.bits + 7) / 8);
    if (header.planes == 1) {
        std::memcpy(row, line, used);
        pixel_order_swap(row, used, header.bits);
        if (header.bits < 8) fmt_row_clear_tail(row, row_bytes, int64_t{width} * header.bits);
        return;
    }
    if (header.depth == 24) {
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + c] = line[c * plane_bytes + static_cast<size_t>(x)];
        return;
    }
    // One-bit planes: bit p of each pixel from plane p, the first pixel in the top bit of a byte.
    std::memset(row, 0, row_bytes);
    for (int p = 0; p < header.planes; ++p) {
        const uint8_t* plane = line + p * plane_bytes;
        for (int32_t x = 0; x < width; ++x) {
            if (!(plane[x / 8] >> (7 - x % 8) & 1)) continue;
            uint32_t value = fmt_pixel_get(row, header.depth, x) | 1u << p;
            fmt_pixel_put(row, header.depth, x, value);
        }
    }
}

// The palette and the word for the information text: header palette, trailer or default.
const char* choose_palette(tk_stream* stream, int64_t file_length, const PcxHeader& header, Image* image, tk_err* out_err)
{
    *out_err = nullptr;
    if (header.depth > 8) return nullptr;
    int entries = header.bits * header.planes == 1 ? 2 : 16;
    uint8_t rgb[256 * 3] = {};
    std::memcpy(rgb, header.palette, sizeof header.palette);
    // The 256-colour table at the end belongs to 8-bit pictures only.
    if (header.version == 5 && header.depth == 8 && file_length >= header_size + trailer_size) {
        uint8_t trailer[trailer_size];
        *out_err = tk_stream_seek(stream, file_length - trailer_size);
        if (!*out_err) *out_err = tk_stream_read_all(stream, trailer, sizeof trailer);
        if (*out_err) return nullptr;
        if (trailer[0] == trailer_marker) {
            entries = 256;
            std::memcpy(rgb, trailer + 1, sizeof rgb);
        }
    }
    const bool may_use = header.version == 2 || header.version > 3;
    const bool usable = may_use && std::any_of(rgb, rgb + entries * 3, [](uint8_t v) { return v != 0; });
    const char* word = "Palette";
    if (!usable && entries <= 16) {
        word = "Default palette";
        if (header.depth == 1) {
            std::memset(rgb, 0, 3);
            std::memset(rgb + 3, 0xFF, 3);
        } else {
            std::memcpy(rgb, default_palette, sizeof default_palette);
        }
    } else if (!usable) {
        word = "No palette";
    }
    const int kept = std::min(entries, 1 << header.depth);
    for (int i = 0; i < kept; ++i) image->palette[i] = palette_word(rgb + i * 3);
    image->palette_size = kept;
    return word;
}

}  // namespace

tk_err pcx_read(tk_stream* stream, int64_t file_length, const PcxSettings& settings, FrameState** out_state,
                InfoText* out_info)
{
    *out_state = nullptr;
    uint8_t bytes[header_size];
    size_t count = 0;
    TK_TRY(tk_stream_read(stream, bytes, sizeof bytes, &count));
    if (count < 1 || bytes[0] != 0x0A) return tk_make_error_text(0, "This is not a PC Paintbrush file.");
    if (count < sizeof bytes) return fmt_corrupt();
    PcxHeader header{};
    TK_TRY(parse_header(bytes, &header));
    // Runs give at most 63 bytes for two of code: a picture larger than its data could ever give is
    // damage, not a reason to allocate. (The sizes are 16-bit, so the products fit.)
    const int64_t line_bytes = header.bytes_per_line * header.planes;
    if (line_bytes * header.height > (file_length - header_size) * (longest_run + 1) / 2) return fmt_corrupt();

    FrameState* state = nullptr;
    TK_TRY(state_create(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height), header.depth, &state));
    Image* image = state->image;
    image->x_res = settings.default_x_res;
    image->y_res = settings.default_y_res;
    image->colour_space = IMAGE_RGB;
    tk_err err = nullptr;
    const char* palette_word_text = choose_palette(stream, file_length, header, image, &err);
    info_clear(out_info);
    info_add(out_info, "PC Paintbrush file - %d\n", header.version);
    info_add(out_info, "%d x %d pixels, %d bpp\n", image->width, image->height, header.depth);
    info_add(out_info, "%d raw bpp %d plane%c\n", header.bits, header.planes, header.planes == 1 ? ' ' : 's');
    if (palette_word_text) info_add(out_info, "%s", palette_word_text);
    if (!err) err = tk_stream_seek(stream, header_size);
    if (!err) {
        err = tk_no_throw([&]() -> tk_err {
            auto source = std::make_unique<RleSource>();
            source->stream = stream;
            std::vector<uint8_t> line(static_cast<size_t>(line_bytes));
            const size_t row_bytes = static_cast<size_t>(image->row_words) * 4;
            for (int32_t y = 0; y < image->height; ++y) {
                TK_TRY(source->fill(line.data(), line.size()));
                uint8_t* row = nullptr;
                TK_TRY(image_row_write(image, y, &row));
                convert_line(header, line.data(), row, image->width, row_bytes);
                lp_progress(y + 1, image->height);
            }
            return nullptr;
        });
    }
    if (err) {
        state_destroy(&state);
        return err;
    }
    *out_state = state;
    return nullptr;
}
