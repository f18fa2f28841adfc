// Helpers shared by the image readers and writers: error numbers, size checks, packed-row work.
#include "app/formats/codec.h"

#include <algorithm>
#include <cstring>

#include "toolkit/base/little_endian.h"

tk_err fmt_corrupt() { return tk_make_error(FMT_ERR_CORRUPT); }

tk_err fmt_check_within(int64_t start, int64_t length, int64_t file_length)
{
    // The check is length > file_length - start, made once start is known to be within the file,
    // so no sum can overflow. Start 100 with length 50 in a 120-byte file fails, since 50 > 20.
    if (start < 0 || length < 0 || start > file_length || length > file_length - start) return fmt_corrupt();
    return nullptr;
}

tk_err fmt_check_rows_within(int64_t start, int64_t row_bytes, int64_t rows, int64_t file_length)
{
    // Dividing INT64_MAX by rows rejects products that would overflow before they are formed. Zero
    // rows check an empty span.
    if (row_bytes < 0 || rows < 0 || (rows > 0 && row_bytes > INT64_MAX / rows)) return fmt_corrupt();
    return fmt_check_within(start, row_bytes * rows, file_length);
}

void fmt_row_shift_down(uint8_t* row, size_t bytes, int bits)
{
    // Moves the row's bits BITS places toward bit 0 of byte 0 and fills the end with zeros. With
    // bits = 12, each byte takes the top nibble of the next byte as its low nibble and the low
    // nibble of the byte after as its high nibble.
    if (bits <= 0 || bytes == 0) return;
    size_t skip = static_cast<size_t>(bits / 8);
    int shift = bits % 8;
    for (size_t i = 0; i < bytes; ++i) {
        unsigned low = i + skip < bytes ? row[i + skip] : 0;
        unsigned high = i + skip + 1 < bytes ? row[i + skip + 1] : 0;
        row[i] = static_cast<uint8_t>(shift ? (low >> shift) | (high << (8 - shift)) : low);
    }
}

void fmt_row_clear_tail(uint8_t* row, size_t bytes, int64_t used_bits)
{
    // Keeps the low USED_BITS bits and zeroes the rest. For 10 bits of a 4-byte row, byte 0 and
    // the low 2 bits of byte 1 are kept, and bytes 2 and 3 are cleared.
    size_t full = static_cast<size_t>(used_bits / 8);
    if (full >= bytes) return;
    int partial = static_cast<int>(used_bits % 8);
    if (partial) row[full++] &= static_cast<uint8_t>((1u << partial) - 1);
    std::memset(row + full, 0, bytes - full);
}

uint32_t fmt_mask_scale(uint32_t value, int in_bits, int out_bits)
{
    uint64_t max_in = (uint64_t{1} << in_bits) - 1;
    uint64_t max_out = (uint64_t{1} << out_bits) - 1;
    // The bias is just under half the input range. From 8 bits to 1, 128 becomes 0 and 129 becomes
    // 1; from 1 bit to 8, 1 becomes 255.
    uint64_t bias = max_in / 2 >= 1 ? max_in / 2 - 1 : 0;
    return static_cast<uint32_t>((value * max_out + bias) / max_in);
}

uint32_t fmt_pixel_get(const uint8_t* row, int bits, int32_t x)
{
    int64_t bit = static_cast<int64_t>(x) * bits;
    const uint8_t* at = row + bit / 8;
    switch (bits) {
    case 32: return tk_get_le32(at);
    case 16: return tk_get_le16(at);
    case 8: return at[0];
    // Sub-byte pixels count from the low bits of each byte: at 2 bits, x = 5 is bits 2-3 of byte
    // 1.
    default: return (at[0] >> (bit % 8)) & ((1u << bits) - 1);
    }
}

void fmt_pixel_put(uint8_t* row, int bits, int32_t x, uint32_t value)
{
    int64_t bit = static_cast<int64_t>(x) * bits;
    uint8_t* at = row + bit / 8;
    switch (bits) {
    case 32: tk_put_le32(at, value); break;
    case 16: tk_put_le16(at, value); break;
    case 8: at[0] = static_cast<uint8_t>(value); break;
    default: {
        int shift = static_cast<int>(bit % 8);
        uint8_t field = static_cast<uint8_t>(((1u << bits) - 1) << shift);
        // Only the pixel's own bits change, and VALUE is cut to the field.
        at[0] = static_cast<uint8_t>((at[0] & ~field) | ((value << shift) & field));
    }
    }
}

void fmt_mask_row_convert(const uint8_t* in, int in_bits, uint8_t* out, int out_bits, size_t out_bytes, int32_t width)
{
    std::memset(out, 0, out_bytes);
    // Pixels beyond what OUT_BYTES can hold are dropped, and the memset leaves them and any
    // padding zero.
    int32_t room = static_cast<int32_t>(std::min<int64_t>(width, static_cast<int64_t>(out_bytes) * 8 / out_bits));
    for (int32_t x = 0; x < room; ++x) {
        uint32_t value = fmt_pixel_get(in, in_bits, x);
        fmt_pixel_put(out, out_bits, x, in_bits == out_bits ? value : fmt_mask_scale(value, in_bits, out_bits));
    }
}

void fmt_latin1_to_utf8(const char* in, char* out, size_t capacity)
{
    if (capacity == 0) return;
    size_t used = 0;
    for (; *in; ++in) {
        unsigned char c = static_cast<unsigned char>(*in);
        size_t need = c < 0x80 ? 1 : 2;
        // A character is written only whole and only with room left for the terminator. 0xE9
        // becomes C3 A9.
        if (used + need >= capacity) break;
        if (c < 0x80) {
            out[used++] = static_cast<char>(c);
        } else {
            out[used++] = static_cast<char>(0xC0 | c >> 6);
            out[used++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out[used] = '\0';
}

void fmt_utf8_to_latin1(const char* in, char* out, size_t capacity)
{
    if (capacity == 0) return;
    size_t used = 0;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(in);
    while (*at && used + 1 < capacity) {
        uint32_t code = *at;
        int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        // Keeps the payload bits of a lead byte (0x1F, 0x0F or 0x07). Continuation bytes are then
        // taken only while they match 10xxxxxx. C3 A9 gives 0xE9, and codes above 0xFF become '?'.
        if (extra) code &= 0x3F >> extra;
        ++at;
        for (int i = 0; i < extra && (*at & 0xC0) == 0x80; ++i) code = code << 6 | (*at++ & 0x3F);
        out[used++] = code < 0x100 ? static_cast<char>(code) : '?';
    }
    out[used] = '\0';
}
