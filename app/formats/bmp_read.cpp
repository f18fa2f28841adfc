// Windows and OS/2 bitmaps: the reader.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/bmp.h"
#include "app/formats/codec.h"
#include "app/formats/profile.h"
#include "app/image/palette.h"

// Read by bmp_read for the resolution fallbacks; the BMP configuration keys write straight into
// these fields.
BmpSettings bmp_settings = BMP_DEFAULTS;

namespace {

// Compression codes that can be decoded; higher codes are only named, in the info text and in the
// error.
enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };
// With this colour space and a 124-byte header, the profile stored in the file is read, described
// and attached to the image.
constexpr uint32_t colour_space_mbed = 0x4D424544;
// Stated header sizes above this are treated as damage; of the accepted sizes, only the first 124
// bytes are kept.
constexpr int32_t largest_header = 4096;

// Little-endian reads. The top byte is widened to uint32_t before the shift by 24 so the result
// stays unsigned; the bytes 28 00 00 00 give 40.
uint32_t word_at(const uint8_t* at) { return at[0] | (at[1] << 8) | (at[2] << 16) | (uint32_t{at[3]} << 24); }
uint32_t half_at(const uint8_t* at) { return at[0] | (at[1] << 8); }

// One colour component of a bit-field pixel.
struct Field {
    uint32_t mask;
    int shift;  // lowest set bit of the mask
    int width;  // set bits from there to the highest
};

Field field_of(uint32_t mask)
{
    // Example: mask 0x03E0 gives shift 5 and width 5. Clear bits inside the mask still count
    // towards the width. A zero mask gives width 0, which component turns into 0.
    Field field{mask, 0, 0};
    if (!mask) return field;
    while (!(mask >> field.shift & 1)) ++field.shift;
    int top = 31;
    while (!(mask >> top & 1)) --top;
    field.width = top - field.shift + 1;
    return field;
}

// The component of PIXEL selected by FIELD as a value of BITS bits: wider fields keep their top
// bits, narrower ones are scaled up so that full scale stays full scale.
uint32_t component(uint32_t pixel, const Field& field, int bits)
{
    if (!field.width) return 0;
    uint32_t value = (pixel & field.mask) >> field.shift;
    // Example at 8 bits: a 5-bit value of 31 becomes (31*255+15)/31 = 255, and 16 becomes
    // (4080+15)/31 = 132. A 10-bit value of 1023 keeps its top 8 bits, 255.
    if (field.width >= bits) return value >> (field.width - bits);
    uint32_t max_in = (1u << field.width) - 1;
    return (value * ((1u << bits) - 1) + max_in / 2) / max_in;
}

// Everything the headers say.
struct BmpInfo {
    // Set for the 12-byte header, which has 16-bit sizes and depth and no compression, masks or
    // palette count.
    bool os2;
    uint32_t header_size;
    int32_t width, height;
    bool top_down;
    int32_t bits;
    uint32_t compression;
    // Signed pixels per metre; 0 when the header is too short to hold them, which dpi_of turns
    // into the configured default.
    int64_t x_ppm, y_ppm;
    uint32_t colours_used;
    uint32_t masks[3];
    // Set for headers of 52 bytes or more. Shorter headers with bit fields have the three masks as
    // separate words after the header.
    bool masks_in_header;
    uint32_t alpha_mask;  // headers from 56 bytes on; used for 32-bit pixels only
    uint32_t colour_space;
    uint32_t intent;
    uint32_t profile_offset, profile_size;
    // Every entry is counted here and passed over in the stream, even beyond 256.
    // palette_entry_size is 3 for OS/2 and 4 otherwise.
    int64_t palette_entries;  // entries in the file
    int32_t palette_entry_size;
};

const char* compression_name(uint32_t compression)
{
    // Codes 4 and 5 only ever appear here as names; parse_header refuses to decode them.
    static const char* const names[] = {"None", "RLE8", "RLE4", "BI_BITFIELDS", "BI_JPEG", "BI_PNG"};
    return compression < 6 ? names[compression] : "Unknown";
}

tk_err parse_header(const uint8_t* bytes, uint32_t size, BmpInfo* info)
{
    // Fields that SIZE does not reach keep their zero values, because bmp_read starts from
    // BmpInfo{} and read_headers zero-fills BYTES. After the fields are read, the depth,
    // dimensions and compression are checked and the palette length is derived.
    info->header_size = size;
    if (size == 12) {
        info->os2 = true;
        info->width = static_cast<int32_t>(half_at(bytes + 4));
        info->height = static_cast<int32_t>(half_at(bytes + 6));
        info->bits = static_cast<int32_t>(half_at(bytes + 10));
    } else {
        int32_t height = static_cast<int32_t>(word_at(bytes + 8));
        info->width = static_cast<int32_t>(word_at(bytes + 4));
        // INT32_MIN has no positive counterpart, so negating it for a top-down picture would
        // overflow.
        if (height == INT32_MIN) return fmt_corrupt();
        info->top_down = height < 0;
        info->height = height < 0 ? -height : height;
        info->bits = static_cast<int32_t>(half_at(bytes + 14));
        if (size >= 20) info->compression = word_at(bytes + 16);
        if (size >= 32) {
            // Cast to int32_t first so that a negative stored value stays negative, and dpi_of
            // then falls back.
            info->x_ppm = static_cast<int32_t>(word_at(bytes + 24));
            info->y_ppm = static_cast<int32_t>(word_at(bytes + 28));
        }
        if (size >= 36) info->colours_used = word_at(bytes + 32);
        // Headers from 52 bytes on carry the masks themselves.
        if (size >= 52) {
            info->masks_in_header = true;
            for (int i = 0; i < 3; ++i) info->masks[i] = word_at(bytes + 40 + 4 * i);
        }
        if (size >= 56) info->alpha_mask = word_at(bytes + 52);
        if (size >= 60) info->colour_space = word_at(bytes + 56);
        if (size >= 124) {
            info->intent = word_at(bytes + 108);
            info->profile_offset = word_at(bytes + 112);
            info->profile_size = word_at(bytes + 116);
        }
    }
    switch (info->bits) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: return fmt_corrupt();
    }
    // Also catches 32-bit widths that turn negative when read as int32_t.
    if (info->width < 1 || info->height < 1) return fmt_corrupt();
    // Bit fields need 16 or 32 bits, and each RLE mode needs its own depth, so RLE4 at 8 bits is
    // refused.
    bool decodable = info->compression == BI_RGB || (info->compression == BI_RLE8 && info->bits == 8) ||
                     (info->compression == BI_RLE4 && info->bits == 4) ||
                     (info->compression == BI_BITFIELDS && (info->bits == 16 || info->bits == 32));
    if (!decodable) {
        // A decodable code used with the wrong depth is damage; codes from 4 upward get a message
        // naming them.
        if (info->compression <= BI_BITFIELDS) return fmt_corrupt();
        return tk_make_error_text(0, "Bitmaps compressed as %s cannot be loaded.", compression_name(info->compression));
    }
    if (info->os2) {
        info->palette_entry_size = 3;
        // OS/2 palettes always hold the full 2^bits entries, and none above 8 bits.
        info->palette_entries = info->bits <= 8 ? int64_t{1} << info->bits : 0;
    } else {
        info->palette_entry_size = 4;
        // A colours-used count of 0 means 2^bits entries at depths up to 8; above 8 bits the count
        // is taken as given. So 8 bits with 0 used gives 256 entries, and 4 bits with 6 used gives
        // 6.
        info->palette_entries = info->colours_used || info->bits > 8 ? info->colours_used : int64_t{1} << info->bits;
    }
    return nullptr;
}

void describe(const BmpInfo& info, const char* profile_description, InfoText* out)
{
    // OS/2 bitmaps get only the size and depth. The colour space is named only for 108- and
    // 124-byte headers, and the rendering intent only for 124.
    info_clear(out);
    if (info.os2) {
        info_add(out, "OS2 bit map file\n");
        info_add(out, "%d x %d pixels, %d bpp\n", info.width, info.height, info.bits);
        return;
    }
    switch (info.header_size) {
    case 40: info_add(out, "Windows 3 bit map\n"); break;
    case 108: info_add(out, "Windows 4 bit map\n"); break;
    case 124: info_add(out, "Windows 5 bit map\n"); break;
    default: info_add(out, "Unknown version Windows bit map\n"); break;
    }
    info_add(out, "%d x %d pixels, %d bpp\n", info.width, info.height, info.bits);
    if (info.bits <= 8) info_add(out, "Palette entries %d.\n", info.colours_used ? static_cast<int>(info.colours_used) : 1 << info.bits);
    info_add(out, "Compression %s\n", compression_name(info.compression));
    if (info.header_size == 108 || info.header_size == 124) {
        switch (info.colour_space) {
        case 0: info_add(out, "Colour space RGB calibrated\n"); break;
        case 0x73524742: info_add(out, "Colour space sRGB\n"); break;
        case 0x57696E20: info_add(out, "Windows default colour space\n"); break;
        case 0x4C494E4B: info_add(out, "Colour profile linked\n"); break;
        case colour_space_mbed: info_add(out, "Colour profile: %s\n", profile_description); break;
        default: info_add(out, "No or unknown colour space\n"); break;
        }
    }
    if (info.header_size == 124) {
        switch (info.intent) {
        case 8: info_add(out, "Rendering intent: Match\n"); break;
        case 1: info_add(out, "Rendering intent: Graphic\n"); break;
        case 2: info_add(out, "Rendering intent: Proof\n"); break;
        case 4: info_add(out, "Rendering intent: Picture\n"); break;
        default: info_add(out, "Rendering intent: Unknown\n"); break;
        }
    }
}

int32_t dpi_of(int64_t pixels_per_metre, int32_t fallback)
{
    // Rounded, so that a resolution written by bmp_write reads back unchanged.
    int64_t dpi = (pixels_per_metre * 254 + 5000) / 10000;
    return pixels_per_metre > 0 && dpi >= 1 && dpi <= INT32_MAX ? static_cast<int32_t>(dpi) : fallback;
}

int32_t image_row_of(const BmpInfo& info, int64_t file_row)
{
    // Bottom-up files store the last picture row first, so with height 10, file row 0 becomes
    // image row 9.
    return static_cast<int32_t>(info.top_down ? file_row : info.height - 1 - file_row);
}

// Turns one stored row into the in-memory layout, in place (both have the same length). With an
// alpha field (32-bit pixels only) each pixel's alpha goes to ALPHA.
void convert_row(const BmpInfo& info, const Field fields[4], uint8_t* row, uint8_t* alpha)
{
    int32_t width = info.width;
    switch (info.bits) {
    case 1: case 2: case 4:
        // Swaps the pixel order inside each byte for the in-memory layout. Only bytes holding
        // pixels are touched, not the padding: width 10 at 4 bits swaps 5 bytes.
        pixel_order_swap(row, static_cast<size_t>((int64_t{width} * info.bits + 7) / 8), info.bits);
        break;
    case 16:
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel = half_at(row + x * 2);
            // Repacks each pixel as three 5-bit components with the first field lowest: the field
            // of the top mask (0x7C00 by default) moves to bits 0-4.
            uint32_t out = component(pixel, fields[0], 5) | component(pixel, fields[1], 5) << 5 |
                           component(pixel, fields[2], 5) << 10;
            row[x * 2] = static_cast<uint8_t>(out);
            row[x * 2 + 1] = static_cast<uint8_t>(out >> 8);
        }
        break;
    case 24:
        // Swaps the outer bytes of each stored three-byte pixel, turning its blue, green, red
        // order round.
        for (uint8_t* pixel = row; pixel < row + static_cast<size_t>(width) * 3; pixel += 3) std::swap(pixel[0], pixel[2]);
        break;
    case 32:
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* at = row + static_cast<size_t>(x) * 4;
            uint32_t pixel = word_at(at);
            // Bytes 0-2 get one component each and byte 3 is cleared; alpha goes to the separate
            // buffer, not into the pixel.
            at[0] = static_cast<uint8_t>(component(pixel, fields[0], 8));
            at[1] = static_cast<uint8_t>(component(pixel, fields[1], 8));
            at[2] = static_cast<uint8_t>(component(pixel, fields[2], 8));
            at[3] = 0;
            if (alpha) alpha[x] = static_cast<uint8_t>(component(pixel, fields[3], 8));
        }
        break;
    default: break;
    }
}

// The rows, and with MASK (an 8-bit mask for the alpha field) the alpha of each pixel; *OUT_SEEN
// tells whether any pixel had alpha other than 0.
tk_err read_uncompressed(tk_stream* stream, const BmpInfo& info, const Field fields[4], Image* image, Image* mask,
                         bool* out_seen)
{
    // Reads row_words*4 bytes per row, which matches the file's rows padded to whole 32-bit words,
    // so each row is read straight into the image row and converted there.
    size_t row_bytes = static_cast<size_t>(image->row_words) * 4;
    // One byte per pixel across the whole padded mask row. convert_row writes only the first width
    // bytes, so the padding stays 0.
    std::vector<uint8_t> alpha(mask ? static_cast<size_t>(mask->row_words) * 4 : 0);
    for (int64_t i = 0; i < info.height; ++i) {
        uint8_t* row = nullptr;
        // Rows arrive in file order and are placed through image_row_of, so a bottom-up file fills
        // the image from its last row upwards.
        TK_TRY(image_row_write(image, image_row_of(info, i), &row));
        TK_TRY(tk_stream_read_all(stream, row, row_bytes));
        convert_row(info, fields, row, mask ? alpha.data() : nullptr);
        if (mask) {
            uint8_t* out = nullptr;
            TK_TRY(image_row_write(mask, image_row_of(info, i), &out));
            std::memcpy(out, alpha.data(), alpha.size());
            *out_seen = *out_seen || std::any_of(alpha.begin(), alpha.end(), [](uint8_t value) { return value != 0; });
        }
        // Progress counts the rows read so far, so it reports 1 of 10 after the first row of a
        // 10-row picture.
        lp_progress(i + 1, info.height);
    }
    return nullptr;
}

// Run-length decoding of 8-bit and 4-bit bitmaps into rows that start out clear.
struct RleDecoder {
    const BmpInfo& info;
    Image* image;
    tk_stream* stream;
    // The current image row: put fills it, end_row copies it out and then zeroes it, so pixels
    // that are skipped stay 0.
    std::vector<uint8_t> line;
    int64_t x = 0, y = 0;  // y counts rows from the first stored one
    // Rows into which put stored nothing are never written and keep the contents they had when the
    // image was created.
    bool dirty = false;

    tk_err next_byte(int* out)
    {
        // A negative getc result means the data ran out; it becomes a read error, so truncated run
        // data stops the decode.
        TK_TRY(tk_stream_getc(stream, out));
        return *out < 0 ? tk_make_error(TK_ERR_READ) : nullptr;
    }

    void put(uint32_t value)
    {
        // Pixels past the width or below the last row are counted and dropped. At 4 bits an even x
        // takes the low nibble of its byte: x 0 goes to bits 0-3 and x 1 to bits 4-7.
        if (x < info.width && y < info.height) {
            if (info.bits == 8) line[static_cast<size_t>(x)] = static_cast<uint8_t>(value);
            else line[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>((value & 15) << (x & 1) * 4);
            dirty = true;
        }
        ++x;
    }

    tk_err end_row()
    {
        // Writes the row only if something was put into it; y counts stored rows, and image_row_of
        // maps it for bottom-up files.
        if (dirty) {
            uint8_t* row = nullptr;
            TK_TRY(image_row_write(image, image_row_of(info, y), &row));
            std::memcpy(row, line.data(), line.size());
            std::fill(line.begin(), line.end(), 0);
            dirty = false;
        }
        return nullptr;
    }

    tk_err absolute_run(int count)
    {
        // Absolute mode: COUNT literal pixels (3 to 255), with the data padded to an even number
        // of bytes. At 4 bits each byte's high nibble comes first, so 5 pixels take 3 bytes plus
        // one pad byte.
        int bytes = info.bits == 8 ? count : (count + 1) / 2;
        uint8_t data[255];
        TK_TRY(tk_stream_read_all(stream, data, static_cast<size_t>(bytes)));
        if (info.bits == 8) {
            for (int i = 0; i < count; ++i) put(data[i]);
        } else {
            for (int i = 0; i < count; ++i) put(i % 2 ? data[i / 2] & 15 : data[i / 2] >> 4);
        }
        if (bytes % 2) {
            int pad;
            TK_TRY(next_byte(&pad));
        }
        return nullptr;
    }

    tk_err run()
    {
        // The row buffer starts cleared and is as long as the padded image row.
        line.assign(static_cast<size_t>(image->row_words) * 4, 0);
        for (;;) {
            int count, value;
            TK_TRY(next_byte(&count));
            TK_TRY(next_byte(&value));
            if (count > 0) {
                // Encoded mode: COUNT pixels of VALUE. At 4 bits the pixels alternate between its
                // high and low nibbles, so count 3 of 0x12 gives 1, 2, 1.
                for (int i = 0; i < count; ++i) put(info.bits == 8 ? value : i % 2 ? value & 15 : value >> 4);
                continue;
            }
            switch (value) {
            case 0:  // end of row
                TK_TRY(end_row());
                ++y;
                x = 0;
                // Clamped because the move escape can carry y past the last row.
                lp_progress(std::min<int64_t>(y, info.height), info.height);
                break;
            case 1:  // end of bitmap
                // Flushes the row in progress. Data that ends without this escape fails in
                // next_byte with a read error.
                return end_row();
            case 2: {  // move right and up
                int dx, dy;
                TK_TRY(next_byte(&dx));
                TK_TRY(next_byte(&dy));
                // A move down flushes the current row first; the rows passed over stay clear, and
                // x keeps its old position plus DX.
                if (dy) {
                    TK_TRY(end_row());
                    y += dy;
                }
                x += dx;
                break;
            }
            // Escape values from 3 upward start an absolute run of that many pixels.
            default: TK_TRY(absolute_run(value)); break;
            }
        }
    }
};

tk_err read_palette(tk_stream* stream, const BmpInfo& info, Image* image)
{
    // Above 8 bits any palette is only skipped. Otherwise at most 256 entries are kept, and a
    // shorter stated palette gives a shorter palette_size.
    if (info.bits > 8) return tk_stream_seek_by(stream, info.palette_entries * info.palette_entry_size);
    int64_t kept = std::min<int64_t>(info.palette_entries, 256);
    uint8_t bytes[256 * 4];
    TK_TRY(tk_stream_read_all(stream, bytes, static_cast<size_t>(kept * info.palette_entry_size)));
    for (int64_t i = 0; i < kept; ++i) {
        const uint8_t* entry = bytes + i * info.palette_entry_size;
        // Entries are stored as blue, green, red (plus a reserved byte on Windows) and packed with
        // red in bits 8-15, green in 16-23 and blue in 24-31.
        image->palette[i] = uint32_t{entry[2]} << 8 | uint32_t{entry[1]} << 16 | uint32_t{entry[0]} << 24;
    }
    image->palette_size = static_cast<int32_t>(kept);
    // Skips the entries beyond 256, so the stream ends up where the palette ends.
    return tk_stream_seek_by(stream, (info.palette_entries - kept) * info.palette_entry_size);
}

tk_err read_headers(tk_stream* stream, bool file_header, int64_t file_length, BmpInfo* info, int64_t* out_data_offset)
{
    uint32_t data_offset = 0;
    if (file_header) {
        uint8_t head[14];
        size_t count = 0;
        TK_TRY(tk_stream_read(stream, head, sizeof head, &count));
        // Fewer than two bytes, or no signature, means the file is not a BMP at all; a file with
        // the signature whose file header is cut short gives a read error instead.
        if (count < 2 || head[0] != 'B' || head[1] != 'M') return tk_make_error_text(0, "This is not a BMP file");
        if (count < sizeof head) return tk_make_error(TK_ERR_READ);
        // The offset of the pixel data from the start of the file. For a DIB this offset is worked
        // out after the palette instead.
        data_offset = word_at(head + 10);
    }
    int64_t header_start = 0;
    TK_TRY(tk_stream_tell(stream, &header_start));
    uint32_t size = 0;
    TK_TRY(tk_stream_read_word(stream, &size));
    // Accepts 12 (OS/2) and 16 up to largest_header. Sizes 13 to 15 are refused because the
    // Windows layout needs 16 bytes to reach the depth at offset 14.
    if (size < 12 || (size > 12 && size < 16) || size > largest_header) return fmt_corrupt();
    uint8_t bytes[124] = {};
    uint32_t kept = std::min<uint32_t>(size, sizeof bytes);
    TK_TRY(tk_stream_read_all(stream, bytes + 4, kept - 4));  // bytes 0-3 (the size) stay unused
    // Seeks past the full stated size, skipping whatever lies beyond the 124 bytes kept.
    TK_TRY(tk_stream_seek(stream, header_start + size));
    TK_TRY(parse_header(bytes, size, info));
    // With bit fields and a header shorter than 52 bytes, the three masks follow the header and
    // come before the palette.
    if (!info->os2 && info->compression == BI_BITFIELDS && !info->masks_in_header) {
        for (uint32_t& mask : info->masks) TK_TRY(tk_stream_read_word(stream, &mask));
    }
    int64_t palette_start = 0;
    TK_TRY(tk_stream_tell(stream, &palette_start));
    int64_t palette_bytes = info->palette_entries * info->palette_entry_size;
    // The whole palette is checked against FILE_LENGTH before any of it is read.
    TK_TRY(fmt_check_within(palette_start, palette_bytes, file_length));
    *out_data_offset = file_header ? int64_t{data_offset} : palette_start + palette_bytes;
    return nullptr;
}

// The colour fields, and the alpha field of 32-bit pixels whose header names one (as version 4 and
// 5 headers written with transparency do).
void choose_fields(const BmpInfo& info, Field fields[4])
{
    uint32_t masks[4] = {0, 0, 0, 0};
    // Without bit fields, 16-bit pixels use 5 bits per component and 32-bit pixels 8, with the top
    // byte left unused.
    if (info.compression == BI_BITFIELDS) std::copy(info.masks, info.masks + 3, masks);
    else if (info.bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    else masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    // An alpha mask is used only for 32-bit pixels and only when it overlaps none of the colour
    // masks. 0xFF000000 beside the defaults is kept; a zero alpha mask gives an empty field and no
    // mask plane.
    if (info.bits == 32 && !(info.alpha_mask & (masks[0] | masks[1] | masks[2]))) masks[3] = info.alpha_mask;
    for (int i = 0; i < 4; ++i) fields[i] = field_of(masks[i]);
}

// Run-length data may leave rows out, so a tiny file can state a huge picture; a picture much larger
// than its data could ever describe is taken as damage rather than allocated.
tk_err check_runs(int64_t data_offset, int64_t file_length, const BmpInfo& info)
{
    // Up to 2^26 pixels are always allowed; above that, the run data must have at least one byte
    // per 1024 pixels. So 10000 x 10000 pixels needs at least 97656 bytes after the data offset.
    constexpr int64_t always_allowed = int64_t{1} << 26;  // pixels
    constexpr int64_t pixels_per_byte = 1024;
    // At least one two-byte run code must fit after the data offset.
    TK_TRY(fmt_check_within(data_offset, 2, file_length));
    int64_t pixels = int64_t{info.width} * info.height;
    if (pixels > always_allowed && pixels / pixels_per_byte > file_length - data_offset) return fmt_corrupt();
    return nullptr;
}

}  // namespace

tk_err bmp_read(tk_stream* stream, bool file_header, int64_t file_length, FrameState** out_state, InfoText* out_info)
{
    *out_state = nullptr;
    BmpInfo info{};
    int64_t data_offset = 0;
    TK_TRY(read_headers(stream, file_header, file_length, &info, &data_offset));
    // Stored rows are padded to whole 32-bit words: width 3 at 24 bits takes (72+31)/32*4 = 12
    // bytes.
    int64_t row_bytes = (int64_t{info.width} * info.bits + 31) / 32 * 4;
    // Uncompressed data must fit in the file in full. Run data, whose length is not known in
    // advance, gets only the size check of check_runs.
    if (info.compression == BI_RGB || info.compression == BI_BITFIELDS)
        TK_TRY(fmt_check_within(data_offset, row_bytes * info.height, file_length));
    else
        TK_TRY(check_runs(data_offset, file_length, info));

    // The embedded profile, when the header says there is one.
    int64_t header_start = file_header ? 14 : 0;
    std::vector<uint8_t> profile;
    char profile_description[128] = "";
    // Profile offsets count from the start of the info header, which is 14 bytes in for a BMP file
    // and 0 for a DIB. The stream seeks away and then back, so read_palette still starts right
    // after the headers.
    if (info.header_size >= 124 && info.colour_space == colour_space_mbed && info.profile_size) {
        int64_t start = header_start + info.profile_offset;
        TK_TRY(fmt_check_within(start, info.profile_size, file_length));
        int64_t resume = 0;
        TK_TRY(tk_stream_tell(stream, &resume));
        profile.resize(info.profile_size);
        TK_TRY(tk_stream_seek(stream, start));
        TK_TRY(tk_stream_read_all(stream, profile.data(), profile.size()));
        TK_TRY(tk_stream_seek(stream, resume));
        fmt_profile_description(profile.data(), profile.size(), profile_description, sizeof profile_description);
    }

    Field fields[4];
    choose_fields(info, fields);
    FrameState* state = nullptr;
    // An 8-bit mask plane is created only when choose_fields found an alpha field, and it takes
    // the image's resolution.
    TK_TRY(state_create_masked(info.width, info.height, info.bits, fields[3].mask ? 8 : 0, &state));
    Image* image = state->image;
    image->x_res = dpi_of(info.x_ppm, bmp_settings.default_x_res);
    image->y_res = dpi_of(info.y_ppm, bmp_settings.default_y_res);
    image->colour_space = IMAGE_RGB;
    if (state->mask) {
        state->mask->x_res = image->x_res;
        state->mask->y_res = image->y_res;
    }
    describe(info, profile_description, out_info);
    bool alpha_seen = false;
    // From here on the state exists, so errors are collected in err and the state is destroyed
    // once at the end instead of returning at once.
    tk_err err = read_palette(stream, info, image);
    if (!err && !profile.empty()) err = fmt_profile_attach(image, profile.data(), profile.size());
    // The seek skips any gap between the palette and the pixels; for BMP files it uses the offset
    // from the file header.
    if (!err) err = tk_stream_seek(stream, data_offset);
    if (!err) {
        if (info.compression == BI_RLE8 || info.compression == BI_RLE4) err = RleDecoder{info, image, stream, {}}.run();
        else err = read_uncompressed(stream, info, fields, image, state->mask, &alpha_seen);
    }
    // Writers that name an alpha field but leave it all zero mean no transparency at all.
    if (!err && state->mask && !alpha_seen) image_destroy(&state->mask);
    // On failure nothing is handed out, and *out_state stays null as it was set on entry.
    if (err) {
        state_destroy(&state);
        return err;
    }
    *out_state = state;
    return nullptr;
}
