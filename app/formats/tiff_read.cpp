// TIFF files: listing the directories and decoding one, strips or tiles placed into the image.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/profile.h"
#include "app/formats/tiff_codec.h"
#include "app/formats/tiff_io.h"
#include "app/formats/tiff_layout.h"
#include "app/image/memory.h"
#include "app/image/palette.h"

// The compression choices that the writer reads when it sets tags; the values start from
// TIFF_DEFAULTS.
TiffSettings tiff_settings = TIFF_DEFAULTS;

namespace {

// The name libtiff's messages and ours give the file.
constexpr const char* file_name = "TIFF";

// A work buffer counted against the memory limit like the image itself, and kept in memory
// while it is in use.
struct CountedBuffer {
    // Null until allocate succeeds, and the destructor does nothing then, so a buffer whose
    // allocation failed or never ran is left untouched.
    MemBlock* block = nullptr;
    uint8_t* data = nullptr;
    int64_t size = 0;

    // Allocates through the memory manager so the memory limit applies, then pins the block so
    // data stays valid until destruction; a failed allocation returns before anything is pinned.
    tk_err allocate(int64_t bytes)
    {
        TK_TRY(mem_alloc(&block, bytes));
        mem_pin(block);
        data = static_cast<uint8_t*>(block->data);
        size = bytes;
        return nullptr;
    }
    // Unpins before releasing, the reverse of the order in allocate.
    ~CountedBuffer()
    {
        if (!block) return;
        mem_unpin(block);
        mem_release(&block);
    }
};

// One sample of a row of packed samples of BITS bits (16-bit samples in the machine's order, as
// libtiff hands them over).
inline uint32_t sample_at(const uint8_t* row, int bits, int64_t index)
{
    switch (bits) {
    case 8: return row[index];
    case 16: {
        uint16_t value;
        std::memcpy(&value, row + index * 2, 2);
        return value;
    }
    // Samples of 1, 2 or 4 bits are packed from the most significant bit: with 4 bits, index 3 is
    // bit 12, so byte 1 shifted by 8-4-4=0, its low nibble; with 1 bit, index 10 is byte 1 shifted
    // right by 5.
    default: {
        int64_t bit = index * bits;
        return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    }
    }
}

// Everything one decode needs.
struct Decoder {
    // Opened by decode; layout is filled by tiff_layout_read before any pixel is read.
    TiffFile file;
    TiffLayout layout;
    // Owned by the decoder and destroyed with it, unless tiff_decode hands it to the caller and
    // clears this pointer first.
    FrameState* state = nullptr;
    // Points into ycbcr_tables once prepare_ycbcr has run, and is null otherwise.
    TIFFYCbCrToRGB* ycbcr = nullptr;
    std::vector<uint8_t> ycbcr_tables;
    std::vector<uint8_t> rgb;  // YCbCr units converted
    // Running total for progress; each strip, row or band of tiles adds its rows.
    int64_t rows_done = 0;

    ~Decoder() { state_destroy(&state); }

    // Sample S of pixel I: from the one contiguous row, or from plane S.
    uint32_t sample(const uint8_t* const* planes, int64_t i, int s) const
    {
        if (layout.separate) return sample_at(planes[s], layout.bits, i);
        return sample_at(planes[0], layout.bits, i * layout.samples + s);
    }
    uint32_t colour(uint32_t value) const
    {
        // Without a map the value passes as it is, which the layout allows only for 8-bit samples
        // that need no change.
        return layout.sample_map.empty() ? value : layout.sample_map[value];
    }
    // Alpha samples spread over 0-255 whatever their depth.
    uint32_t alpha(const uint8_t* const* planes, int64_t i) const
    {
        uint32_t value = sample(planes, i, layout.alpha_sample);
        // 16-bit alpha is rounded to 8 bits: 65535 gives (16711425+32767)/65535 = 255, and 32768
        // gives 128; smaller depths pass as they are.
        return layout.bits == 16 ? (value * 255 + 32767) / 65535 : value;
    }

    // Places COUNT pixels of one stored row (PLANES: the contiguous row, or one row per sample)
    // at columns X0 ... of file row Y.
    tk_err place(const uint8_t* const* planes, int32_t x0, int32_t count, int32_t y)
    {
        // Pixel indexes count from 0 within the unit, so alpha(planes, i) reads the same stored
        // pixel whose colour goes to column x0+i.
        Image* image = state->image;
        // Bottom-up files are flipped here: with height 10, file row 0 lands in image row 9.
        int32_t row_index = layout.bottom_up ? layout.height - 1 - y : y;
        uint8_t* out = nullptr;
        TK_TRY(image_row_write(image, row_index, &out));
        place_colours(planes, x0, count, out);
        // Without a mask image, alpha samples are not stored anywhere.
        if (!state->mask) return nullptr;
        uint8_t* mask_row = nullptr;
        TK_TRY(image_row_write(state->mask, row_index, &mask_row));
        for (int32_t i = 0; i < count; ++i) mask_row[x0 + i] = static_cast<uint8_t>(alpha(planes, i));
        return nullptr;
    }

    void place_colours(const uint8_t* const* planes, int32_t x0, int32_t count, uint8_t* out)
    {
        bool contiguous = !layout.separate;
        // Grey and palette images keep one index per pixel at the image depth; RGB, YCbCr and CMYK
        // keep 3 or 4 bytes a pixel.
        switch (layout.kind) {
        case TiffKind::grey:
        case TiffKind::palette:
            // 16-bit samples always go through sample_map, which brings them down to an 8-bit
            // index.
            if (layout.bits == 16) {
                for (int32_t i = 0; i < count; ++i) out[x0 + i] = static_cast<uint8_t>(colour(sample(planes, i, 0)));
            } else if (layout.samples == 1 && (int64_t{x0} * layout.bits) % 8 == 0) {
                // Indexes as stored, the leftmost pixel moved into the low bits.
                size_t bytes = static_cast<size_t>((int64_t{count} * layout.bits + 7) / 8);
                // The byte copy needs X0 to start on a byte: with 4-bit samples, x0 = 6 is bit 24,
                // byte 3, while x0 = 5 takes the per-pixel path below.
                uint8_t* at = out + int64_t{x0} * layout.bits / 8;
                std::memcpy(at, planes[0], bytes);
                pixel_order_swap(at, bytes, layout.bits);
            } else {
                // Extra samples or an unaligned start: each index is read on its own and put with
                // fmt_pixel_put.
                for (int32_t i = 0; i < count; ++i) fmt_pixel_put(out, layout.bits, x0 + i, sample(planes, i, 0));
            }
            break;
        case TiffKind::rgb:
        case TiffKind::ycbcr:
        case TiffKind::cmyk: {
            int channels = layout.kind == TiffKind::cmyk ? 4 : 3;
            uint8_t* at = out + static_cast<size_t>(x0) * channels;
            // A straight copy is made only when the stored bytes already match the image:
            // contiguous, unmapped, 8-bit, and no extra samples.
            if (contiguous && layout.sample_map.empty() && layout.samples == channels && layout.bits == 8) {
                std::memcpy(at, planes[0], static_cast<size_t>(count) * channels);
            } else {
                for (int32_t i = 0; i < count; ++i)
                    for (int c = 0; c < channels; ++c) at[i * channels + c] = static_cast<uint8_t>(colour(sample(planes, i, c)));
            }
            // Colours multiplied by their alpha are divided again: the mask carries the alpha.
            if (layout.alpha_sample >= 0 && layout.associated_alpha) {
                for (int32_t i = 0; i < count; ++i) {
                    uint32_t a = alpha(planes, i);
                    for (int c = 0; c < channels; ++c) {
                        uint8_t& value = at[i * channels + c];
                        // For example, value 100 with alpha 128 gives (25500+64)/128 = 199;
                        // results are capped at 255, and fully transparent pixels become 0.
                        value = static_cast<uint8_t>(a ? std::min<uint32_t>(255, (value * 255u + a / 2) / a) : 0);
                    }
                }
            }
            break;
        }
        }
    }

    tk_err progress(int64_t rows)
    {
        rows_done += rows;
        // Reports against the picture height, with the count capped so the reported position never
        // passes it.
        lp_progress(std::min<int64_t>(rows_done, layout.height), layout.height);
        return nullptr;
    }

    // The failure of a libtiff read: its message, else damage.
    tk_err read_failure() const
    {
        // Prefers the message that the io layer captured from libtiff; a failure without one is
        // reported as a corrupt file.
        tk_err err = tiff_io_error(&file);
        return err ? err : fmt_corrupt();
    }

    // Luma and chroma blocks of a unit WIDTH x HEIGHT pixels (DATA, BYTES long) into RGB rows.
    tk_err convert_ycbcr(const uint8_t* data, int64_t bytes, int32_t width, int32_t height)
    {
        // Each block stores block_w*block_h luma bytes, then one Cb and one Cr shared by the
        // block, so 2x2 blocks take 6 bytes; a 5x3 unit needs 3 blocks across by 2 down, 36 bytes,
        // and fewer makes it corrupt.
        int32_t block_w = layout.block_width, block_h = layout.block_height;
        int64_t across = (width + block_w - 1) / block_w;
        int64_t down = (height + block_h - 1) / block_h;
        int64_t block_bytes = int64_t{block_w} * block_h + 2;
        if (across * down * block_bytes > bytes) return fmt_corrupt();
        rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        for (int64_t by = 0; by < down; ++by) {
            for (int64_t bx = 0; bx < across; ++bx) {
                const uint8_t* block = data + (by * across + bx) * block_bytes;
                int32_t cb = block[block_w * block_h], cr = block[block_w * block_h + 1];
                for (int32_t j = 0; j < block_h; ++j) {
                    for (int32_t i = 0; i < block_w; ++i) {
                        int64_t x = bx * block_w + i, y = by * block_h + j;
                        // Blocks at the right and bottom edges cover pixels beyond the unit; those
                        // pixels are skipped.
                        if (x >= width || y >= height) continue;
                        uint32_t r = 0, g = 0, b = 0;
                        TIFFYCbCrtoRGB(ycbcr, block[j * block_w + i], cb, cr, &r, &g, &b);
                        uint8_t* at = rgb.data() + (y * width + x) * 3;
                        at[0] = static_cast<uint8_t>(r);
                        at[1] = static_cast<uint8_t>(g);
                        at[2] = static_cast<uint8_t>(b);
                    }
                }
            }
        }
        return nullptr;
    }

    tk_err prepare_ycbcr()
    {
        float* luma = nullptr;
        float* reference = nullptr;
        TIFFGetFieldDefaulted(file.tiff, TIFFTAG_YCBCRCOEFFICIENTS, &luma);
        TIFFGetFieldDefaulted(file.tiff, TIFFTAG_REFERENCEBLACKWHITE, &reference);
        // Missing or rejected tags leave these usual luma weights and reference levels in place.
        float coefficients[3] = {0.299f, 0.587f, 0.114f};
        float levels[6] = {0, 255, 128, 255, 128, 255};
        // Values that would divide by zero or make no colours stand down for the usual ones.
        if (luma && std::all_of(luma, luma + 3, [](float v) { return std::isfinite(v) && v > 0 && v < 1; }))
            std::copy(luma, luma + 3, coefficients);
        if (reference && std::all_of(reference, reference + 6, [](float v) { return std::isfinite(v) && std::fabs(v) < 1e6f; }) &&
            reference[1] != reference[0] && reference[3] != reference[2] && reference[5] != reference[4])
            std::copy(reference, reference + 6, levels);
        // The conversion structure is followed in the same buffer by its lookup tables; the header
        // is its size rounded up to a multiple of sizeof(long), e.g. 20 bytes becomes 24 with
        // 8-byte longs.
        size_t header = (sizeof(TIFFYCbCrToRGB) + sizeof(long) - 1) / sizeof(long) * sizeof(long);
        ycbcr_tables.assign(header + 4 * 256 * sizeof(TIFFRGBValue) + 2 * 256 * sizeof(int) + 3 * 256 * sizeof(int32_t), 0);
        ycbcr = reinterpret_cast<TIFFYCbCrToRGB*>(ycbcr_tables.data());
        // A negative result from libtiff's initialisation is treated as a read failure.
        if (TIFFYCbCrToRGBInit(ycbcr, coefficients, levels) < 0) return read_failure();
        return nullptr;
    }

    // Places the rows of a unit decoded into BUFFERS (one per plane, ROW_BYTES a row): HEIGHT
    // rows of WIDTH pixels (COUNT of them inside the picture) at X0, Y0.
    tk_err place_unit(uint8_t* const* buffers, int64_t bytes, int64_t row_bytes, int32_t x0, int32_t y0, int32_t width,
                      int32_t count, int32_t rows)
    {
        // YCbCr units are converted whole into rgb first, then placed as plain RGB rows of WIDTH
        // pixels, of which COUNT are kept.
        if (layout.kind == TiffKind::ycbcr) {
            TK_TRY(convert_ycbcr(buffers[0], bytes, width, rows));
            for (int32_t r = 0; r < rows; ++r) {
                const uint8_t* plane = rgb.data() + static_cast<size_t>(r) * width * 3;
                TK_TRY(place_rgb(plane, x0, count, y0 + r));
            }
            return nullptr;
        }
        const uint8_t* planes[5];
        for (int32_t r = 0; r < rows; ++r) {
            // Each plane pointer advances row_bytes per row; a contiguous unit uses only
            // planes[0].
            for (int p = 0; p < (layout.separate ? layout.samples : 1); ++p) planes[p] = buffers[p] + r * row_bytes;
            TK_TRY(place(planes, x0, count, y0 + r));
        }
        return nullptr;
    }

    // Converted YCbCr rows are plain RGB.
    tk_err place_rgb(const uint8_t* row, int32_t x0, int32_t count, int32_t y)
    {
        int32_t row_index = layout.bottom_up ? layout.height - 1 - y : y;
        uint8_t* out = nullptr;
        TK_TRY(image_row_write(state->image, row_index, &out));
        std::memcpy(out + static_cast<size_t>(x0) * 3, row, static_cast<size_t>(count) * 3);
        return nullptr;
    }

    tk_err read_strips();
    tk_err read_scanlines();
    tk_err read_tiles();
};

// A strip larger than this many bytes is read a row at a time instead (a file of one huge strip
// would otherwise need a second copy of the picture in memory).
int64_t strip_budget() { return std::max<int64_t>(mem_limit() / 4, 1 << 20); }

tk_err Decoder::read_strips()
{
    TIFF* tiff = file.tiff;
    int planes = layout.separate ? layout.samples : 1;
    uint32_t rows_per_strip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    // Without the tag, libtiff's default applies; the clamp keeps the value in 1..height, so an
    // oversized value reads the picture as one strip. Height 100 with 16 rows a strip gives strips
    // at rows 0, 16, …, 96, the last of 4 rows. A YCbCr strip must hold whole block rows unless it
    // covers the whole picture.
    rows_per_strip = std::clamp<uint32_t>(rows_per_strip, 1, static_cast<uint32_t>(layout.height));
    if (layout.kind == TiffKind::ycbcr && rows_per_strip % layout.block_height && rows_per_strip < static_cast<uint32_t>(layout.height))
        return fmt_corrupt();
    int64_t strip_size = TIFFStripSize64(tiff) > INT64_MAX ? -1 : static_cast<int64_t>(TIFFStripSize64(tiff));
    if (strip_size <= 0) return read_failure();
    // Beyond strip_budget (e.g. 16 MiB under a 64 MiB limit), non-YCbCr images are read a row at a
    // time; YCbCr keeps to strips because its rows come only from whole blocks.
    if (strip_size * planes > strip_budget() && layout.kind != TiffKind::ycbcr) return read_scanlines();
    int64_t row_bytes = static_cast<int64_t>(TIFFScanlineSize64(tiff));
    CountedBuffer buffers[5];
    uint8_t* data[5] = {};
    for (int p = 0; p < planes; ++p) {
        TK_TRY(buffers[p].allocate(strip_size));
        data[p] = buffers[p].data;
    }
    for (int64_t row = 0; row < layout.height; row += rows_per_strip) {
        int32_t rows = static_cast<int32_t>(std::min<int64_t>(rows_per_strip, layout.height - row));
        // convert_ycbcr checks YCbCr strips against their byte count instead, so any non-negative
        // read passes here.
        int64_t wanted = layout.kind == TiffKind::ycbcr ? 0 : row_bytes * rows;
        int64_t got = 0;
        for (int p = 0; p < planes; ++p) {
            uint32_t strip = TIFFComputeStrip(tiff, static_cast<uint32_t>(row), static_cast<uint16_t>(p));
            tmsize_t read = TIFFReadEncodedStrip(tiff, strip, data[p], static_cast<tmsize_t>(strip_size));
            // A strip that gives less than its rows is as damaged as one that gives nothing.
            if (read < 0 || read < wanted) return read_failure();
            // Only the count of the last plane read is passed on, and only the YCbCr path uses it.
            got = read;
        }
        // Strips span the full width, so x0 is 0 and every column is kept.
        TK_TRY(place_unit(data, got, row_bytes, 0, static_cast<int32_t>(row), layout.width, layout.width, rows));
        TK_TRY(progress(rows));
    }
    return nullptr;
}

tk_err Decoder::read_scanlines()
{
    TIFF* tiff = file.tiff;
    int planes = layout.separate ? layout.samples : 1;
    int64_t row_bytes = static_cast<int64_t>(TIFFScanlineSize64(tiff));
    if (row_bytes <= 0) return read_failure();
    // One row per plane, held in a plain vector rather than a CountedBuffer.
    std::vector<uint8_t> rows(static_cast<size_t>(row_bytes) * planes);
    uint8_t* data[5] = {};
    for (int p = 0; p < planes; ++p) data[p] = rows.data() + p * row_bytes;
    for (int32_t y = 0; y < layout.height; ++y) {
        for (int p = 0; p < planes; ++p)
            if (TIFFReadScanline(tiff, data[p], static_cast<uint32_t>(y), static_cast<uint16_t>(p)) < 0) return read_failure();
        // Each row is placed as a unit one row high.
        TK_TRY(place_unit(data, row_bytes, row_bytes, 0, y, layout.width, layout.width, 1));
        TK_TRY(progress(1));
    }
    return nullptr;
}

tk_err Decoder::read_tiles()
{
    TIFF* tiff = file.tiff;
    int planes = layout.separate ? layout.samples : 1;
    uint32_t tile_width = 0, tile_height = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tile_height);
    // Tile sizes of zero or above INT32_MAX are rejected before they become loop steps; YCbCr
    // tiles must hold whole blocks.
    if (tile_width < 1 || tile_height < 1 || tile_width > INT32_MAX || tile_height > INT32_MAX) return fmt_corrupt();
    if (layout.kind == TiffKind::ycbcr && (tile_width % layout.block_width || tile_height % layout.block_height)) return fmt_corrupt();
    int64_t tile_size = static_cast<int64_t>(std::min<uint64_t>(TIFFTileSize64(tiff), INT64_MAX));
    int64_t row_bytes = static_cast<int64_t>(TIFFTileRowSize64(tiff));
    if (tile_size <= 0 || row_bytes <= 0) return read_failure();
    // Tiles have no row-at-a-time fallback, so a tile beyond the budget is reported with the
    // {TIFFTILE} text.
    if (tile_size * planes > strip_budget()) return tk_make_error_text(0, "%s: {TIFFTILE}", file_name);
    CountedBuffer buffers[5];
    uint8_t* data[5] = {};
    for (int p = 0; p < planes; ++p) {
        TK_TRY(buffers[p].allocate(tile_size));
        data[p] = buffers[p].data;
    }
    int32_t across = static_cast<int32_t>(tile_width), down = static_cast<int32_t>(tile_height);
    for (int64_t y0 = 0; y0 < layout.height; y0 += down) {
        int32_t rows = static_cast<int32_t>(std::min<int64_t>(down, layout.height - y0));
        for (int64_t x0 = 0; x0 < layout.width; x0 += across) {
            // Tiles at the right and bottom edges reach beyond the picture: only their part inside counts.
            int32_t count = static_cast<int32_t>(std::min<int64_t>(across, layout.width - x0));
            tmsize_t got = 0;
            for (int p = 0; p < planes; ++p) {
                got = TIFFReadTile(tiff, data[p], static_cast<uint32_t>(x0), static_cast<uint32_t>(y0), 0, static_cast<uint16_t>(p));
                if (got < 0 || (layout.kind != TiffKind::ycbcr && got < row_bytes * rows)) return read_failure();
            }
            // The full tile width is passed for YCbCr conversion, while count keeps only the
            // columns inside the picture: width 100 with 64-pixel tiles gives counts 64 and 36.
            TK_TRY(place_unit(data, got, row_bytes, static_cast<int32_t>(x0), static_cast<int32_t>(y0), across, count, rows));
        }
        // Progress moves once per band of tiles.
        TK_TRY(progress(rows));
    }
    return nullptr;
}

// The directory listing libtiff prints, with the profile named by its description.
void describe(TIFF* tiff, const char* profile_description, bool has_profile, InfoText* out)
{
    // Cleared first, so if the memory stream cannot be opened the listing stays empty.
    info_clear(out);
    char* text = nullptr;
    size_t length = 0;
    // libtiff prints to a FILE, so a POSIX memory stream collects the text; closing it sets text
    // and length.
    FILE* memory = open_memstream(&text, &length);
    if (!memory) return;
    TIFFPrintDirectory(tiff, memory, 0);
    std::fclose(memory);
    std::string listing(text ? text : "", length);
    std::free(text);
    // Only the first matching line is replaced, and only when a profile was read.
    size_t at = listing.find("ICC Profile: <present>");
    if (has_profile && at != std::string::npos) {
        size_t end = listing.find('\n', at);
        listing.replace(at, (end == std::string::npos ? listing.size() : end) - at,
                        std::string("ICC Profile: <") + profile_description + ">");
    }
    info_add(out, "%s", listing.c_str());
}

tk_err decode(Decoder* decoder, tk_stream* stream, int32_t directory, InfoText* out_info)
{
    // Opening leaves the first directory current, so only later directories need TIFFSetDirectory.
    TK_TRY(tiff_io_open(&decoder->file, stream, file_name, "r"));
    TIFF* tiff = decoder->file.tiff;
    if (directory > 0 && !TIFFSetDirectory(tiff, static_cast<tdir_t>(directory))) return decoder->read_failure();
    TiffLayout& layout = decoder->layout;
    TK_TRY(tiff_layout_read(&decoder->file, file_name, &layout));
    // The extent check runs after the layout is read and before the image is allocated.
    TK_TRY(tiff_io_check_extent(&decoder->file));
    TK_TRY(state_create_masked(layout.width, layout.height, layout.depth, layout.mask_depth, &decoder->state));
    Image* image = decoder->state->image;
    image->x_res = layout.x_res;
    image->y_res = layout.y_res;
    image->colour_space = layout.kind == TiffKind::cmyk ? IMAGE_CMYK : IMAGE_RGB;
    // Only images of 8 bits or fewer take the palette.
    if (layout.depth <= 8) {
        std::copy(layout.palette, layout.palette + layout.palette_size, image->palette);
        image->palette_size = layout.palette_size;
    }
    if (Image* mask = decoder->state->mask) {
        mask->x_res = layout.x_res;
        mask->y_res = layout.y_res;
    }
    // The YCbCr tables must exist before any unit is converted.
    if (layout.kind == TiffKind::ycbcr) TK_TRY(decoder->prepare_ycbcr());
    TK_TRY(layout.tiled ? decoder->read_tiles() : decoder->read_strips());
    uint32_t profile_size = 0;
    void* profile = nullptr;
    char description[128] = "";
    // The profile is read after the pixels and attached to the image; its description replaces the
    // placeholder line in the listing.
    bool has_profile = TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profile_size, &profile) && profile && profile_size;
    if (has_profile) {
        fmt_profile_description(profile, profile_size, description, sizeof description);
        TK_TRY(fmt_profile_attach(image, profile, profile_size));
    }
    describe(tiff, description, has_profile, out_info);
    // Ends with tiff_io_error, so a message libtiff recorded without any read failing is still
    // returned.
    return tiff_io_error(&decoder->file);
}

}  // namespace

// Calls EACH once per directory in file order, with zero depths for directories that
// tiff_layout_read rejects; out_count counts the directories already passed to EACH, so it stays
// correct if EACH fails.
tk_err tiff_list(tk_stream* stream, int32_t* out_count,
                 tk_err (*each)(void* context, int32_t directory, const TiffFrameInfo& info), void* context)
{
    *out_count = 0;
    return fmt_guarded([&]() -> tk_err {
        TiffFile file;
        file.quiet = true;
        TK_TRY(tiff_io_open(&file, stream, file_name, "r"));
        for (int32_t directory = 0;; ++directory) {
            TiffLayout layout;
            // A directory that cannot be decoded is still listed; decoding it says why.
            bool placeable = !tiff_layout_read(&file, file_name, &layout);
            TiffFrameInfo info{};
            uint32_t width = 0, height = 0;
            TIFFGetField(file.tiff, TIFFTAG_IMAGEWIDTH, &width);
            TIFFGetField(file.tiff, TIFFTAG_IMAGELENGTH, &height);
            // Dimensions above INT32_MAX are capped for the frame info.
            info.width = static_cast<int32_t>(std::min<uint32_t>(width, INT32_MAX));
            info.height = static_cast<int32_t>(std::min<uint32_t>(height, INT32_MAX));
            info.bits_per_pixel = placeable ? layout.depth : 0;
            info.mask_bits_per_pixel = placeable ? layout.mask_depth : 0;
            tiff_layout_resolution(file.tiff, &info.x_res, &info.y_res);
            TK_TRY(each(context, directory, info));
            *out_count = directory + 1;
            // Listing stops at the first directory libtiff cannot advance to, whether that is the
            // end of the file or damage.
            if (!TIFFReadDirectory(file.tiff)) break;
        }
        // The messages of directories that could not be placed belong to their decode.
        file.message[0] = '\0';
        return tiff_io_close(&file, nullptr);
    });
}

// On any failure the Decoder's destructor destroys the partly built state; only on success does
// the state move to the caller.
tk_err tiff_decode(tk_stream* stream, int32_t directory, FrameState** out_state, InfoText* out_info)
{
    *out_state = nullptr;
    return fmt_guarded([&]() -> tk_err {
        auto decoder = std::make_unique<Decoder>();
        TK_TRY(decode(decoder.get(), stream, directory, out_info));
        // The file is closed before the state is handed over, so a failed close also fails the
        // decode.
        TK_TRY(tiff_io_close(&decoder->file, nullptr));
        *out_state = decoder->state;
        decoder->state = nullptr;
        return nullptr;
    });
}
