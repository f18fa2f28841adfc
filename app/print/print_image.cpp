// The print image: a frame resampled to the printer's resolution one strip of rows at a time
// (rows down first, then across), each strip plotted as a sprite where the image lies on the paper
// and let go before the next is made.
#include <algorithm>
#include <cstring>

#include "app/core/choices.h"
#include "app/image/rowconv.h"
#include "app/print/print.h"
#include "app/process/resample.h"
#include "app/process/resize.h"
#include "toolkit/dialogs/printing.h"
#include "toolkit/graphics/plot.h"
#include "toolkit/graphics/sprites.h"

namespace {

// Bytes of print image made at a time: a strip of rows of about this size is one sprite.
constexpr int64_t strip_bytes = 4 << 20;
// The most a whole print image may take, however it is made: far beyond any page of paper at
// printer resolutions.
constexpr int64_t print_image_most = int64_t{8} << 30;

print_colour_fn colour_transform = nullptr;

const tk_sprite_area no_area = {16, 0, 16, 16};

// A * B / C rounded to the nearest (all positive).
int64_t muldiv(int64_t a, int64_t b, int64_t c) { return (a * b + c / 2) / c; }

// Makes every image created while it lives hold its rows in one band, so that a strip is one
// sprite.
class OneBand {
public:
    explicit OneBand(int64_t bytes) : saved_(image_chunk_size())
    {
        image_set_chunk_size(static_cast<int32_t>(std::min<int64_t>(bytes + 64, INT32_MAX)));
    }
    ~OneBand() { image_set_chunk_size(saved_); }
    OneBand(const OneBand&) = delete;
    OneBand& operator=(const OneBand&) = delete;

private:
    int32_t saved_;
};

struct PrintJob {
    Image* source;
    int32_t width, height;  // of the print image
    int32_t bits_per_pixel;
    int32_t scale_x, scale_y;  // 16.16, print pixels per source pixel
    int32_t filter;
    uint32_t mode;
    int32_t left, top;  // the image's top-left corner on the paper, device pixels
};

// Rows FIRST ... FIRST + COUNT - 1 of the source at its own width and depth.
tk_err strip_down(const PrintJob* job, int32_t first, int32_t count, Image** out_strip)
{
    Image* source = job->source;
    TK_TRY(image_create(source->width, count, source->bits_per_pixel, out_strip));
    Image* strip = *out_strip;
    image_copy_description(source, strip);
    if (job->scale_y != RESIZE_UNIT || job->height != source->height)
        return resample_columns_part(strip, source, job->height, first, job->scale_y, job->filter, false, nullptr);
    const size_t bytes = static_cast<size_t>(image_stride(source->width, source->bits_per_pixel));
    for (int32_t row = 0; row < count; ++row) {
        const uint8_t* in = nullptr;
        uint8_t* out = nullptr;
        TK_TRY(image_rows_read_write(source, first + row, &in, strip, row, &out));
        std::memcpy(out, in, bytes);
    }
    return nullptr;
}

// STRIP (the print image's rows, source width) at the print width and depth.
tk_err strip_across(const PrintJob* job, Image** strip)
{
    Image* narrow = *strip;
    if (job->scale_x != RESIZE_UNIT || job->width != narrow->width) {
        Image* wide = nullptr;
        TK_TRY(image_create(job->width, narrow->height, narrow->bits_per_pixel, &wide));
        image_copy_description(narrow, wide);
        tk_err err = resample_rows(wide, narrow, job->scale_x, job->filter, false, nullptr);
        image_destroy(strip);
        *strip = wide;
        TK_TRY(err);
    }
    if (job->bits_per_pixel == (*strip)->bits_per_pixel) return nullptr;
    // Sprites hold no 24-bit pixels: words of 32 bits.
    Image* deep = nullptr;
    TK_TRY(image_create(job->width, (*strip)->height, job->bits_per_pixel, &deep));
    image_copy_description(*strip, deep);
    const row_convert_fn convert = rowconv_find((*strip)->bits_per_pixel, job->bits_per_pixel);
    RowConvert context{};
    tk_err err = convert ? nullptr : tk_make_error(TK_ERR_MEMORY_CORRUPT);
    for (int32_t row = 0; !err && row < deep->height; ++row) {
        const uint8_t* in = nullptr;
        uint8_t* out = nullptr;
        err = image_rows_read_write(*strip, row, &in, deep, row, &out);
        if (!err) convert(&context, in, out, job->width);
    }
    image_destroy(strip);
    *strip = deep;
    return err;
}

// Plots STRIP (one band) with its top row at device row TOP.
tk_err plot_strip(const PrintJob* job, Image* strip, int32_t top)
{
    const uint8_t* first_row = nullptr;
    TK_TRY(image_row_read(strip, 0, &first_row));
    const ImageBand& band = strip->bands[0];
    if (band.end_row != strip->height) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    // The band's block keeps room for a sprite header right in front of its rows.
    auto* header = reinterpret_cast<tk_sprite_header*>(const_cast<uint8_t*>(first_row) - IMAGE_BAND_HEADER);
    header->next = IMAGE_BAND_HEADER + strip->height * band.stride;
    std::memset(header->name, 0, sizeof header->name);
    std::memcpy(header->name, "plot", 4);
    header->width_words = strip->row_words - 1;
    header->height_rows = strip->height - 1;
    header->first_bit = 0;
    header->last_bit = static_cast<int32_t>((int64_t{strip->width} * strip->bits_per_pixel - 1) % 32);
    header->image = IMAGE_BAND_HEADER;
    header->mask = IMAGE_BAND_HEADER;
    header->mode = job->mode;
    const uint32_t* palette = strip->bits_per_pixel <= 8 ? strip->palette : nullptr;
    tk_sprite_plot_scaled(&no_area, tk_sprite_at(header), job->left, top + strip->height, nullptr, palette);
    return nullptr;
}

tk_err print_body(const tk_print_block* block, void* ref)
{
    PrintJob* job = static_cast<PrintJob*>(ref);
    const os_page_layout& page = block->layout;
    const int64_t stride = image_stride(std::max(job->width, job->source->width), 32);
    const int32_t rows = static_cast<int32_t>(std::clamp<int64_t>(strip_bytes / stride, 1, job->height));
    const OneBand one_band(stride * rows);
    const int32_t printable_top = page.offset_y, printable_bottom = page.offset_y + page.printable_height;
    for (int32_t first = 0; first < job->height; first += rows) {
        const int32_t count = std::min(rows, job->height - first);
        const int64_t top = int64_t{job->top} + first;
        // Strips off the printable area are never made.
        if (top + count <= printable_top || top >= printable_bottom) continue;
        if (tk_print_progress(static_cast<int32_t>(int64_t{first} * 100 / job->height))) return nullptr;
        Image* strip = nullptr;
        tk_err err = strip_down(job, first, count, &strip);
        if (!err) err = strip_across(job, &strip);
        if (!err && colour_transform) err = colour_transform(strip, job->source);
        if (!err) err = plot_strip(job, strip, static_cast<int32_t>(top));
        image_destroy(&strip);
        TK_TRY(err);
    }
    tk_print_progress(100);
    return nullptr;
}

// The scale that takes LENGTH source pixels to PRINTED pixels, 16.16.
int32_t scale_of(int32_t printed, int32_t length)
{
    return static_cast<int32_t>(std::clamp<int64_t>(muldiv(printed, RESIZE_UNIT, length), 1, INT32_MAX));
}

}  // namespace

void print_set_colour_transform(print_colour_fn transform) { colour_transform = transform; }

uint32_t print_mode_word(int32_t bits_per_pixel, int32_t dpi_x, int32_t dpi_y, bool cmyk)
{
    if (bits_per_pixel <= 8) {
        const int32_t log2 = bits_per_pixel == 1 ? 0 : bits_per_pixel == 2 ? 1 : bits_per_pixel == 4 ? 2 : 3;
        static const uint32_t square[] = {25, 26, 27, 28};
        static const uint32_t oblong[] = {0, 4, 12, 15};
        return dpi_x == dpi_y ? square[log2] : oblong[log2];
    }
    const uint32_t type = bits_per_pixel == 16 ? 5 : cmyk ? 7 : 6;
    return (type << 27) + (static_cast<uint32_t>(dpi_y) << 14) + (static_cast<uint32_t>(dpi_x) << 1) + 1;
}

tk_err print_image_size(const Image* image, int32_t dpi_x, int32_t dpi_y, int32_t* out_width, int32_t* out_height)
{
    if (image->x_res < 1 || image->y_res < 1) return tk_make_error_text(0, "{PRNNORES}");
    const int64_t width = std::max<int64_t>(1, muldiv(image->width, dpi_x, image->x_res));
    const int64_t height = std::max<int64_t>(1, muldiv(image->height, dpi_y, image->y_res));
    const int32_t depth = image->bits_per_pixel == 24 ? 32 : image->bits_per_pixel;
    if (width > INT32_MAX / 64 || height > INT32_MAX / 64 || image_stride(width, depth) * height > print_image_most)
        return tk_make_error_text(0, "{PRNTOOBIG}", dpi_x, static_cast<long long>(width), static_cast<long long>(height));
    *out_width = static_cast<int32_t>(width);
    *out_height = static_cast<int32_t>(height);
    return nullptr;
}

int32_t print_file_resolution(const Image* image)
{
    return std::clamp(std::max(image->x_res, image->y_res), 300, 600);
}

tk_err print_frame(Document* doc, int32_t index, bool (*abort)(int32_t percent, void* ref), void* ref)
{
    if (!doc || index < 0 || index >= doc->frame_count) return nullptr;
    TK_TRY(frame_load(doc, nullptr, index));
    const FrameState* state = doc->frames[index].state;
    if (!state || !state->image) return nullptr;
    os_printer printer = tk_print_printer();
    if (!printer) return tk_make_error(TK_ERR_NO_PRINTER);
    os_page_layout page{};
    os_printer_layout(printer, &page);
    Image* image = state->image;
    PrintJob job{};
    job.source = image;
    // Everything is checked before the job starts: a failure here leaves no file and no page.
    TK_TRY(print_image_size(image, page.dpi_x, page.dpi_y, &job.width, &job.height));
    job.bits_per_pixel = image->bits_per_pixel == 24 ? 32 : image->bits_per_pixel;
    job.scale_x = scale_of(job.width, image->width);
    job.scale_y = scale_of(job.height, image->height);
    job.filter = choices.filter >= FILTER_NEAREST && choices.filter <= FILTER_LANCZOS ? choices.filter : FILTER_NEAREST;
    job.mode = print_mode_word(job.bits_per_pixel, page.dpi_x, page.dpi_y, image->colour_space == IMAGE_CMYK);
    // The place on the paper is the image's own, in millipoints: the same whatever a view shows.
    job.left = static_cast<int32_t>(muldiv(image->transform[4], page.dpi_x, 72000));
    job.top = static_cast<int32_t>(muldiv(image->transform[5], page.dpi_y, 72000));
    return tk_no_throw([&] { return tk_print_run(doc->name, print_body, &job, abort, ref); });
}
