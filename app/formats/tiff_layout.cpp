// TIFF files: a directory's picture layout, checked before anything is allocated.
#include "app/formats/tiff_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/image/palette.h"

namespace {

// Used for each resolution that is missing, not finite, or out of range.
constexpr float fallback_dpi = 90;

// "<file>: <message>" with the message's token expanded and formatted.
template <class... Args>
tk_err layout_error(const char* name, const char* token, Args... args)
{
    char format[64];
    // "%%s" puts a literal "%s" for NAME in front of the token, for example "%s: {TIFFBITS}", and
    // ARGS fill whatever the token asks for.
    std::snprintf(format, sizeof format, "%%s: %s", token);
    return tk_make_error_text(0, format, name, args...);
}

// The colour samples and the alpha sample.
tk_err read_samples(TIFF* tiff, const char* name, TiffLayout* layout)
{
    uint16_t extra_count = 0;
    uint16_t* extra_types = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra_types);
    // The extra samples are never counted as more than the samples there are.
    if (extra_count > layout->samples) extra_count = layout->samples;
    int32_t colour = layout->samples - extra_count;
    // An RGB image with four colour samples, or CMYK with five, has its last one treated as extra;
    // with no ExtraSamples entry it stays unused, because alpha_sample remains -1.
    if (layout->photometric == PHOTOMETRIC_RGB && colour == 4) --colour;
    if (layout->photometric == PHOTOMETRIC_SEPARATED && colour == 5) --colour;
    layout->colour_samples = colour;
    layout->alpha_sample = -1;
    // The first extra sample, when it is alpha, becomes the mask; any others are passed over.
    if (extra_count >= 1 && extra_types && (extra_types[0] == EXTRASAMPLE_ASSOCALPHA || extra_types[0] == EXTRASAMPLE_UNASSALPHA) &&
        colour < layout->samples) {
        layout->alpha_sample = colour;
        layout->associated_alpha = extra_types[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    int32_t wanted = 0;
    switch (layout->kind) {
    case TiffKind::grey:
    case TiffKind::palette: wanted = 1; break;
    case TiffKind::cmyk: wanted = 4; break;
    default: wanted = 3; break;
    }
    // Grey and palette need 1 colour sample, CMYK 4, and RGB and YCbCr 3; the error token depends
    // on whether the planes are separate.
    if (colour != wanted) return layout_error(name, layout->separate ? "{TIFFFMT3}" : "{TIFFFMT1}");
    return nullptr;
}

// Sample values to 8 bits: MinSampleValue to MaxSampleValue spread over 0-255 (rounded), the
// whole range of the depth when they state nothing usable; reversed for min-is-white.
void build_sample_map(TIFF* tiff, TiffLayout* layout)
{
    uint16_t low = 0, high = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_MINSAMPLEVALUE, &low);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_MAXSAMPLEVALUE, &high);
    // The largest value of the depth: 1 for 1 bit, 255 for 8, 65535 for 16.
    int64_t top = (int64_t{1} << layout->bits) - 1;
    bool reversed = layout->photometric == PHOTOMETRIC_MINISWHITE;
    // Samples run from 0 to the range; a range of 0 or less would divide by zero.
    if (high <= low || high > top) {
        low = 0;
        high = static_cast<uint16_t>(top);
    }
    // An empty map means samples are used as they are; grey always gets a map because it becomes
    // the palette.
    if (layout->bits == 8 && low == 0 && high == 255 && !reversed && layout->kind != TiffKind::grey) {
        layout->sample_map.clear();
        return;
    }
    int64_t range = high - low;
    layout->sample_map.resize(static_cast<size_t>(top + 1));
    for (int64_t value = 0; value <= top; ++value) {
        // Values outside low to high are clamped to its ends before scaling.
        int64_t level = std::clamp<int64_t>(value, low, high) - low;
        // Rounded scaling, for example 4 bits with range 15: value 7 gives (1785 + 7) / 15 = 119,
        // or 136 reversed.
        int64_t scaled = (level * 255 + range / 2) / range;
        layout->sample_map[static_cast<size_t>(value)] = static_cast<uint8_t>(reversed ? 255 - scaled : scaled);
    }
}

tk_err read_colour_map(TiffFile* file, const char* name, TiffLayout* layout)
{
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(file->tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        return layout_error(name, "{TIFFCMAP}");
    // One entry for each index the depth allows: 256 at 8 bits, 2 at 1 bit.
    int32_t entries = 1 << layout->bits;
    bool eight_bit = true;
    for (int32_t i = 0; i < entries; ++i)
        if (red[i] >= 256 || green[i] >= 256 || blue[i] >= 256) eight_bit = false;
    if (eight_bit) tiff_io_warn(file, "%s: Assuming 8-bit colormap", name);
    // 16-bit components are divided by 257 with rounding: 32768 gives 32896 / 257 = 128, and 65535
    // gives 255.
    auto component = [&](uint16_t value) { return eight_bit ? value : static_cast<uint32_t>((value + 128) / 257); };
    for (int32_t i = 0; i < entries; ++i) layout->palette[i] = palette_word(component(red[i]), component(green[i]), component(blue[i]));
    layout->palette_size = entries;
    return nullptr;
}

// Orientation 1 and 4 as they are; the others are read as the nearer of the two.
void read_orientation(TiffFile* file, const char* name, TiffLayout* layout)
{
    // A missing tag reads as top-left.
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(file->tiff, TIFFTAG_ORIENTATION, &orientation);
    switch (orientation) {
    case ORIENTATION_TOPLEFT: layout->bottom_up = false; break;
    case ORIENTATION_BOTLEFT: layout->bottom_up = true; break;
    // These three are read as bottom-up, with a warning.
    case ORIENTATION_BOTRIGHT:
    case ORIENTATION_RIGHTBOT:
    case ORIENTATION_LEFTBOT:
        layout->bottom_up = true;
        tiff_io_warn(file, "%s: using bottom-left orientation", name);
        break;
    // Top-right, left-top, right-top and unknown values are read as top-down, with a warning.
    default:
        layout->bottom_up = false;
        tiff_io_warn(file, "%s: using top-left orientation", name);
        break;
    }
}

// The photometric interpretation, assumed from the sample count when the tag is missing.
tk_err read_photometric(TiffFile* file, const char* name, TiffLayout* layout)
{
    if (TIFFGetField(file->tiff, TIFFTAG_PHOTOMETRIC, &layout->photometric)) return nullptr;
    uint16_t extra_count = 0;
    uint16_t* extra_types = nullptr;
    TIFFGetFieldDefaulted(file->tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra_types);
    // Colour samples are the samples less the extra ones; 1 is taken as min-is-black, 3 or 4 as
    // RGB, and any other count is an error.
    int32_t colour = layout->samples - std::min<int32_t>(extra_count, layout->samples);
    if (colour == 1) layout->photometric = PHOTOMETRIC_MINISBLACK;
    else if (colour == 3 || colour == 4) layout->photometric = PHOTOMETRIC_RGB;
    else return layout_error(name, "{TIFFPHOT}");
    tiff_io_warn(file, "%s: No \"PhotometricInterpretation\" tag, assuming %s", name,
                 colour == 1 ? "min-is-black" : "RGB");
    return nullptr;
}

// The kind of picture, with the checks each needs.
tk_err read_kind(TiffFile* file, const char* name, TiffLayout* layout)
{
    TIFF* tiff = file->tiff;
    const char* unplaceable = layout->separate ? "{TIFFFMT3}" : "{TIFFFMT1}";
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    switch (layout->photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: layout->kind = TiffKind::grey; break;
    case PHOTOMETRIC_PALETTE:
        // Palette images deeper than 8 bits are refused.
        if (layout->bits > 8) return layout_error(name, unplaceable);
        layout->kind = TiffKind::palette;
        break;
    case PHOTOMETRIC_RGB:
        if (layout->bits < 8) return layout_error(name, unplaceable);
        layout->kind = TiffKind::rgb;
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inks = INKSET_CMYK;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
        // Only the CMYK ink set, at 8 or 16 bits, is accepted.
        if (inks != INKSET_CMYK || layout->bits < 8) return layout_error(name, unplaceable);
        layout->kind = TiffKind::cmyk;
        break;
    }
    case PHOTOMETRIC_YCBCR:
        if (layout->bits != 8) return layout_error(name, unplaceable);
        if (compression == COMPRESSION_JPEG) {
            // The JPEG codec converts to RGB and undoes the subsampling itself.
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            layout->kind = TiffKind::rgb;
            break;
        }
        // Without JPEG, YCbCr is decoded here, and only with contiguous samples.
        if (layout->separate) return layout_error(name, "{TIFFFMT2}");
        // The horizontal and vertical subsampling become the block size, used as defaulted by
        // libtiff when the tag is missing.
        TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &layout->block_width, &layout->block_height);
        for (uint16_t step : {layout->block_width, layout->block_height})
            if (step != 1 && step != 2 && step != 4) return layout_error(name, "{TIFFSUB}", layout->block_width, layout->block_height);
        layout->kind = TiffKind::ycbcr;
        break;
    default: return layout_error(name, unplaceable);
    }
    return nullptr;
}

}  // namespace

void tiff_layout_resolution(TIFF* tiff, int32_t* out_x, int32_t* out_y)
{
    float x = 0, y = 0;
    bool has_x = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) != 0;
    bool has_y = TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) != 0;
    // With neither tag the fallback is used; with one, the missing axis copies the other.
    if (!has_x && !has_y) x = y = fallback_dpi;
    if (!has_x) x = y;
    if (!has_y) y = x;
    auto usable = [](float value) { return std::isfinite(value) && value > 0 ? value : fallback_dpi; };
    x = usable(x);
    y = usable(y);
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit == RESUNIT_CENTIMETER) {
        // Per-centimetre values become per-inch: 100 per cm gives 254 dpi.
        x *= 2.54f;
        y *= 2.54f;
    } else if (unit != RESUNIT_INCH) {
        // Only the ratio is known.
        y = fallback_dpi / x * y;
        x = fallback_dpi;
    }
    // Whole dots per inch; what truncates to nothing, or beyond any sense, is no resolution.
    auto whole = [](float value) { return value >= 1 && value <= 1e6f ? static_cast<int32_t>(value) : static_cast<int32_t>(fallback_dpi); };
    *out_x = whole(x);
    *out_y = whole(y);
}

tk_err tiff_layout_read(TiffFile* file, const char* name, TiffLayout* layout)
{
    TIFF* tiff = file->tiff;
    *layout = TiffLayout{};
    // Non-YCbCr images use 1 by 1 blocks.
    layout->block_width = layout->block_height = 1;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // A missing width or height stays 0 and is refused here.
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) return layout_error(name, "{ECR}");
    layout->width = static_cast<int32_t>(width);
    layout->height = static_cast<int32_t>(height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout->bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout->samples);
    switch (layout->bits) {
    case 1: case 2: case 4: case 8: case 16: break;
    default: return layout_error(name, "{TIFFBITS}", static_cast<int>(layout->bits));
    }
    // Grey or palette, RGB or YCbCr and CMYK, each with at most one extra sample.
    if (layout->samples < 1 || layout->samples > 5) return layout_error(name, "{TIFFCHAN}", static_cast<int>(layout->samples));
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    // A single-sample image is never treated as separate, whatever its planar configuration.
    layout->separate = planar == PLANARCONFIG_SEPARATE && layout->samples > 1;
    layout->tiled = TIFFIsTiled(tiff) != 0;
    // Order matters: the kind switches on the photometric value, and the sample check depends on
    // the kind.
    TK_TRY(read_photometric(file, name, layout));
    TK_TRY(read_kind(file, name, layout));
    TK_TRY(read_samples(tiff, name, layout));
    // Samples of fewer than 8 bits are only placed as palette indexes.
    if (layout->bits < 8 && (layout->kind != TiffKind::grey && layout->kind != TiffKind::palette))
        return layout_error(name, layout->separate ? "{TIFFFMT3}" : "{TIFFFMT1}");
    // Below 8 bits an alpha sample is dropped, so there is no mask.
    if (layout->bits < 8 && layout->alpha_sample >= 0) layout->alpha_sample = -1;  // no mask of such depths
    read_orientation(file, name, layout);
    switch (layout->kind) {
    case TiffKind::grey:
        build_sample_map(tiff, layout);
        // 16-bit grey is brought down to 8 bits; lower depths are kept.
        layout->depth = layout->bits == 16 ? 8 : layout->bits;
        // Up to 8 bits the map is the palette and samples are its indexes; 16-bit samples go
        // through the map to an 8-bit grey ramp.
        layout->palette_size = 1 << layout->depth;
        for (int32_t i = 0; i < layout->palette_size; ++i) {
            // At 16 bits the palette is a plain 0-255 ramp; at lower depths the map's levels, with
            // min-is-white and sample bounds applied, fill the palette: 1-bit min-is-white gives
            // index 0 white and index 1 black.
            uint32_t grey = layout->bits == 16 ? static_cast<uint32_t>(i) : layout->sample_map[static_cast<size_t>(i)];
            layout->palette[i] = palette_word(grey, grey, grey);
        }
        break;
    case TiffKind::palette:
        layout->depth = layout->bits;
        // Palette images keep their bit depth, and the colour map becomes the palette.
        TK_TRY(read_colour_map(file, name, layout));
        break;
    case TiffKind::cmyk:
        build_sample_map(tiff, layout);
        layout->depth = 32;
        break;
    case TiffKind::rgb:
        build_sample_map(tiff, layout);
        layout->depth = 24;
        break;
    // YCbCr gets no sample map.
    case TiffKind::ycbcr: layout->depth = 24; break;
    }
    // An 8-bit mask only when an alpha sample survived the checks above.
    layout->mask_depth = layout->alpha_sample >= 0 ? 8 : 0;
    tiff_layout_resolution(tiff, &layout->x_res, &layout->y_res);
    return nullptr;
}
