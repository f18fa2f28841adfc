// GIF files: the writer and its LZW encoder.
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/gif.h"
#include "app/formats/transparency.h"

namespace {

// Codes of at most 12 bits, so the table never holds more than 4096 codes.
constexpr int32_t table_size = 4096;
// More slots than codes, so a free slot always remains and the probe loop in lzw_encode ends; with
// a prime size, stepping down by any step from 1 to 5002 visits every slot.
constexpr int32_t hash_size = 5003;
// A pixel below 256 shifted by 4 and combined with a code below 4096 gives slots below 4096,
// inside the table; pixel 3 and code 260 give 48 ^ 260 = 308.
constexpr int hash_shift = 4;
constexpr size_t sub_block_size = 254;
// Sizes are 16-bit fields of the file.
constexpr int32_t largest_side = 0xFFFF;

// Bytes collected into data sub-blocks on their way to the stream.
struct BlockWriter {
    tk_stream* stream;
    // Byte 0 takes the sub-block's length and the data bytes follow it.
    uint8_t block[sub_block_size + 1] = {};
    size_t used = 0;

    tk_err put(uint8_t byte)
    {
        block[1 + used++] = byte;
        return used == sub_block_size ? flush() : nullptr;
    }
    tk_err flush()
    {
        // An empty block writes nothing, so finish never emits the zero-length sub-block;
        // gif_write's tail supplies it.
        if (used == 0) return nullptr;
        block[0] = static_cast<uint8_t>(used);
        size_t length = used + 1;
        used = 0;
        return tk_stream_write_all(stream, block, length);
    }
};

// Codes packed least significant bit first, the code size following the table as it grows.
struct CodeWriter {
    BlockWriter out;
    int initial_bits;
    int bits;
    int32_t limit;  // the largest code of the current size (4096 once codes are 12 bits)
    uint32_t accumulator = 0;
    int pending = 0;

    // CODE is written with the current size and only then is the size changed for the codes after
    // it: with BITS 3 and LIMIT 7, a NEXT_FREE of 8 moves to 4 bits and a limit of 15.
    tk_err put(int32_t code, int32_t next_free, bool cleared)
    {
        // Fewer than 8 bits are pending before a code of at most 12 bits is added, so the
        // accumulator never holds more than 19 bits.
        accumulator |= static_cast<uint32_t>(code) << pending;
        pending += bits;
        while (pending >= 8) {
            TK_TRY(out.put(static_cast<uint8_t>(accumulator)));
            accumulator >>= 8;
            pending -= 8;
        }
        if (cleared) {
            bits = initial_bits;
            limit = (1 << bits) - 1;
        } else if (next_free > limit) {
            ++bits;
            // At 12 bits the limit becomes 4096, which NEXT_FREE never exceeds, so the size stays
            // at 12 until a clear code.
            limit = bits == 12 ? table_size : (1 << bits) - 1;
        }
        return nullptr;
    }
    tk_err finish()
    {
        // Leftover bits go out as one last byte, zero-filled above them.
        if (pending > 0) TK_TRY(out.put(static_cast<uint8_t>(accumulator)));
        accumulator = 0;
        pending = 0;
        return out.flush();
    }
};

// The pixels in the order they are written: rows top to bottom, or the four interlace passes;
// clear mask bits give the transparent index.
struct PixelSource {
    Image* image;
    Image* mask;
    int32_t transparent;  // -1 for none
    GifRowOrder rows;
    std::vector<uint8_t> line;
    int32_t x = 0;
    int32_t rows_done = 0;

    tk_err load_row()
    {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(image, rows.y, &row));
        int bits = image->bits_per_pixel;
        for (int32_t i = 0; i < image->width; ++i) line[static_cast<size_t>(i)] = static_cast<uint8_t>(fmt_pixel_get(row, bits, i));
        // Mask pixels take the transparent index only when fmt_mask_survey found a free index for
        // it.
        if (mask && transparent >= 0) {
            const uint8_t* mask_row = nullptr;
            TK_TRY(image_row_read(mask, rows.y, &mask_row));
            for (int32_t i = 0; i < image->width; ++i)
                if (!fmt_mask_solid(fmt_pixel_get(mask_row, mask->bits_per_pixel, i), mask->bits_per_pixel)) line[static_cast<size_t>(i)] = static_cast<uint8_t>(transparent);
        }
        return nullptr;
    }

    // The next pixel, or -1 after the last.
    tk_err next(int* out_pixel)
    {
        // Rows end at the image width; after the last row -1 is returned before the row order
        // advances, so no row beyond the image is read.
        if (x == image->width) {
            x = 0;
            ++rows_done;
            lp_progress(rows_done, image->height);
            if (rows_done == image->height) {
                *out_pixel = -1;
                return nullptr;
            }
            rows.advance();
            TK_TRY(load_row());
        }
        *out_pixel = line[static_cast<size_t>(x++)];
        return nullptr;
    }

};

// The LZW encoder (a hash table of 5003 slots, probing downwards), PIXELS into CODES.
tk_err lzw_encode(PixelSource* pixels, CodeWriter* codes)
{
    // With a depth of 4 the initial size is 5, giving clear 16, end 17 and first free code 18;
    // depth 1 uses minimum 2, giving clear 4.
    const int32_t clear = 1 << (codes->initial_bits - 1);
    const int32_t end = clear + 1;
    std::vector<int32_t> hash_keys(hash_size, -1);
    std::vector<int32_t> hash_codes(hash_size, 0);
    int32_t next_free = clear + 2;
    // A clear code opens the data, with CLEARED set so the size stays at its initial value.
    TK_TRY(codes->put(clear, next_free, true));
    int current = 0;
    // The first row is loaded here because PixelSource::next loads only the rows after it.
    TK_TRY(pixels->load_row());
    TK_TRY(pixels->next(&current));
    for (;;) {
        int pixel = 0;
        TK_TRY(pixels->next(&pixel));
        if (pixel < 0) break;
        // Pixel and prefix code make a unique key: pixel 3 after code 260 gives (3 << 12) + 260 =
        // 12548.
        int32_t key = (pixel << 12) + current;
        int32_t slot = (pixel << hash_shift) ^ current;
        if (hash_keys[static_cast<size_t>(slot)] == key) {
            current = hash_codes[static_cast<size_t>(slot)];
            continue;
        }
        bool found = false;
        // On a collision the probe moves down by STEP, wrapping at 0, until it finds the key or an
        // empty slot; that empty slot is where the new string is stored.
        if (hash_keys[static_cast<size_t>(slot)] >= 0) {
            int32_t step = slot == 0 ? 1 : hash_size - slot;
            do {
                slot -= step;
                if (slot < 0) slot += hash_size;
                if (hash_keys[static_cast<size_t>(slot)] == key) {
                    current = hash_codes[static_cast<size_t>(slot)];
                    found = true;
                    break;
                }
            } while (hash_keys[static_cast<size_t>(slot)] >= 0);
        }
        if (found) continue;
        // No longer match exists, so the code of the current string is written.
        TK_TRY(codes->put(current, next_free, false));
        if (next_free < table_size) {
            hash_codes[static_cast<size_t>(slot)] = next_free++;
            hash_keys[static_cast<size_t>(slot)] = key;
        } else {
            std::fill(hash_keys.begin(), hash_keys.end(), -1);
            next_free = clear + 2;
            TK_TRY(codes->put(clear, next_free, true));
        }
        // The unmatched pixel starts the next string.
        current = pixel;
    }
    // The last string is written, then the end code, then the bits still pending.
    TK_TRY(codes->put(current, next_free, false));
    TK_TRY(codes->put(end, next_free, false));
    return codes->finish();
}

void put16(uint8_t* at, int32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

tk_err gif_write(tk_stream* stream, Image* image, Image* mask)
{
    int32_t depth = image->bits_per_pixel;
    if (depth > 8) return tk_make_error(FMT_ERR_BAD_BITS);
    // Width and height are 16-bit fields of the screen and image descriptors.
    if (image->width > largest_side || image->height > largest_side) return tk_make_error_text(0, "{EGIFSIZE}");
    int32_t transparent = -1;
    bool binary = true;
    if (mask) TK_TRY(fmt_mask_survey(image, mask, &transparent, &binary));
    bool interlaced = gif_settings.interlace != 0 && image->height > 4;

    std::vector<uint8_t> head;
    // The header says GIF89a only when the graphic control extension is written, else GIF87a.
    head.insert(head.end(), {'G', 'I', 'F', '8', transparent >= 0 ? uint8_t{'9'} : uint8_t{'7'}, 'a'});
    uint8_t screen[7] = {};
    put16(screen, image->width);
    put16(screen + 2, image->height);
    // Global table flag, colour resolution and table size from the depth: depth 4 gives 0x80 |
    // 0x30 | 0x03 = 0xB3; background and aspect bytes stay 0.
    screen[4] = static_cast<uint8_t>(0x80 | (depth - 1) << 4 | (depth - 1));
    head.insert(head.end(), screen, screen + sizeof screen);
    // The table always has 1 << depth entries; entries beyond the image's palette are written
    // black, and each 0xBBGGRR00 colour becomes its red, green and blue bytes.
    for (int32_t i = 0; i < (1 << depth); ++i) {
        uint32_t colour = i < image->palette_size ? image->palette[i] : 0;
        head.insert(head.end(), {static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)});
    }
    // Graphic control extension: 4 data bytes with the transparency flag set, zero delay, the
    // transparent index, then its closing zero-length sub-block.
    if (transparent >= 0) head.insert(head.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(transparent), 0});
    // Image descriptor at position 0,0 with no local colour table; bit 6 marks interlacing.
    uint8_t descriptor[10] = {0x2C};
    put16(descriptor + 5, image->width);
    put16(descriptor + 7, image->height);
    descriptor[9] = interlaced ? 0x40 : 0;
    head.insert(head.end(), descriptor, descriptor + sizeof descriptor);
    // GIF code sizes start at 2, so a 1-bit image is coded with four roots.
    int minimum = depth == 1 ? 2 : depth;
    head.push_back(static_cast<uint8_t>(minimum));
    TK_TRY(tk_stream_write_all(stream, head.data(), head.size()));

    PixelSource pixels{image, mask, transparent, {image->height, interlaced}, std::vector<uint8_t>(static_cast<size_t>(image->width))};
    CodeWriter codes{{stream}, minimum + 1, minimum + 1, (1 << (minimum + 1)) - 1};
    TK_TRY(lzw_encode(&pixels, &codes));
    // A zero-length sub-block closes the image data, then the trailer byte ends the file.
    const uint8_t tail[2] = {0, 0x3B};
    return tk_stream_write_all(stream, tail, sizeof tail);
}
