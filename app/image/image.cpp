// Images: creation with the band geometry, copies that share bands, and row access.
#include "app/image/image.h"

#include <cstring>
#include <limits>

#include "app/image/memory.h"
#include "app/image/profile_table.h"
#include "toolkit/base/heap.h"

namespace {

// Target bytes per band, read only when an image is created, so changing it leaves existing
// images' bands as they are.
int32_t chunk_size = 32768;

// Reference-counting functions for colour profile entries; image_set_profile_hooks replaces them
// and null restores these defaults.
image_profile_hook profile_add = profile_add_reference;
image_profile_hook profile_drop = profile_release;

bool depth_is_valid(int32_t bits_per_pixel)
{
    switch (bits_per_pixel) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
    }
}

// Bytes of the header block for BAND_COUNT bands.
int64_t header_bytes(int32_t band_count) { return int64_t{sizeof(Image)} + int64_t{band_count} * int64_t{sizeof(ImageBand)}; }

// The bands are stored right behind the header.
ImageBand* bands_behind(Image* image) { return reinterpret_cast<ImageBand*>(image + 1); }

// Rows start after the sprite-header room, counted from the band's first row: with first_row 81
// and stride 400, row 83 is at byte 44 + 800 of the block.
uint8_t* row_address(const ImageBand* band, int32_t row)
{
    return static_cast<uint8_t*>(band->block->data) + IMAGE_BAND_HEADER + int64_t{row - band->first_row} * band->stride;
}

// A null image or a row outside 0..height-1 is reported as memory corruption.
tk_err check_row(const Image* image, int32_t row)
{
    if (!image || row < 0 || row >= image->height) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    return nullptr;
}

enum Access { READ, WRITE };

// Writing needs a block owned by this band alone; reading only needs the bytes in memory. A null
// block is allocated zero-filled either way.
tk_err make_band_ready(ImageBand* band, Access access)
{
    if (access == WRITE) return mem_make_private(&band->block, band->size);
    return mem_make_resident(&band->block, band->size);
}

// Both rows ready: the first band stays pinned while the second is brought in, so that making
// room for the second never swaps out the first.
tk_err rows_pair(Image* image_a, int32_t row_a, Access access_a, uint8_t** out_a, Image* image_b, int32_t row_b,
                 Access access_b, uint8_t** out_b)
{
    TK_TRY(check_row(image_a, row_a));
    TK_TRY(check_row(image_b, row_b));
    ImageBand* band_a = image_band_of_row(image_a, row_a);
    ImageBand* band_b = image_band_of_row(image_b, row_b);
    TK_TRY(make_band_ready(band_a, access_a));
    // Saved so the same block is unpinned: if both rows lie in one shared band and B is written,
    // band_a->block is replaced during the next call.
    MemBlock* pinned = band_a->block;
    mem_pin(pinned);
    tk_err err = make_band_ready(band_b, access_b);
    mem_unpin(pinned);
    TK_TRY(err);
    // Writing B may have made A's shared block private to B's image: A keeps the block it had.
    *out_a = row_address(band_a, row_a);
    *out_b = row_address(band_b, row_b);
    return nullptr;
}

}  // namespace

int32_t image_chunk_size() { return chunk_size; }

// Clamped so rows_per_band in image_create can never divide by a zero or negative chunk.
void image_set_chunk_size(int32_t bytes) { chunk_size = bytes < 1 ? 1 : bytes; }

int64_t image_stride(int64_t width, int32_t bits_per_pixel)
{
    // Bits are rounded up to a multiple of 32: width 3 at 4 bpp is 12 bits, then 32 bits, so 4
    // bytes; width 10 at 24 bpp is 240 bits, then 256 bits, so 32 bytes.
    return ((width * bits_per_pixel + 31) & ~int64_t{31}) / 8;
}

tk_err image_create(int32_t width, int32_t height, int32_t bits_per_pixel, Image** out_image)
{
    *out_image = nullptr;
    // Bad sizes and depths are reported as lack of memory, like a failed allocation.
    if (width < 1 || height < 1 || !depth_is_valid(bits_per_pixel)) return tk_make_error(TK_ERR_NO_MEMORY);
    int64_t stride = image_stride(width, bits_per_pixel);
    constexpr int64_t band_extra = IMAGE_BAND_HEADER + IMAGE_BAND_SPARE;
    // band.stride is an int32_t, and the band also needs room for the header and spare bytes.
    if (stride > std::numeric_limits<int32_t>::max() - band_extra) return tk_make_error(TK_ERR_NO_MEMORY);

    // With chunk 32768 and stride 400 this is 81 rows. A height of 200 then gives 3 bands: rows
    // 0-80, 81-161 and 162-199. A stride above the chunk still gets one row per band.
    int64_t rows_per_band = chunk_size / stride;
    if (rows_per_band < 1) rows_per_band = 1;
    int64_t band_count = (height + rows_per_band - 1) / rows_per_band;

    Image* image = nullptr;
    // The allocation comes back zeroed, which is why the unset fields, including each band's
    // block, start at 0 or null.
    TK_TRY(tk_heap_alloc(&image, header_bytes(static_cast<int32_t>(band_count))));
    image->bits_per_pixel = bits_per_pixel;
    image->width = width;
    image->height = height;
    // a and d are 1.0 in 16.16 fixed point, and b, c, e, f stay 0, which gives the identity
    // transform.
    image->transform[0] = 0x10000;
    image->transform[3] = 0x10000;
    image->profile.index = -1;
    image->profile.proof_index = -1;
    image->row_words = static_cast<int32_t>(stride / 4);
    image->band_count = static_cast<int32_t>(band_count);
    image->bands = bands_behind(image);
    for (int64_t i = 0; i < band_count; ++i) {
        ImageBand& band = image->bands[i];
        int64_t first = i * rows_per_band;
        int64_t end = first + rows_per_band < height ? first + rows_per_band : height;
        band.stride = static_cast<int32_t>(stride);
        band.first_row = static_cast<int32_t>(first);
        band.end_row = static_cast<int32_t>(end);
        // The last band may be shorter: 38 rows give 38 * 400 + 60 bytes. Its block stays null
        // until first touched.
        band.size = (end - first) * stride + band_extra;
    }
    *out_image = image;
    return nullptr;
}

void image_destroy(Image** image)
{
    Image* victim = *image;
    if (!victim) return;
    // Profile first, then blocks. An error from mem_release is not passed on.
    profile_drop(&victim->profile);
    for (int32_t i = 0; i < victim->band_count; ++i) mem_release(&victim->bands[i].block);
    tk_heap_free(&victim);
    *image = nullptr;
}

tk_err image_copy(const Image* source, Image** out_copy)
{
    *out_copy = nullptr;
    if (!source) return nullptr;
    // The copy takes the source's band table as it stands, so that the two share every band even
    // when the band size has changed since the source was made.
    Image* copy = nullptr;
    TK_TRY(tk_heap_alloc(&copy, header_bytes(source->band_count)));
    // This also copies the profile reference and the source's bands pointer, which the next line
    // points at the copy's own table.
    std::memcpy(copy, source, sizeof(Image));
    copy->bands = bands_behind(copy);
    std::memcpy(copy->bands, source->bands, sizeof(ImageBand) * static_cast<size_t>(source->band_count));
    // Untouched bands stay null and unshared, so each image allocates its own block for them
    // later.
    for (int32_t i = 0; i < copy->band_count; ++i)
        if (copy->bands[i].block) ++copy->bands[i].block->references;
    profile_add(&copy->profile);
    *out_copy = copy;
    return nullptr;
}

void image_copy_description(const Image* source, Image* destination)
{
    // image_share_profile also ignores this case, and the other copies would be no-ops.
    if (destination == source) return;
    destination->x_res = source->x_res;
    destination->y_res = source->y_res;
    std::memcpy(destination->palette, source->palette, sizeof destination->palette);
    destination->palette_size = source->palette_size;
    destination->colour_space = source->colour_space;
    std::memcpy(destination->transform, source->transform, sizeof destination->transform);
    image_share_profile(destination, source);
}

tk_err image_clear(Image* image)
{
    int64_t stride = int64_t{image->row_words} * 4;
    for (int32_t row = 0; row < image->height; ++row) {
        uint8_t* bytes = nullptr;
        // Each band is made private on its first row, so bands shared with copies are duplicated
        // before zeroing rather than cleared for everyone.
        TK_TRY(image_row_write(image, row, &bytes));
        std::memset(bytes, 0, static_cast<size_t>(stride));
    }
    return nullptr;
}

// Bands with first rows 0, 81 and 162 and row 170: middle 1 has end_row 162, so low becomes 2 and
// the loop ends. The final band is returned unchecked, so ROW must already be in range.
ImageBand* image_band_of_row(Image* image, int32_t row)
{
    int32_t low = 0;
    int32_t high = image->band_count - 1;
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        const ImageBand& band = image->bands[middle];
        if (row < band.first_row)
            high = middle - 1;
        else if (row >= band.end_row)
            low = middle + 1;
        else
            return &image->bands[middle];
    }
    return &image->bands[low];
}

tk_err image_row_read(Image* image, int32_t row, const uint8_t** out_row)
{
    // Checked first because image_band_of_row assumes the row is in range.
    TK_TRY(check_row(image, row));
    ImageBand* band = image_band_of_row(image, row);
    TK_TRY(mem_make_resident(&band->block, band->size));
    *out_row = row_address(band, row);
    return nullptr;
}

tk_err image_row_write(Image* image, int32_t row, uint8_t** out_row)
{
    TK_TRY(check_row(image, row));
    ImageBand* band = image_band_of_row(image, row);
    TK_TRY(mem_make_private(&band->block, band->size));
    *out_row = row_address(band, row);
    return nullptr;
}

tk_err image_rows_read_read(Image* image_a, int32_t row_a, const uint8_t** out_a, Image* image_b, int32_t row_b,
                            const uint8_t** out_b)
{
    // rows_pair hands back writable pointers, which are narrowed to const here.
    uint8_t* a = nullptr;
    uint8_t* b = nullptr;
    TK_TRY(rows_pair(image_a, row_a, READ, &a, image_b, row_b, READ, &b));
    *out_a = a;
    *out_b = b;
    return nullptr;
}

tk_err image_rows_read_write(Image* image_a, int32_t row_a, const uint8_t** out_a, Image* image_b, int32_t row_b,
                             uint8_t** out_b)
{
    uint8_t* a = nullptr;
    // B is written straight into the caller's pointer, while A goes through a local to become
    // const.
    TK_TRY(rows_pair(image_a, row_a, READ, &a, image_b, row_b, WRITE, out_b));
    *out_a = a;
    return nullptr;
}

tk_err image_rows_write_write(Image* image_a, int32_t row_a, uint8_t** out_a, Image* image_b, int32_t row_b,
                              uint8_t** out_b)
{
    return rows_pair(image_a, row_a, WRITE, out_a, image_b, row_b, WRITE, out_b);
}

void image_share_profile(Image* to, const Image* from)
{
    if (to == from) return;
    // The old reference is dropped before the struct is overwritten, so it is not lost, and the
    // new one is then counted once.
    profile_drop(&to->profile);
    to->profile = from->profile;
    profile_add(&to->profile);
}

void image_set_profile_hooks(image_profile_hook add_reference, image_profile_hook drop_reference)
{
    profile_add = add_reference ? add_reference : profile_add_reference;
    profile_drop = drop_reference ? drop_reference : profile_release;
}
