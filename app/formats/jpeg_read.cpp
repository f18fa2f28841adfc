// JPEG files: the reader on libjpeg, and the ICC profile carried in APP2 markers.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/jpeg_codec.h"
#include "app/formats/jpeg_io.h"
#include "app/formats/profile.h"
#include "app/image/memory.h"
#include "app/image/palette.h"

// Starts from JPEG_DEFAULTS; the writer takes its quality from here, clamped to 0 to 100.
JpegSettings jpeg_settings = JPEG_DEFAULTS;

namespace {

// Twelve bytes including the closing NUL, matched with memcmp at the start of each APP2 body;
// bytes 12 and 13 after it hold the piece's 1-based number and the piece count.
constexpr char icc_signature[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', '\0'};
constexpr size_t icc_header = sizeof icc_signature + 2;  // the signature, the number and the count
// Profile bytes per marker when splitting: with the 14-byte header a marker body is 65533 bytes,
// which with the two-byte length field reaches the 65535 a JPEG marker length can hold.
constexpr size_t icc_piece = 65519;
// Used when the file gives no absolute density, or less than 10 on an axis.
constexpr int32_t fallback_dpi = 90;

// Everything a read owns. The decoding function holds nothing that needs destroying, because
// libjpeg leaves it by a long jump on every error.
struct Reader {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    JpegSource source;
    FrameState* state = nullptr;
    std::vector<uint8_t> profile;
    char profile_description[128] = "";

    Reader() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~Reader()
    {
        jpeg_destroy_decompress(&cinfo);
        // Null once jpeg_read_file has handed the frame to its caller, so only a failed read's
        // frame is destroyed here.
        state_destroy(&state);
    }
};

// Must run after jpeg_read_header, which fills marker_list with the APP2 bodies saved at full
// length; they go in file order and jpeg_icc_assemble puts them in sequence. A description is made
// only for a profile that assembled.
void collect_profile(Reader* reader)
{
    std::vector<std::vector<uint8_t>> markers;
    for (jpeg_saved_marker_ptr marker = reader->cinfo.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 2) markers.emplace_back(marker->data, marker->data + marker->data_length);
    reader->profile = jpeg_icc_assemble(markers);
    if (!reader->profile.empty())
        fmt_profile_description(reader->profile.data(), reader->profile.size(), reader->profile_description,
                                sizeof reader->profile_description);
}

// The resolution the JFIF density gives, in dots per inch.
void resolution_of(const jpeg_decompress_struct& cinfo, int32_t* out_x, int32_t* out_y)
{
    int64_t x = cinfo.X_density, y = cinfo.Y_density;
    // Two zero densities take the dots-per-inch case and get the fallback below. Unit 2 is dots
    // per cm: 118 becomes 118 * 254 / 100 = 299. Unit 0 keeps only the ratio: X 1 and Y 2 give 90
    // by 45.
    switch (x == 0 && y == 0 ? 1 : cinfo.density_unit) {
    case 0:  // only the aspect ratio; a Y density of 0 gives none
        x = fallback_dpi;
        y = cinfo.Y_density ? int64_t{cinfo.X_density} * fallback_dpi / cinfo.Y_density : 0;
        break;
    case 1: break;
    case 2:
        x = x * 254 / 100;
        y = y * 254 / 100;
        break;
    default: x = y = 0; break;
    }
    // Unknown units arrive here with both axes zero. After this each axis below 10 is replaced on
    // its own: unit 0 with a Y density of 0 gives 90 and 0, which ends as 90 by 90.
    if (x == 0 && y == 0) x = y = fallback_dpi;
    *out_x = x < 10 ? fallback_dpi : static_cast<int32_t>(x);
    *out_y = y < 10 ? fallback_dpi : static_cast<int32_t>(y);
}

const char* colour_space_name(J_COLOR_SPACE space)
{
    switch (space) {
    case JCS_GRAYSCALE: return "Greyscale";
    case JCS_RGB: return "RGB";
    case JCS_YCbCr: return "YCbCr (YUV)";
    case JCS_CMYK: return "CMYK";
    case JCS_YCCK: return "YCbCrK";
    default: return "Unknown";
    }
}

void describe(const Reader& reader, const Image* image, InfoText* out)
{
    const jpeg_decompress_struct& cinfo = reader.cinfo;
    info_clear(out);
    info_add(out, "JPEG file\n");
    info_add(out, "%d x %d pixels %d bpp\n", image->width, image->height, image->bits_per_pixel);
    info_add(out, "Precision %d bits. %d component%c\n", cinfo.data_precision, cinfo.num_components,
             cinfo.num_components == 1 ? ' ' : 's');
    info_add(out, "Colour space: %s\n", colour_space_name(cinfo.jpeg_color_space));
    if (!reader.profile.empty()) info_add(out, "Colour profile: %s\n", reader.profile_description);
}

// The decode proper. libjpeg's errors come back to the setjmp below, so nothing here may own
// anything: the reader does.
tk_err decode(Reader* reader, tk_stream* stream)
{
    jpeg_decompress_struct* cinfo = &reader->cinfo;
    cinfo->err = jpeg_io_errors(&reader->errors, true);
    // A long jump from libjpeg lands here; the stream's own failure, when one was recorded, is
    // returned ahead of libjpeg's message.
    if (setjmp(reader->errors.jump)) return reader->source.error ? reader->source.error : reader->errors.error;
    jpeg_create_decompress(cinfo);
    // libjpeg's own working memory (whole-image buffers of progressive files) stays within the
    // memory limit; beyond it the read fails rather than exhausting the machine.
    cinfo->mem->max_memory_to_use = static_cast<long>(std::min<int64_t>(mem_limit(), LONG_MAX));
    jpeg_io_source(cinfo, &reader->source, stream);
    // Keeps every APP2 marker whole (0xFFFF is the longest body); this must precede
    // jpeg_read_header, which reads the markers.
    jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    collect_profile(reader);
    // CMYK and YCCK decode to CMYK, YCbCr to RGB; greyscale and other spaces keep libjpeg's
    // default output.
    bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    if (cmyk) cinfo->out_color_space = JCS_CMYK;
    else if (cinfo->jpeg_color_space == JCS_YCbCr) cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    int components = cinfo->output_components;
    // Only 1, 3 and 4 components map to the 8, 24 and 32-bit images made below.
    if (components != 1 && components != 3 && components != 4)
        return tk_make_error_text(0, "{EJPEGCOMP}", components);
    int32_t depth = components == 4 ? 32 : components == 3 ? 24 : 8;
    TK_TRY(state_create(static_cast<int32_t>(cinfo->output_width), static_cast<int32_t>(cinfo->output_height), depth,
                        &reader->state));
    Image* image = reader->state->image;
    resolution_of(*cinfo, &image->x_res, &image->y_res);
    image->colour_space = components == 4 ? IMAGE_CMYK : IMAGE_RGB;
    if (components == 1) palette_set_grey(image, 8);
    if (!reader->profile.empty()) TK_TRY(fmt_profile_attach(image, reader->profile.data(), reader->profile.size()));
    // Matches the image row's byte length for each depth chosen above, so libjpeg writes straight
    // into the image.
    size_t row_bytes = static_cast<size_t>(image->width) * static_cast<size_t>(components);
    while (cinfo->output_scanline < cinfo->output_height) {
        int32_t y = static_cast<int32_t>(cinfo->output_scanline);
        uint8_t* row = nullptr;
        TK_TRY(image_row_write(image, y, &row));
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(cinfo, rows, 1);
        // Adobe's CMYK (and YCCK) files store every ink inverted.
        if (cmyk)
            for (size_t i = 0; i < row_bytes; ++i) row[i] = static_cast<uint8_t>(255 - row[i]);
        lp_progress(y + 1, image->height);
    }
    jpeg_finish_decompress(cinfo);
    return nullptr;
}

}  // namespace

std::vector<uint8_t> jpeg_icc_assemble(const std::vector<std::vector<uint8_t>>& markers)
{
    // Indexed by the piece-number byte, so 256 slots cover 1 to 255; slot 0 stays empty.
    std::vector<const std::vector<uint8_t>*> pieces(256, nullptr);
    int count = 0;
    size_t total = 0;
    for (const std::vector<uint8_t>& marker : markers) {
        if (marker.size() < icc_header || std::memcmp(marker.data(), icc_signature, sizeof icc_signature) != 0) continue;
        int number = marker[12], of = marker[13];
        // Number 0, a number above its count, a count differing from an earlier piece, or a
        // repeated number makes the whole profile void.
        if (number < 1 || number > of || (count && of != count) || pieces[static_cast<size_t>(number)]) return {};
        count = of;
        pieces[static_cast<size_t>(number)] = &marker;
        total += marker.size() - icc_header;
    }
    // No signed APP2 marker, or pieces without data, give no profile; so does any number missing
    // from 1 to count, below. Example: pieces 2 of 2 then 1 of 2 join as piece 1's data followed
    // by piece 2's.
    if (count == 0 || total == 0) return {};
    std::vector<uint8_t> profile;
    profile.reserve(total);
    for (int number = 1; number <= count; ++number) {
        const std::vector<uint8_t>* piece = pieces[static_cast<size_t>(number)];
        if (!piece) return {};
        profile.insert(profile.end(), piece->begin() + icc_header, piece->end());
    }
    return profile;
}

std::vector<std::vector<uint8_t>> jpeg_icc_split(const void* profile, size_t size)
{
    // Rounds up: 70000 bytes give 2 markers of 65519 and 4481 bytes. An empty profile, or one
    // needing over 255 markers, gives none, since the count must fit a byte.
    size_t count = size / icc_piece + (size % icc_piece ? 1 : 0);
    if (count == 0 || count > 255) return {};
    std::vector<std::vector<uint8_t>> markers;
    const auto* bytes = static_cast<const uint8_t*>(profile);
    for (size_t i = 0; i < count; ++i) {
        size_t start = i * icc_piece;
        size_t length = std::min(icc_piece, size - start);
        std::vector<uint8_t> marker(icc_signature, icc_signature + sizeof icc_signature);
        marker.push_back(static_cast<uint8_t>(i + 1));
        marker.push_back(static_cast<uint8_t>(count));
        marker.insert(marker.end(), bytes + start, bytes + start + length);
        markers.push_back(std::move(marker));
    }
    return markers;
}

tk_err jpeg_read_file(tk_stream* stream, FrameState** out_state, InfoText* out_info)
{
    *out_state = nullptr;
    // out_state stays null unless the whole read succeeds; the Reader is freed on every return,
    // after its state pointer is cleared so the frame outlives it.
    return fmt_guarded([&]() -> tk_err {
        auto reader = std::make_unique<Reader>();
        TK_TRY(decode(reader.get(), stream));
        describe(*reader, reader->state->image, out_info);
        *out_state = reader->state;
        reader->state = nullptr;
        return nullptr;
    });
}
