// JPEG files: the writer on libjpeg.
#include <algorithm>
#include <cstring>
#include <memory>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/jpeg_codec.h"
#include "app/formats/jpeg_io.h"
#include "app/formats/profile.h"
#include "app/image/palette.h"
#include "app/image/rowconv.h"

namespace {

// Everything a write owns; the encoding function holds nothing that needs destroying, because
// libjpeg leaves it by a long jump on every error.
struct Writer {
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    JpegDestination destination;
    Image* image = nullptr;
    int components = 3;
    row_convert_fn convert = nullptr;
    RowConvert context{};
    std::vector<uint8_t> row;
    std::vector<std::vector<uint8_t>> profile_markers;

    Writer() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~Writer() { jpeg_destroy_compress(&cinfo); }
};

// Chooses the stored colour space and the row conversion, and prepares the profile's markers.
void prepare(Writer* writer)
{
    Image* image = writer->image;
    int32_t depth = image->bits_per_pixel;
    if (depth == 32 && image->colour_space == IMAGE_CMYK) writer->components = 4;
    else if (depth <= 8 && palette_is_grey(image)) writer->components = 1;
    else writer->components = 3;
    if (writer->components == 3 && depth != 24) {
        writer->convert = rowconv_find(depth, 24);
        writer->context.palette = image->palette;
        writer->context.palette_size = image->palette_size;
        writer->context.colour_space = IMAGE_RGB;
    }
    // Conversions write whole words; the spare bytes cover the last one.
    writer->row.assign(static_cast<size_t>(image->width) * static_cast<size_t>(writer->components) + 8, 0);
    const void* profile = nullptr;
    size_t size = 0;
    if (fmt_profile_bytes(image, &profile, &size)) writer->profile_markers = jpeg_icc_split(profile, size);
}

// The row handed to libjpeg for image row Y: the image row itself when it is already stored
// that way, else the writer's row.
tk_err make_row(Writer* writer, int32_t y, JSAMPROW* out_row)
{
    Image* image = writer->image;
    int32_t width = image->width;
    const uint8_t* in = nullptr;
    TK_TRY(image_row_read(image, y, &in));
    uint8_t* out = writer->row.data();
    *out_row = out;
    switch (writer->components) {
    case 1:
        for (int32_t x = 0; x < width; ++x) {
            uint32_t index = fmt_pixel_get(in, image->bits_per_pixel, x);
            out[x] = static_cast<uint8_t>(index < static_cast<uint32_t>(image->palette_size) ? palette_red(image->palette[index]) : 0);
        }
        break;
    case 4:
        // Adobe's CMYK stores every ink inverted.
        for (size_t i = 0; i < static_cast<size_t>(width) * 4; ++i) out[i] = static_cast<uint8_t>(255 - in[i]);
        break;
    default:
        // libjpeg copies the row before the call returns, so a 24-bit image row goes as it is.
        if (writer->convert) writer->convert(&writer->context, in, out, width);
        else *out_row = const_cast<uint8_t*>(in);
        break;
    }
    return nullptr;
}

// The encode proper. libjpeg's errors come back to the setjmp below.
tk_err encode(Writer* writer, tk_stream* stream)
{
    jpeg_compress_struct* cinfo = &writer->cinfo;
    cinfo->err = jpeg_io_errors(&writer->errors, false);
    if (setjmp(writer->errors.jump)) return writer->destination.error ? writer->destination.error : writer->errors.error;
    jpeg_create_compress(cinfo);
    jpeg_io_destination(cinfo, &writer->destination, stream);
    Image* image = writer->image;
    cinfo->image_width = static_cast<JDIMENSION>(image->width);
    cinfo->image_height = static_cast<JDIMENSION>(image->height);
    cinfo->input_components = writer->components;
    cinfo->in_color_space = writer->components == 4 ? JCS_CMYK : writer->components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(cinfo);
    // libjpeg leaves the JFIF marker out of CMYK files, and with it their only place for a
    // resolution; readers take it beside Adobe's marker.
    cinfo->write_JFIF_header = TRUE;
    cinfo->density_unit = 1;
    cinfo->X_density = static_cast<UINT16>(std::clamp(image->x_res, 1, 65535));
    cinfo->Y_density = static_cast<UINT16>(std::clamp(image->y_res, 1, 65535));
    jpeg_set_quality(cinfo, std::clamp(jpeg_settings.quality, 0, 100), TRUE);
    jpeg_start_compress(cinfo, TRUE);
    for (const std::vector<uint8_t>& marker : writer->profile_markers)
        jpeg_write_marker(cinfo, JPEG_APP0 + 2, marker.data(), static_cast<unsigned int>(marker.size()));
    for (int32_t y = 0; y < image->height; ++y) {
        JSAMPROW row = nullptr;
        TK_TRY(make_row(writer, y, &row));
        jpeg_write_scanlines(cinfo, &row, 1);
        lp_progress(y + 1, image->height);
    }
    jpeg_finish_compress(cinfo);
    return nullptr;
}

}  // namespace

tk_err jpeg_write_file(tk_stream* stream, Image* image)
{
    // libjpeg's limit on a side.
    if (image->width > JPEG_MAX_DIMENSION || image->height > JPEG_MAX_DIMENSION) return tk_make_error_text(0, "{EJPEGSIZE}");
    return fmt_guarded([&]() -> tk_err {
        auto writer = std::make_unique<Writer>();
        writer->image = image;
        prepare(writer.get());
        return encode(writer.get(), stream);
    });
}
