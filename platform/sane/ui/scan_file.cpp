// Scanned pages to PNG (through the window system's image writer) or TIFF (through libtiff).
#include "platform/sane/ui/scan_file.h"

#include <tiffio.h>
#include <unistd.h>

#include <QImage>
#include <cmath>

#include "platform/sane/ui/scan_preview.h"

namespace {

// Converts through scan_page_image; a null image fails before any file is saved.
bool write_png(const ScanPage& page, const std::string& path)
{
    QImage image = scan_page_image(page);
    if (image.isNull()) return false;
    // PNG keeps resolution in dots per metre, so dpi is divided by 0.0254 metres per inch: 300 dpi
    // becomes 11811.
    image.setDotsPerMeterX(static_cast<int>(std::lround(page.x_dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(page.y_dpi / 0.0254)));
    return image.save(QString::fromStdString(path), "PNG");
}

// Writes the page uncompressed, one scanline at a time, with the page's bit depth, samples and
// resolution in its tags.
bool write_tiff(const ScanPage& page, const std::string& path)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) return false;
    const bool colour = page.kind == ScanPageKind::Colour;
    const bool bilevel = page.kind == ScanPageKind::BlackWhite;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height));
    // Only black-and-white pages use 1 bit per sample, and only colour pages use 3 samples per
    // pixel, matching ScanPage's three layouts.
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, colour ? 3 : 1);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // A 1-bit page has 1 for black.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : bilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(page.x_dpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(page.y_dpi));
    // Passing 0 lets libtiff pick a strip height for this page.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    bool ok = true;
    // Rows are copied into a scratch buffer because TIFFWriteScanline takes a non-const pointer.
    // Each copy reads bytes_per_row bytes at offset y * bytes_per_row, so data must hold height *
    // bytes_per_row bytes.
    std::vector<uint8_t> row(page.bytes_per_row);
    for (int32_t y = 0; ok && y < page.height; ++y) {
        std::copy_n(page.data.begin() + static_cast<ptrdiff_t>(y) * page.bytes_per_row, page.bytes_per_row, row.begin());
        // The loop stops at the first row that fails to write.
        ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) >= 0;
    }
    // Closing flushes the file, and it runs even after a failed row.
    TIFFClose(tiff);
    return ok;
}

}  // namespace

// Picks the writer by format; any format other than Png goes to the TIFF writer.
bool scan_write_file(const ScanPage& page, const std::string& path, ScanFileFormat format, std::string* error)
{
    bool ok = format == ScanFileFormat::Png ? write_png(page, path) : write_tiff(page, path);
    if (!ok) {
        // A failed write removes whatever was left at PATH, so the caller never finds a partial
        // image; ERROR must then be non-null.
        unlink(path.c_str());
        *error = "The scanned image could not be written to " + path + ".";
    }
    return ok;
}
