// GIF files: the header and image blocks, and the LZW decoder.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/gif.h"

GifSettings gif_settings = GIF_DEFAULTS;

namespace {

constexpr int32_t table_size = 4096;  // codes of at most 12 bits
constexpr int32_t largest_code_bits = 12;

// The next byte; the end of the file here is damage.
tk_err next_byte(tk_stream* stream, int* out_byte)
{
    TK_TRY(tk_stream_getc(stream, out_byte));
    return *out_byte < 0 ? fmt_corrupt() : nullptr;
}

// Exactly LENGTH bytes; a file that ends first is damaged.
tk_err read_exact(tk_stream* stream, void* out, size_t length)
{
    size_t count = 0;
    TK_TRY(tk_stream_read(stream, out, length, &count));
    return count < length ? fmt_corrupt() : nullptr;
}

tk_err skip_sub_blocks(tk_stream* stream)
{
    for (;;) {
        int length = 0;
        TK_TRY(next_byte(stream, &length));
        if (length == 0) return nullptr;
        TK_TRY(tk_stream_seek_by(stream, length));
    }
}

tk_err read_palette(tk_stream* stream, int32_t entries, uint32_t* out_palette)
{
    uint8_t bytes[256 * 3];
    TK_TRY(read_exact(stream, bytes, static_cast<size_t>(entries) * 3));
    for (int32_t i = 0; i < entries; ++i)
        out_palette[i] = uint32_t{bytes[i * 3]} << 8 | uint32_t{bytes[i * 3 + 1]} << 16 | uint32_t{bytes[i * 3 + 2]} << 24;
    return nullptr;
}

// Codes packed least significant bit first into the bytes of the data sub-blocks.
struct CodeReader {
    tk_stream* stream;
    uint8_t block[256] = {};
    int block_length = 0;
    int block_position = 0;
    uint32_t bits = 0;
    int bit_count = 0;
    bool ended = false;  // a zero-length sub-block closed the data

    // The next code of SIZE bits, or -1 once the data has ended.
    tk_err next(int size, int* out_code)
    {
        while (bit_count < size) {
            if (block_position == block_length) {
                if (!ended) {
                    int length = 0;
                    TK_TRY(next_byte(stream, &length));
                    if (length == 0) ended = true;
                    else TK_TRY(read_exact(stream, block, static_cast<size_t>(length)));
                    block_length = length;
                    block_position = 0;
                }
                if (ended) {
                    *out_code = -1;
                    return nullptr;
                }
            }
            bits |= uint32_t{block[block_position++]} << bit_count;
            bit_count += 8;
        }
        *out_code = static_cast<int>(bits & ((1u << size) - 1));
        bits >>= size;
        bit_count -= size;
        return nullptr;
    }

    // Passes over what is left of the data, up to its closing zero-length sub-block.
    tk_err skip_rest() { return ended ? nullptr : skip_sub_blocks(stream); }
};

// Takes decoded pixels row by row, in interlaced order when asked, into the image and its mask.
struct PixelSink {
    Image* image;
    Image* mask;  // 1-bit, or null
    int32_t transparent_index;
    GifRowOrder rows;
    std::vector<uint16_t> line;  // the row's values as decoded, before they are cut to the depth
    int32_t x = 0;
    int32_t rows_done = 0;

    bool complete() const { return rows_done >= image->height; }

    tk_err put(uint16_t value)
    {
        line[static_cast<size_t>(x++)] = value;
        return x == image->width ? end_row() : nullptr;
    }

    // A row the data left half done keeps what it got; the rest is clear in the mask.
    tk_err finish_partial()
    {
        if (x == 0 || complete()) return nullptr;
        int32_t filled = x;
        std::fill(line.begin() + filled, line.end(), 0);
        return end_row(filled);
    }

    tk_err end_row(int32_t filled = -1)
    {
        if (filled < 0) filled = image->width;
        int bits = image->bits_per_pixel;
        uint32_t keep = (1u << bits) - 1;  // codes beyond the palette's depth lose their high bits
        uint8_t* row = nullptr;
        TK_TRY(image_row_write(image, rows.y, &row));
        if (bits == 8) {
            for (int32_t i = 0; i < image->width; ++i) row[i] = static_cast<uint8_t>(line[static_cast<size_t>(i)]);
        } else {
            std::memset(row, 0, static_cast<size_t>(image->row_words) * 4);
            for (int32_t i = 0; i < image->width; ++i) fmt_pixel_put(row, bits, i, line[static_cast<size_t>(i)] & keep);
        }
        if (mask) {
            uint8_t* bits_row = nullptr;
            TK_TRY(image_row_write(mask, rows.y, &bits_row));
            std::memset(bits_row, 0, static_cast<size_t>(mask->row_words) * 4);
            for (int32_t i = 0; i < filled; ++i)
                if (line[static_cast<size_t>(i)] != transparent_index) bits_row[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
        }
        x = 0;
        ++rows_done;
        lp_progress(rows_done, image->height);
        rows.advance();
        return nullptr;
    }
};

// The LZW decoder: codes from READER into SINK until the end code, the end of the data, or a
// complete picture.
tk_err lzw_decode(tk_stream* stream, PixelSink* sink)
{
    int minimum = 0;
    TK_TRY(next_byte(stream, &minimum));
    // Roots, clear and end code must leave room in a 12-bit table.
    if (minimum < 1 || minimum > 11) return fmt_corrupt();
    const int clear = 1 << minimum;
    const int end = clear + 1;
    std::vector<uint16_t> prefix(table_size), suffix(table_size), stack(table_size + 1);
    CodeReader reader{stream};
    // A stream that does not begin with a clear code starts as if it had.
    int size = minimum + 1;
    int next_free = clear + 2;
    int previous = -1;
    int first = 0;
    while (!sink->complete()) {
        int code = 0;
        TK_TRY(reader.next(size, &code));
        if (code < 0 || code == end) break;
        if (code == clear) {
            size = minimum + 1;
            next_free = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // Nothing is defined yet beyond the roots.
            if (code > clear) return fmt_corrupt();
            TK_TRY(sink->put(static_cast<uint16_t>(code)));
            previous = first = code;
            continue;
        }
        // Only the code about to be defined may be used before its definition.
        if (code > next_free) return fmt_corrupt();
        int depth = 0;
        int walk = code;
        if (code == next_free) {
            stack[static_cast<size_t>(depth++)] = static_cast<uint16_t>(first);
            walk = previous;
        }
        while (walk > clear) {
            stack[static_cast<size_t>(depth++)] = suffix[static_cast<size_t>(walk)];
            walk = prefix[static_cast<size_t>(walk)];
        }
        first = walk;
        stack[static_cast<size_t>(depth++)] = static_cast<uint16_t>(walk);
        while (depth > 0 && !sink->complete()) TK_TRY(sink->put(stack[static_cast<size_t>(--depth)]));
        if (next_free < table_size) {
            prefix[static_cast<size_t>(next_free)] = static_cast<uint16_t>(previous);
            suffix[static_cast<size_t>(next_free)] = static_cast<uint16_t>(first);
            ++next_free;
            if (next_free == (1 << size) && size < largest_code_bits) ++size;
        }
        previous = code;
    }
    TK_TRY(sink->finish_partial());
    // A picture that is whole keeps it even when the file ends in its trailing data.
    tk_err err = reader.skip_rest();
    return sink->complete() ? nullptr : err;
}

void describe(const GifFrameState& state, int32_t depth, InfoText* out)
{
    info_clear(out);
    info_add(out, "GIF file\n");
    info_add(out, "%d x %d pixels, %d bpp\n", state.width, state.height, depth);
    info_add(out, "Palette entries %d\n", state.palette_entries);
    info_add(out, "Interlace %s\n", state.packed & 0x40 ? "Yes" : "No");
    info_add(out, "Transparency %s (%d)", state.transparent ? "Yes" : "No", state.transparent_index);
}

}  // namespace

int32_t gif_depth_of(int32_t entries)
{
    if (entries <= 2) return 1;
    if (entries <= 4) return 2;
    if (entries <= 16) return 4;
    return 8;
}

tk_err gif_read_header(tk_stream* stream, GifHeader* out_header)
{
    uint8_t signature[6];
    size_t count = 0;
    TK_TRY(tk_stream_read(stream, signature, sizeof signature, &count));
    if (count < sizeof signature || (std::memcmp(signature, "GIF87a", 6) != 0 && std::memcmp(signature, "GIF89a", 6) != 0))
        return tk_make_error(FMT_ERR_NOT_TYPE);
    uint8_t screen[7];
    TK_TRY(read_exact(stream, screen, sizeof screen));
    int packed = screen[4];
    out_header->palette_entries = 2 << (packed & 7);
    if (packed & 0x80) return read_palette(stream, out_header->palette_entries, out_header->palette);
    // No table at all: greys from black to white stand in, so that the picture can be seen.
    for (int32_t i = 0; i < out_header->palette_entries; ++i) {
        uint32_t grey = static_cast<uint32_t>(i * 255 / (out_header->palette_entries - 1));
        out_header->palette[i] = grey << 8 | grey << 16 | grey << 24;
    }
    return nullptr;
}

tk_err gif_next_image(tk_stream* stream, const GifHeader& header, GifFrameState* out_state, bool* out_found)
{
    *out_found = false;
    std::memset(out_state, 0, sizeof *out_state);
    for (;;) {
        int block = 0;
        TK_TRY(tk_stream_getc(stream, &block));
        if (block < 0 || block == 0x3B) return nullptr;
        if (block == 0x2C) {
            uint8_t descriptor[9];
            TK_TRY(read_exact(stream, descriptor, sizeof descriptor));
            out_state->left = descriptor[0] | descriptor[1] << 8;
            out_state->top = descriptor[2] | descriptor[3] << 8;
            out_state->width = descriptor[4] | descriptor[5] << 8;
            out_state->height = descriptor[6] | descriptor[7] << 8;
            out_state->packed = descriptor[8];
            if (out_state->packed & 0x80) {
                out_state->palette_entries = 2 << (out_state->packed & 7);
                TK_TRY(read_palette(stream, out_state->palette_entries, out_state->palette));
            } else {
                out_state->palette_entries = header.palette_entries;
                std::copy(header.palette, header.palette + 256, out_state->palette);
            }
            *out_found = true;
            return nullptr;
        }
        if (block != 0x21) continue;  // stray bytes between blocks are passed over
        int label = 0;
        TK_TRY(next_byte(stream, &label));
        if (label == 0xF9) {
            // The graphic control extension: its first sub-block holds the transparency.
            int length = 0;
            TK_TRY(next_byte(stream, &length));
            uint8_t control[255];
            TK_TRY(read_exact(stream, control, static_cast<size_t>(length)));
            if (length >= 4) {
                out_state->transparent = control[0] & 1;
                out_state->transparent_index = control[3];
            }
            if (length == 0) continue;  // that zero length already closed the extension
        }
        // Every extension, known or not, is a run of sub-blocks.
        TK_TRY(skip_sub_blocks(stream));
    }
}

tk_err gif_skip_image(tk_stream* stream)
{
    int minimum = 0;
    TK_TRY(next_byte(stream, &minimum));
    return skip_sub_blocks(stream);
}

tk_err gif_decode(tk_stream* stream, const GifFrameState& state, int64_t file_length, int32_t x_res, int32_t y_res,
                  FrameState** out_state, InfoText* out_info)
{
    *out_state = nullptr;
    if (state.width < 1 || state.height < 1) return fmt_corrupt();
    // Even the best compression gives fewer than 4096 pixels a byte of data: a large picture that
    // far beyond its file is damage, not something to allocate.
    int64_t pixels = int64_t{state.width} * state.height;
    int64_t position = 0;
    TK_TRY(tk_stream_tell(stream, &position));
    if (pixels > (int64_t{1} << 24) && pixels / table_size > file_length - position) return fmt_corrupt();
    int32_t depth = gif_depth_of(state.palette_entries);
    FrameState* frame_state = nullptr;
    TK_TRY(state_create_masked(state.width, state.height, depth, state.transparent ? 1 : 0, &frame_state));
    Image* image = frame_state->image;
    image->x_res = x_res;
    image->y_res = y_res;
    image->colour_space = IMAGE_RGB;
    image->palette_size = state.palette_entries;
    std::copy(state.palette, state.palette + state.palette_entries, image->palette);
    if (frame_state->mask) {
        frame_state->mask->x_res = x_res;
        frame_state->mask->y_res = y_res;
    }
    PixelSink sink{image, frame_state->mask, state.transparent_index, {state.height, (state.packed & 0x40) != 0}, {}};
    sink.line.assign(static_cast<size_t>(state.width), 0);
    tk_err err = lzw_decode(stream, &sink);
    if (err) {
        state_destroy(&frame_state);
        return err;
    }
    describe(state, depth, out_info);
    *out_state = frame_state;
    return nullptr;
}
