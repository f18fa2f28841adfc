// Windows icon and cursor files: the directory and the decoder of one image.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/ico.h"
#include "app/formats/png_codec.h"
#include "app/image/palette.h"
#include "toolkit/base/little_endian.h"

namespace {

// The header's first two bytes must be 0 and its count is at byte 4; bytes 2 and 3 are not checked
// when reading. Each entry is 16 bytes.
constexpr int64_t directory_header = 6;
constexpr int64_t entry_size = 16;
// Bounds the header's own size field, so a damaged size cannot send the seek far away.
constexpr uint32_t largest_header = 4096;
// No icon is larger than this either way; a header that says more is damage.
constexpr int32_t largest_side = 4096;
// The PNG file signature; an entry whose data starts with it is decoded as PNG.
const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Memory's 16-bit pixels hold red in the low bits, the file's blue.
void swap_red_blue_16(uint8_t* row, int32_t width)
{
    // Bits 0-4 and 10-14 trade places, bits 5-9 stay, and bit 15 comes out 0: for example 0x7C00
    // becomes 0x001F.
    for (int32_t x = 0; x < width; ++x) {
        uint8_t* at = row + static_cast<size_t>(x) * 2;
        uint32_t pixel = tk_get_le16(at);
        tk_put_le16(at, (pixel >> 10 & 31) | (pixel & 0x3E0) | (pixel & 31) << 10);
    }
}

// The PNG reader does the decoding. This step only sets the icon's resolution on the image, and on
// the mask when there is one, and rebuilds the information text.
tk_err decode_png(tk_stream* stream, int32_t x_res, int32_t y_res, FrameState** out_state, InfoText* out_info)
{
    TK_TRY(png_read_file(stream, out_state, out_info));
    FrameState* state = *out_state;
    for (Image* image : {state->image, state->mask}) {
        if (!image) continue;
        image->x_res = x_res;
        image->y_res = y_res;
    }
    // Copied first, because info_clear empties the text that holds the PNG reader's lines.
    InfoText png_info = *out_info;
    info_clear(out_info);
    info_add(out_info, "Windows Icon file\n");
    info_add(out_info, "%d x %d pixels, %d bpp\n", state->image->width, state->image->height, state->image->bits_per_pixel);
    info_add(out_info, "PNG image\n%s", png_info.text);
    return nullptr;
}

// HEIGHT holds half the stored height, the colour part only.
struct BitmapHeader {
    int32_t width, height, bits;
    uint32_t compression, colours_used;
};

// The header's size word comes first; its next 36 bytes go to bytes+4, so the offsets below match
// the header's own layout.
tk_err read_bitmap_header(tk_stream* stream, BitmapHeader* out)
{
    uint32_t size = 0;
    TK_TRY(tk_stream_read_word(stream, &size));
    if (size < 40 || size > largest_header) return fmt_corrupt();
    uint8_t bytes[40];
    TK_TRY(tk_stream_read_all(stream, bytes + 4, 36));
    // Skips whatever follows the first 40 bytes, leaving the stream at the palette: a size of 124
    // skips 84 bytes.
    TK_TRY(tk_stream_seek_by(stream, int64_t{size} - 40));
    out->width = static_cast<int32_t>(tk_get_le32(bytes + 4));
    int32_t height = static_cast<int32_t>(tk_get_le32(bytes + 8));
    out->bits = static_cast<int32_t>(tk_get_le16(bytes + 14));
    out->compression = tk_get_le32(bytes + 16);
    out->colours_used = tk_get_le32(bytes + 32);
    // The height covers the colour bitmap and the mask.
    if (out->width < 1 || out->width > largest_side || height < 2 || height / 2 > largest_side) return fmt_corrupt();
    // Integer halving: a stored height of 64 gives 32.
    out->height = height / 2;
    switch (out->bits) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: return fmt_corrupt();
    }
    // Any non-zero compression is refused; PNG images never reach here, because ico_decode sends
    // them to decode_png.
    if (out->compression != 0) return tk_make_error_text(0, "Compressed icon images cannot be loaded.");
    return nullptr;
}

// Reads the header, sizes the palette and the rows, and checks all of them against the file length
// before anything is allocated. It then reads the colour rows and after them the AND mask, both
// bottom row first. Any failure after the state is created destroys it, and OUT_STATE is set only
// on success.
tk_err decode_bitmap(tk_stream* stream, int64_t file_length, int32_t x_res, int32_t y_res, FrameState** out_state,
                     InfoText* out_info)
{
    BitmapHeader header{};
    TK_TRY(read_bitmap_header(stream, &header));
    const int32_t width = header.width, height = header.height, depth = header.bits;
    // The palette: the colours used, or all of the depth; never more than the depth can index.
    int64_t in_file = 0, kept = 0;
    if (depth <= 8) {
        // For example depth 8 with 300 colours used: 300 entries are in the file and 256 are kept,
        // and the other 44 are skipped at the seek below; depth 4 with 0 gives 16 and 16.
        in_file = header.colours_used ? header.colours_used : int64_t{1} << depth;
        kept = std::min<int64_t>(in_file, int64_t{1} << depth);
    }
    int64_t position = 0;
    TK_TRY(tk_stream_tell(stream, &position));
    // Rows are padded to 4 bytes: width 10 at depth 4 gives (40 + 31) / 32 * 4 = 8 bytes, and its
    // mask row (10 + 31) / 32 * 4 = 4.
    const int64_t colour_row = (int64_t{width} * depth + 31) / 32 * 4;
    const int64_t mask_row = (int64_t{width} + 31) / 32 * 4;
    TK_TRY(fmt_check_within(position, in_file * 4, file_length));
    // Palette, colour rows and mask rows must all fit in the file, so a damaged size fails here
    // rather than in the middle of reading.
    TK_TRY(fmt_check_rows_within(position + in_file * 4, colour_row + mask_row, height, file_length));

    FrameState* state = nullptr;
    TK_TRY(state_create_masked(width, height, depth, 1, &state));
    Image* image = state->image;
    for (Image* part : {image, state->mask}) {
        part->x_res = x_res;
        part->y_res = y_res;
    }
    // RGB even for palette depths; the palette below gives the colours.
    image->colour_space = IMAGE_RGB;
    info_clear(out_info);
    info_add(out_info, "Windows Icon file\n");
    info_add(out_info, "%d x %d pixels, %d bpp\n", width, height, depth);
    if (depth <= 8) info_add(out_info, "Mask Yes. Palette entries %d.\n", static_cast<int>(kept));
    tk_err err = tk_no_throw([&]() -> tk_err {
        // kept is at most 256, so the buffer always holds it.
        uint8_t palette[256 * 4];
        TK_TRY(tk_stream_read_all(stream, palette, static_cast<size_t>(kept * 4)));
        for (int64_t i = 0; i < kept; ++i)
            image->palette[i] = uint32_t{palette[i * 4 + 2]} << 8 | uint32_t{palette[i * 4 + 1]} << 16 | uint32_t{palette[i * 4]} << 24;
        image->palette_size = static_cast<int32_t>(kept);
        TK_TRY(tk_stream_seek_by(stream, (in_file - kept) * 4));
        // 32-bit pixels whose fourth bytes are used carry their own transparency.
        std::vector<uint8_t> alpha(depth == 32 ? static_cast<size_t>(width) * height : 0);
        bool alpha_used = false;
        const size_t row_bytes = static_cast<size_t>(colour_row);
        std::vector<uint8_t> line(row_bytes);
        for (int32_t i = 0; i < height; ++i) {
            // The file stores rows bottom first.
            const int32_t y = height - 1 - i;
            TK_TRY(tk_stream_read_all(stream, line.data(), row_bytes));
            uint8_t* row = nullptr;
            TK_TRY(image_row_write(image, y, &row));
            switch (depth) {
            case 1: case 2: case 4:
                // The file packs the first pixel in the highest bits; the swap turns each byte
                // into memory's order before the copy.
                pixel_order_swap(line.data(), row_bytes, depth);
                std::memcpy(row, line.data(), row_bytes);
                break;
            case 8: std::memcpy(row, line.data(), row_bytes); break;
            case 16:
                std::memcpy(row, line.data(), row_bytes);
                swap_red_blue_16(row, width);
                break;
            case 24:
                for (int32_t x = 0; x < width; ++x) {
                    const uint8_t* p = line.data() + static_cast<size_t>(x) * 3;
                    // The file's blue-green-red becomes red-green-blue.
                    row[x * 3] = p[2], row[x * 3 + 1] = p[1], row[x * 3 + 2] = p[0];
                }
                break;
            default:
                for (int32_t x = 0; x < width; ++x) {
                    const uint8_t* p = line.data() + static_cast<size_t>(x) * 4;
                    // The fourth byte is kept aside by image row y, and the pixel's own fourth
                    // byte is zeroed.
                    row[x * 4] = p[2], row[x * 4 + 1] = p[1], row[x * 4 + 2] = p[0], row[x * 4 + 3] = 0;
                    alpha[static_cast<size_t>(y) * width + x] = p[3];
                    alpha_used = alpha_used || p[3];
                }
                break;
            }
            // The colour rows fill the first half of the progress, 2 * height steps in all.
            lp_progress(i + 1, int64_t{height} * 2);
        }
        // The AND mask: 1 is transparent in the file, solid in memory.
        std::vector<uint8_t> bits(static_cast<size_t>(mask_row));
        for (int32_t i = 0; i < height; ++i) {
            TK_TRY(tk_stream_read_all(stream, bits.data(), bits.size()));
            uint8_t* row = nullptr;
            TK_TRY(image_row_write(state->mask, height - 1 - i, &row));
            pixel_order_swap(bits.data(), bits.size(), 1);
            // Inverted, so that file bit 1, transparent, becomes memory bit 0: the byte 0xF0
            // becomes 0x0F.
            for (size_t b = 0; b < bits.size(); ++b) row[b] = static_cast<uint8_t>(~bits[b]);
            // The inversion sets the padding bits past the width, so they are cleared again.
            fmt_row_clear_tail(row, static_cast<size_t>(state->mask->row_words) * 4, width);
            lp_progress(height + i + 1, int64_t{height} * 2);
        }
        // If every fourth byte is 0, the 1-bit AND mask stays.
        if (alpha_used) {
            // The alpha channel takes the place of the AND mask.
            Image* mask = nullptr;
            TK_TRY(image_create(width, height, 8, &mask));
            mask->x_res = x_res;
            mask->y_res = y_res;
            // The AND mask just read is destroyed and the 8-bit mask holding the alpha values
            // takes its place in the state.
            image_destroy(&state->mask);
            state->mask = mask;
            for (int32_t y = 0; y < height; ++y) {
                uint8_t* row = nullptr;
                TK_TRY(image_row_write(mask, y, &row));
                std::memcpy(row, alpha.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width));
            }
        }
        return nullptr;
    });
    // A failure anywhere in the reading frees the half-built state.
    if (err) {
        state_destroy(&state);
        return err;
    }
    *out_state = state;
    return nullptr;
}

}  // namespace

tk_err ico_read_count(tk_stream* stream, int64_t file_length, int32_t* out_count)
{
    uint8_t head[directory_header];
    size_t count = 0;
    TK_TRY(tk_stream_read(stream, head, sizeof head, &count));
    // Fewer than 6 bytes, or a first word other than 0, is refused before the count is read.
    if (count < sizeof head || tk_get_le16(head) != 0) return tk_make_error_text(0, "This is not an icon or cursor file.");
    const int32_t entries = static_cast<int32_t>(tk_get_le16(head + 4));
    if (entries == 0) return tk_make_error(FMT_ERR_NO_IMAGES);
    // The product is 64-bit, so even 65535 entries times 16 cannot overflow.
    TK_TRY(fmt_check_within(directory_header, entries * entry_size, file_length));
    *out_count = entries;
    return nullptr;
}

tk_err ico_read_entry(tk_stream* stream, int32_t n, IcoEntry* out_entry)
{
    uint8_t bytes[entry_size];
    // An absolute seek, so entries can be read in any order, as decode_frame does for a frame
    // decoded on demand.
    TK_TRY(tk_stream_seek(stream, directory_header + n * entry_size));
    TK_TRY(tk_stream_read_all(stream, bytes, sizeof bytes));
    // A width or height byte of 0 stands for 256.
    out_entry->width = bytes[0] ? bytes[0] : 256;
    out_entry->height = bytes[1] ? bytes[1] : 256;
    // Bytes 3 to 5 are not read.
    out_entry->colours = bytes[2];
    out_entry->bit_count = static_cast<int32_t>(tk_get_le16(bytes + 6));
    out_entry->size = tk_get_le32(bytes + 8);
    out_entry->offset = tk_get_le32(bytes + 12);
    return nullptr;
}

int32_t ico_entry_depth(const IcoEntry& entry)
{
    // A valid bit count wins; any other value, 0 or 3 among them, falls back to the colour count.
    switch (entry.bit_count) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: return entry.bit_count;
    default: break;
    }
    // Older files leave the bit count 0: the colour count tells.
    if (entry.colours == 2) return 1;
    // A count of 2 gives 1 bit, 3 to 16 give 4 bits, and 0 or more than 16 give 8 bits.
    if (entry.colours && entry.colours <= 16) return 4;
    return 8;
}

tk_err ico_decode(tk_stream* stream, int64_t file_length, const IcoEntry& entry, int32_t x_res, int32_t y_res,
                  FrameState** out_state, InfoText* out_info)
{
    *out_state = nullptr;
    // The 8 bytes of the signature test must lie inside the file before the seek.
    TK_TRY(fmt_check_within(entry.offset, 8, file_length));
    TK_TRY(tk_stream_seek(stream, entry.offset));
    uint8_t start[8];
    TK_TRY(tk_stream_read_all(stream, start, sizeof start));
    // Seeks back, so that either decoder starts at the image's first byte: the PNG reader reads
    // the signature itself, and the bitmap reader starts with the header size.
    TK_TRY(tk_stream_seek(stream, entry.offset));
    if (std::memcmp(start, png_signature, sizeof png_signature) == 0) return decode_png(stream, x_res, y_res, out_state, out_info);
    return decode_bitmap(stream, file_length, x_res, y_res, out_state, out_info);
}
