// TIFF files: the writer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/profile.h"
#include "app/formats/tiff_codec.h"
#include "app/formats/tiff_io.h"
#include "app/image/palette.h"
#include "app/image/rowconv.h"

namespace {

constexpr const char* file_name = "TIFF";
// Written as ROWSPERSTRIP, so libtiff groups every 8 scanlines into one strip.
constexpr uint32_t rows_per_strip = 8;

// The tags of the one directory. Returns the libtiff message of a tag that could not be set.
tk_err write_tags(TiffFile* file, Image* image)
{
    // Images deeper than 8 bits become 8-bit samples: RGB, or CMYK when the depth is 32 and the
    // colour space is CMYK. Others keep their depth as palette images, or as grey when
    // palette_mono_order is nonzero (positive selects min-is-black, negative min-is-white).
    TIFF* tiff = file->tiff;
    int32_t depth = image->bits_per_pixel;
    bool cmyk = depth == 32 && image->colour_space == IMAGE_CMYK;
    uint16_t samples = 1, bits = 8, photometric = PHOTOMETRIC_PALETTE;
    uint16_t compression = static_cast<uint16_t>(tiff_settings.colour);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<double>(image->x_res));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<double>(image->y_res));
    if (depth > 8) {
        TIFFSetField(tiff, TIFFTAG_MAXSAMPLEVALUE, 255);
        TIFFSetField(tiff, TIFFTAG_MINSAMPLEVALUE, 0);
        samples = cmyk ? 4 : 3;
        photometric = cmyk ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB;
        if (cmyk) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    } else {
        bits = static_cast<uint16_t>(depth);
        int order = palette_mono_order(image);
        if (order != 0) {
            photometric = order > 0 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE;
            // Grey images take the black-and-white compression setting when it is nonzero; 0 keeps
            // the colour setting.
            if (tiff_settings.bw != 0) compression = static_cast<uint16_t>(tiff_settings.bw);
        }
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image->width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image->height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    const void* profile = nullptr;
    size_t profile_size = 0;
    // A profile too large for a 32-bit count is left out.
    if (fmt_profile_bytes(image, &profile, &profile_size) && profile_size <= UINT32_MAX)
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile_size), profile);
    // Errors from the tags so far are returned before the colour map is built.
    TK_TRY(tiff_io_error(file));
    if (photometric == PHOTOMETRIC_PALETTE) {
        // Each channel has 1 << depth entries, 16 at depth 4; entries past palette_size stay 0,
        // and 8-bit values are scaled by 257, so 255 becomes 65535.
        std::vector<uint16_t> maps(static_cast<size_t>(3) << depth, 0);
        uint16_t* red = maps.data();
        uint16_t* green = red + (1 << depth);
        uint16_t* blue = green + (1 << depth);
        for (int32_t i = 0; i < (1 << depth) && i < image->palette_size; ++i) {
            red[i] = static_cast<uint16_t>(palette_red(image->palette[i]) * 257);
            green[i] = static_cast<uint16_t>(palette_green(image->palette[i]) * 257);
            blue[i] = static_cast<uint16_t>(palette_blue(image->palette[i]) * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red, green, blue);
    }
    return tiff_io_error(file);
}

tk_err write_rows(TiffFile* file, Image* image)
{
    int32_t depth = image->bits_per_pixel;
    bool cmyk = depth == 32 && image->colour_space == IMAGE_CMYK;
    // For example, width 10 gives 2 bytes at depth 1 and 30 bytes at 24 bits.
    size_t bytes = depth > 8 ? static_cast<size_t>(image->width) * (cmyk ? 4 : 3)
                             : static_cast<size_t>((int64_t{image->width} * depth + 7) / 8);
    // Row conversions write whole words.
    std::vector<uint8_t> row(std::max<size_t>(bytes, static_cast<size_t>(image->row_words) * 4) + 4);
    // Deep images other than 24-bit and CMYK are converted to 24-bit rows; 24-bit and CMYK rows
    // are copied unchanged.
    row_convert_fn convert = depth > 8 && depth != 24 && !cmyk ? rowconv_find(depth, 24) : nullptr;
    RowConvert context{};
    context.colour_space = IMAGE_RGB;
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* in = nullptr;
        TK_TRY(image_row_read(image, y, &in));
        if (convert) convert(&context, in, row.data(), image->width);
        else std::memcpy(row.data(), in, bytes);
        // The image keeps the leftmost pixel in the low bits; the swap restores TIFF's order, the
        // reverse of what the reader does.
        if (depth < 8) pixel_order_swap(row.data(), bytes, depth);
        // A failed scanline returns libtiff's message if there is one, else a plain write error.
        if (TIFFWriteScanline(file->tiff, row.data(), static_cast<uint32_t>(y), 0) < 0) {
            tk_err err = tiff_io_error(file);
            return err ? err : tk_make_error(TK_ERR_WRITE);
        }
        lp_progress(y + 1, image->height);
    }
    return nullptr;
}

}  // namespace

tk_err tiff_write_file(tk_stream* stream, Image* image)
{
    return fmt_guarded([&]() -> tk_err {
        TiffFile file;
        TK_TRY(tiff_io_open(&file, stream, file_name, "w"));
        // Rows are written only after the tags succeed; the close runs with any error so that the
        // file is always released.
        tk_err err = write_tags(&file, image);
        if (!err) err = write_rows(&file, image);
        // Closing writes the directory; its failure is the write's.
        return tiff_io_close(&file, err);
    });
}
