// PC Paintbrush files: the writer and its run-length coder.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/pcx.h"
#include "app/image/palette.h"
#include "toolkit/base/little_endian.h"

namespace {

// Runs are kept short (15) so that files stay readable by the simplest decoders.
constexpr int longest_written_run = 15;

// One pending run, carried across rows and planes; output gathered in a buffer.
struct RleCoder {
    tk_stream* stream;
    // Coded bytes waiting to be written; emit flushes them once they reach 64 KiB.
    std::vector<uint8_t> out;
    // The byte of the pending run; -1 before the first byte, so it matches none.
    int value = -1;
    // Length of the pending run, 0 to 15; 0 only before the first put and after an emit.
    int count = 0;

    // Writes the pending run: four bytes of 0x41 give 0xC4 0x41, a single 0x41 stays 0x41, and a
    // single 0xC5 becomes 0xC1 0xC5, because a lone byte with both top bits set would be read as a
    // count.
    tk_err emit()
    {
        if (count > 1 || (value & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | count));
        if (count) out.push_back(static_cast<uint8_t>(value));
        count = 0;
        if (out.size() >= 65536) return flush();
        return nullptr;
    }
    tk_err put(uint8_t byte)
    {
        // A run stops growing at 15, so the 16th equal byte starts a new run.
        if (count && byte == value && count < longest_written_run) {
            ++count;
            return nullptr;
        }
        if (count) TK_TRY(emit());
        value = byte;
        count = 1;
        return nullptr;
    }
    tk_err put_all(const uint8_t* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i) TK_TRY(put(bytes[i]));
        return nullptr;
    }
    tk_err flush()
    {
        tk_err err = tk_stream_write_all(stream, out.data(), out.size());
        out.clear();
        return err;
    }
    // Must be called once after the last row, or the pending run and the buffered bytes are never
    // written.
    tk_err finish()
    {
        if (count) TK_TRY(emit());
        return flush();
    }
};

// Four one-bit planes of a 4-bit row: byte i of plane p holds bit p of pixels 8i to 8i + 7, the
// first in the top bit.
void split_planes(const uint8_t* row, int32_t width, size_t plane_bytes, uint8_t* out)
{
    // Example: pixel 10 (binary 1010) at x = 9 sets bit 0x40 of byte 1 in planes 1 and 3.
    std::memset(out, 0, plane_bytes * 4);
    for (int32_t x = 0; x < width; ++x) {
        uint32_t pixel = fmt_pixel_get(row, 4, x);
        for (int p = 0; p < 4; ++p)
            if (pixel >> p & 1) out[p * plane_bytes + static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
}

}  // namespace

tk_err pcx_write(tk_stream* stream, Image* image)
{
    const int32_t depth = image->bits_per_pixel;
    if (depth > 8) return tk_make_error(FMT_ERR_BAD_BITS);
    // 4-bit images are stored as four one-bit planes, others as one plane of their own depth; a
    // 4-bit image 10 pixels wide gives bytes_per_line (10 + 7) / 8 = 2 and lines of 8 bytes.
    const int bits = depth == 4 ? 1 : depth;
    const int planes = depth == 4 ? 4 : 1;
    const int64_t bytes_per_line = (int64_t{image->width} * bits + 7) / 8;
    // Every size goes into a 16-bit field.
    if (image->width > 65536 || image->height > 65536 || bytes_per_line > 65535)
        return tk_make_error_text(0, "Image too large to save in a PCX file.");
    uint8_t header[128] = {};
    header[0] = 0x0A;
    // Version 5 marks the 8-bit files that carry the trailer palette, which the reader seeks only
    // for version 5.
    header[1] = depth == 8 ? 5 : 2;
    header[2] = 1;
    header[3] = static_cast<uint8_t>(bits);
    // The minimum corners at offsets 4 and 6 stay 0, so these hold width and height minus 1.
    tk_put_le16(header + 8, static_cast<uint32_t>(image->width - 1));
    tk_put_le16(header + 10, static_cast<uint32_t>(image->height - 1));
    // Resolutions are clamped into the 16-bit fields; this program's reader takes its resolution
    // from the settings instead.
    tk_put_le16(header + 12, static_cast<uint32_t>(std::clamp(image->x_res, 0, 65535)));
    tk_put_le16(header + 14, static_cast<uint32_t>(std::clamp(image->y_res, 0, 65535)));
    // The header palette holds at most 16 entries; 8-bit images use the trailer.
    if (depth < 8) {
        for (int i = 0; i < 16 && i < image->palette_size; ++i) {
            header[16 + i * 3] = static_cast<uint8_t>(palette_red(image->palette[i]));
            header[17 + i * 3] = static_cast<uint8_t>(palette_green(image->palette[i]));
            header[18 + i * 3] = static_cast<uint8_t>(palette_blue(image->palette[i]));
        }
    }
    header[65] = static_cast<uint8_t>(planes);
    tk_put_le16(header + 66, static_cast<uint32_t>(bytes_per_line));
    tk_put_le16(header + 68, 1);
    tk_put_le16(header + 70, 640);
    tk_put_le16(header + 72, 480);
    TK_TRY(tk_stream_write_all(stream, header, sizeof header));

    // One coder for the whole picture, so runs continue from one row and plane into the next, as
    // the reader expects.
    RleCoder coder{stream, {}};
    const size_t line_bytes = static_cast<size_t>(bytes_per_line);
    std::vector<uint8_t> line(line_bytes * planes);
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(image, y, &row));
        if (depth == 4) {
            split_planes(row, image->width, line_bytes, line.data());
        } else {
            std::memcpy(line.data(), row, line_bytes);
            if (depth < 8) {
                // Bits past the last pixel are zeroed before the pixel order is swapped for the
                // file.
                fmt_row_clear_tail(line.data(), line_bytes, int64_t{image->width} * depth);
                pixel_order_swap(line.data(), line_bytes, depth);
            }
        }
        TK_TRY(coder.put_all(line.data(), line.size()));
        lp_progress(y + 1, image->height);
    }
    TK_TRY(coder.finish());
    if (depth != 8) return nullptr;
    // The marker 12 and then 256 red, green, blue entries; entries past the palette size stay 0.
    uint8_t trailer[769] = {12};
    for (int i = 0; i < image->palette_size && i < 256; ++i) {
        trailer[1 + i * 3] = static_cast<uint8_t>(palette_red(image->palette[i]));
        trailer[2 + i * 3] = static_cast<uint8_t>(palette_green(image->palette[i]));
        trailer[3 + i * 3] = static_cast<uint8_t>(palette_blue(image->palette[i]));
    }
    return tk_stream_write_all(stream, trailer, sizeof trailer);
}
