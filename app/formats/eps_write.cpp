// Writing EPS files: the header comments, the preview, and the picture as Level 1 hexadecimal data
// or as JPEG data in ASCII85.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/core/longproc.h"
#include "app/formats/codec.h"
#include "app/formats/eps.h"
#include "app/formats/eps_preview.h"
#include "app/formats/format.h"
#include "app/formats/frames.h"
#include "app/formats/rgb_rows.h"
#include "app/image/palette.h"
#include "app/image/tempfile.h"
#include "toolkit/base/report.h"
#include "toolkit/files/files.h"
#include "toolkit/files/paths.h"

namespace {

// Writes an EPS file in one pass with two back-patches. eps_write_file makes the preview before
// the file is opened, reporting a failure and going on without it; write_eps then puts, when a
// TIFF preview exists, a placeholder binary header and the TIFF copy, then the DSC header
// comments, any EPSI preview, the picture as JPEG data in ASCII85, a Level 1 grey image or a Level
// 1 colour image, and the trailer. The JPEG path writes a placeholder BeginBinary count and
// rewrites it once the data's length is known; the TIFF path rewrites the binary header at the
// end. Temporary files live in TempFile objects whose destructors delete them.
constexpr int64_t stream_buffer = 1 << 16;
constexpr int32_t type_tiff = 0xFF0;
constexpr int32_t type_jpeg = 0xC85;
constexpr uint32_t dos_magic = 0xC6D3D0C5;
// Seven 32-bit words and one 16-bit word, as put_dos_header writes them.
constexpr int64_t dos_header_size = 30;
// Hexadecimal picture data: bytes per line (DSC lines stay well below 255 characters).
constexpr size_t hex_line_bytes = 36;
// Longest ASCII85 line, not counting its newline.
constexpr size_t ascii85_line = 65;
constexpr char hex_digits[] = "0123456789ABCDEF";

int32_t resolution_of(int32_t dpi) { return dpi > 0 ? dpi : 90; }

tk_err put(tk_stream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a 512-byte buffer; output that would not fit, or a formatting failure, is error 5
// rather than a cut line.
tk_err put(tk_stream* stream, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0 || static_cast<size_t>(length) >= sizeof text) return tk_make_error(5);
    return tk_stream_write_all(stream, text, static_cast<size_t>(length));
}

tk_err put_lines(tk_stream* stream, std::initializer_list<const char*> lines)
{
    for (const char* line : lines) TK_TRY(tk_stream_write_all(stream, line, std::strlen(line)));
    return nullptr;
}

// A numbered temporary file of this run, deleted and given back when it goes.
struct TempFile {
    // -1 until a number is taken; the destructor does nothing while it is -1.
    int32_t number = -1;
    char path[TK_PATH_SIZE] = "";
    tk_err take()
    {
        TK_TRY(temp_file_take(&number));
        return temp_file_path(number, path, sizeof path);
    }
    ~TempFile()
    {
        if (number < 0) return;
        tk_delete(path);
        temp_file_free(number);
    }
};

// What the picture section needs to know of the picture.
struct Picture {
    Image* image;
    bool grey;  // 8 bits or fewer with a grey palette
    bool cmyk;  // 32 bits marked CMYK
    // The picture's size in points at its resolution: pixels x 72 / dpi.
    double width_points, height_points;
};

// Writes BYTES as upper-case hexadecimal, breaking lines every hex_line_bytes bytes.
tk_err put_hex_row(tk_stream* stream, const uint8_t* bytes, size_t count, std::vector<char>& text)
{
    // TEXT is reused between rows, so its storage is kept rather than reallocated for each row.
    text.clear();
    for (size_t i = 0; i < count; ++i) {
        // Example: 50 bytes make a line of 72 digits and one of 28, each ending in a newline.
        if (i && i % hex_line_bytes == 0) text.push_back('\n');
        text.push_back(hex_digits[bytes[i] >> 4]);
        text.push_back(hex_digits[bytes[i] & 15]);
    }
    text.push_back('\n');
    return tk_stream_write_all(stream, text.data(), text.size());
}

tk_err put_placement(tk_stream* stream, const Picture& picture)
{
    // The image is drawn into the unit square; scaling by the size in points gives the picture its
    // printed size.
    TK_TRY(put(stream, "%10.2f %10.2f translate\n", 0.0, 0.0));
    return put(stream, "%10.2f %10.2f scale\n", picture.width_points, picture.height_points);
}

tk_err put_level1_grey(tk_stream* stream, const Picture& picture)
{
    Image* image = picture.image;
    const int32_t width = image->width, height = image->height;
    const bool one_bit = image->bits_per_pixel == 1;
    // One-bit pictures go as packed bits; every other grey depth as one byte a pixel.
    const size_t row_bytes = one_bit ? (static_cast<size_t>(width) + 7) / 8 : static_cast<size_t>(width);
    TK_TRY(put_lines(stream, {"/readstring {\n", "  currentfile exch readhexstring pop\n", "} bind def\n"}));
    // The string holds exactly one row, so that the last row's read ends where its data does.
    TK_TRY(put(stream, "/picstr %zu string def\n", row_bytes));
    TK_TRY(put_lines(stream, {"%%EndProlog\n", "gsave\n"}));
    TK_TRY(put_placement(stream, picture));
    TK_TRY(put(stream, "%d %d %d\n", width, height, one_bit ? 1 : 8));
    // The matrix puts the first row of data at the top of the unit square, so rows are written top
    // down.
    TK_TRY(put(stream, "[%d 0 0 -%d 0 %d]\n", width, height, height));
    TK_TRY(put_lines(stream, {"{picstr readstring}\n", "image\n"}));
    // 1 means white: packed pixels are inverted unless entry 1 is the light one.
    const bool invert = one_bit && !(image->palette_size > 1 && palette_red(image->palette[1]) >= 128);
    uint8_t reds[256];
    for (int32_t i = 0; i < 256; ++i) reds[i] = static_cast<uint8_t>(i < image->palette_size ? palette_red(image->palette[i]) : 0);
    std::vector<uint8_t> bytes(row_bytes);
    std::vector<char> text;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(image, y, &row));
        if (one_bit) {
            for (size_t i = 0; i < row_bytes; ++i) {
                uint8_t in = row[i], out = 0;
                // Reverses the bits of each byte: rows hold the leftmost pixel in the low bit, and
                // PostScript reads it from the high bit.
                for (int bit = 0; bit < 8; ++bit) out = static_cast<uint8_t>(out | ((in >> bit) & 1) << (7 - bit));
                bytes[i] = invert ? static_cast<uint8_t>(~out) : out;
            }
        } else {
            // Each pixel's palette red becomes its 8-bit sample, the palette being grey. Example:
            // a 4-bit pixel of index 3 whose entry has red 68 writes 68.
            for (int32_t x = 0; x < width; ++x) bytes[static_cast<size_t>(x)] = reds[fmt_pixel_get(row, image->bits_per_pixel, x)];
        }
        TK_TRY(put_hex_row(stream, bytes.data(), row_bytes, text));
        lp_progress(y + 1, height);
    }
    return nullptr;
}

tk_err put_level1_colour(tk_stream* stream, const Picture& picture)
{
    Image* image = picture.image;
    const int32_t width = image->width, height = image->height;
    // CMYK pictures keep four components a pixel; all others go as RGB.
    const int32_t components = picture.cmyk ? 4 : 3;
    const size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(components);
    TK_TRY(put_lines(stream, {"/readstring {\n", "  currentfile exch readhexstring pop\n", "} bind def\n"}));
    TK_TRY(put(stream, "/picstr %zu string def\n", row_bytes));
    TK_TRY(put_lines(stream, {"%%EndProlog\n", "gsave\n"}));
    TK_TRY(put_placement(stream, picture));
    TK_TRY(put(stream, "%d %d 8\n", width, height));
    TK_TRY(put(stream, "[%d 0 0 -%d 0 %d]\n", width, height, height));
    TK_TRY(put_lines(stream, {"{picstr readstring}\n"}));
    // One data source for all components, interleaved within each row.
    TK_TRY(put(stream, "false %d\n", components));
    TK_TRY(put_lines(stream, {"colorimage\n"}));
    std::vector<uint8_t> bytes(row_bytes);
    std::vector<char> text;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = nullptr;
        TK_TRY(image_row_read(image, y, &row));
        // A CMYK row is copied as stored, four bytes a pixel; any other picture is turned into RGB
        // bytes.
        if (picture.cmyk) std::memcpy(bytes.data(), row, row_bytes);
        else rgb_row_from_image(image, row, bytes.data());
        TK_TRY(put_hex_row(stream, bytes.data(), row_bytes, text));
        lp_progress(y + 1, height);
    }
    return nullptr;
}

// ASCII85 of a byte stream: 4 bytes a group, big-endian; "z" for four zero bytes; lines of at most
// 65 characters; a last group of n bytes as n + 1 characters.
struct Ascii85 {
    tk_stream* stream = nullptr;
    // Bytes waiting to make a full group; HELD counts them, 0 to 3 between calls.
    uint8_t group[4] = {};
    int held = 0;
    // The line being built, written out when full or at the end.
    std::vector<char> line;

    tk_err emit(const char* chars, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            // The line is flushed before a 66th character would be added, so no line exceeds 65.
            if (line.size() == ascii85_line) TK_TRY(flush_line());
            line.push_back(chars[i]);
        }
        return nullptr;
    }
    tk_err flush_line()
    {
        line.push_back('\n');
        tk_err err = tk_stream_write_all(stream, line.data(), line.size());
        line.clear();
        return err;
    }
    tk_err encode_group(int count)
    {
        for (int i = count; i < 4; ++i) group[i] = 0;
        uint32_t value = uint32_t{group[0]} << 24 | uint32_t{group[1]} << 16 | uint32_t{group[2]} << 8 | group[3];
        // Only a full group of four zero bytes becomes "z"; a short zero group is written out in
        // digits.
        if (count == 4 && value == 0) return emit("z", 1);
        char chars[5];
        // Base-85 digits, most significant first, each offset from "!".
        for (int i = 4; i >= 0; --i) {
            chars[i] = static_cast<char>('!' + value % 85);
            value /= 85;
        }
        // Example: a last group of the one byte 0x41 is padded to 0x41000000, and only the first 2
        // of its 5 digits are written.
        return emit(chars, static_cast<size_t>(count) + 1);
    }
    tk_err add(const uint8_t* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            group[held++] = bytes[i];
            if (held == 4) {
                TK_TRY(encode_group(4));
                held = 0;
            }
        }
        return nullptr;
    }
    // The last group and the end marker, kept whole on one line so that a Level 1 reader looking
    // for it line by line finds it.
    tk_err finish()
    {
        if (held) TK_TRY(encode_group(held));
        // If the current line has no room for the two marker characters, it is ended first.
        if (line.size() + 2 > ascii85_line) TK_TRY(flush_line());
        line.push_back('~');
        line.push_back('>');
        return flush_line();
    }
};

tk_err put_ascii85_file(tk_stream* stream, const char* path)
{
    tk_stream in;
    TK_TRY(tk_stream_open(path, "r", stream_buffer, &in));
    Ascii85 encoder;
    encoder.stream = stream;
    std::vector<uint8_t> chunk(static_cast<size_t>(stream_buffer));
    tk_err err = nullptr;
    for (;;) {
        size_t count = 0;
        err = tk_stream_read(&in, chunk.data(), chunk.size(), &count);
        if (!err) err = encoder.add(chunk.data(), count);
        // A short read means the end of the input file and ends the loop, as does an error.
        if (err || count < chunk.size()) break;
    }
    if (!err) err = encoder.finish();
    return tk_stream_close(&in, err);
}

tk_err put_jpeg(tk_stream* stream, const Picture& picture)
{
    const FileFormat* jpeg = find_format(type_jpeg);
    // The JPEG data comes from the JPEG format's own writer, found by file type; without one
    // nothing is written.
    if (!jpeg || !jpeg->write_image) return tk_make_error(5);
    TempFile temp;
    TK_TRY(temp.take());
    // The picture goes to a temporary file first, deleted when TEMP goes, and is then copied in as
    // ASCII85.
    TK_TRY(jpeg->write_image(temp.path, type_jpeg, picture.image));
    TK_TRY(put_lines(stream, {"gsave\n"}));
    // Only pictures that are not grey get the test of the device's colours.
    if (!picture.grey)
        TK_TRY(put_lines(stream, {"/hascolor\n", "/deviceinfo where\n", "{pop deviceinfo /Colors known\n",
                                  "{deviceinfo /Colors get exec 1 gt}\n", "{false} ifelse}\n", "{/statusdict where\n",
                                  "{pop statusdict /processcolors known\n", "{statusdict /processcolors get exec 1 gt}\n",
                                  "{false} ifelse}\n", "{false} ifelse}\n", "ifelse\n", "def\n"}));
    TK_TRY(put_lines(stream, {"40 dict begin\n", "/_image systemdict /image get def\n", "/_setgray systemdict /setgray get def\n",
                              "/_currentgray systemdict /currentgray get def\n",
                              "/_settransfer systemdict /settransfer get def\n",
                              "/_currenttransfer systemdict /currenttransfer get def\n", "/blank 0 _currenttransfer exec\n",
                              "1 _currenttransfer exec eq def\n", "/negative blank\n", "{0 _currenttransfer exec 0.5 lt}\n",
                              "{0 _currenttransfer exec 1 _currenttransfer exec gt}\n", "ifelse def\n",
                              "/inverted? negative def\n", "/level2 systemdict /languagelevel known\n",
                              "{languagelevel 2 ge} {false} ifelse def\n", "gsave\n"}));
    TK_TRY(put(stream, "/rows %d def\n", picture.image->height));
    TK_TRY(put(stream, "/cols %d def\n", picture.image->width));
    TK_TRY(put_placement(stream, picture));
    TK_TRY(put_lines(stream, {"level2 {\n"}));
    // The colour space the JPEG data is in: grey, CMYK (stored inverted, as Adobe's CMYK JPEG
    // files are) or device RGB.
    if (picture.grey) TK_TRY(put_lines(stream, {"/DeviceGray\n"}));
    else if (picture.cmyk) TK_TRY(put_lines(stream, {"/DeviceCMYK\n"}));
    else TK_TRY(put_lines(stream, {"/DeviceRGB\n"}));
    // On Level 2, beginimage is the image operator; otherwise it paints a light grey box with a
    // message, then reads lines until one holding "~>" to skip the data.
    TK_TRY(put_lines(stream, {"setcolorspace} if\n", "/beginimage level2\n", "{/image load def}\n",
                              "{{pop .9 setgray 0 0 moveto 0 1 lineto\n", "1 1 lineto 1 0 lineto fill 0 setgray\n",
                              "0 1 translate 1 cols div 1 rows div scale\n", "/ratio {cols 400 div mul} def\n",
                              "/Helvetica findfont 15 ratio scalefont setfont\n", "5 ratio -20 ratio moveto\n",
                              "(JPEG encoded image needs PostScript Level 2) show\n", "/x 128 string def\n",
                              "{currentfile x readline {} {pop exit} ifelse\n", "(~>) search {pop pop pop exit} {pop} ifelse\n",
                              "} loop } def}\n", "ifelse\n", "12 dict begin\n", "/ImageType 1 def\n", "/Width cols def\n",
                              "/Height rows def\n", "/ImageMatrix [cols 0 0 rows neg 0 rows] def\n",
                              "/BitsPerComponent 8 def\n"}));
    // The decode arrays match the colour spaces chosen above; CMYK's 1 0 pairs invert each
    // component.
    if (picture.grey) TK_TRY(put_lines(stream, {"/Decode [0 1] def\n"}));
    else if (picture.cmyk) TK_TRY(put_lines(stream, {"/Decode [1 0 1 0 1 0 1 0] def\n"}));
    else TK_TRY(put_lines(stream, {"/Decode [0 1 0 1 0 1] def\n"}));
    TK_TRY(put_lines(stream, {"/DataSource currentfile /ASCII85Decode filter\n", "/DCTDecode filter def\n", "currentdict end\n"}));
    // The binary section's length is known once the data is written: a fixed-width number first,
    // then the real one in its place.
    int64_t count_at = 0;
    TK_TRY(tk_stream_tell(stream, &count_at));
    // Ten characters wide even for 0, so the real count, up to 9999999999, fits in the same bytes
    // when written over it.
    TK_TRY(put(stream, "%%%%BeginBinary: %10d\n", 0));
    int64_t data_start = 0, data_end = 0;
    // The counted data starts after this line and takes in "beginimage" and the ASCII85 text.
    TK_TRY(tk_stream_tell(stream, &data_start));
    TK_TRY(put_lines(stream, {"beginimage\n"}));
    TK_TRY(put_ascii85_file(stream, temp.path));
    TK_TRY(tk_stream_tell(stream, &data_end));
    if (data_end - data_start > 9999999999) return tk_make_error(5);
    TK_TRY(tk_stream_seek(stream, count_at));
    TK_TRY(put(stream, "%%%%BeginBinary: %10lld\n", static_cast<long long>(data_end - data_start)));
    // Back to the end, so the closing lines follow the data.
    TK_TRY(tk_stream_seek(stream, data_end));
    return put_lines(stream, {"%%EndBinary\n", "grestore end\n"});
}

tk_err put_dos_header(tk_stream* stream, int64_t tiff_length, int64_t postscript_length)
{
    // Magic, the PostScript's offset (after this header and the TIFF) and length, two zero words,
    // the TIFF's offset (right after this header) and length, then the half-word 0xFFFF: 7 x 4 + 2
    // = 30 bytes.
    const uint32_t words[] = {dos_magic,
                              static_cast<uint32_t>(dos_header_size + tiff_length),
                              static_cast<uint32_t>(postscript_length),
                              0,
                              0,
                              static_cast<uint32_t>(dos_header_size),
                              static_cast<uint32_t>(tiff_length)};
    for (uint32_t word : words) TK_TRY(tk_stream_write_word(stream, word));
    return tk_stream_write_half(stream, 0xFFFF);
}

// Copies the file at PATH into STREAM, giving its length.
tk_err put_file(tk_stream* stream, const char* path, int64_t* out_length)
{
    tk_stream in;
    TK_TRY(tk_stream_open(path, "r", stream_buffer, &in));
    std::vector<uint8_t> chunk(static_cast<size_t>(stream_buffer));
    tk_err err = nullptr;
    *out_length = 0;
    for (;;) {
        size_t count = 0;
        err = tk_stream_read(&in, chunk.data(), chunk.size(), &count);
        if (!err) err = tk_stream_write_all(stream, chunk.data(), count);
        *out_length += static_cast<int64_t>(count);
        if (err || count < chunk.size()) break;
    }
    return tk_stream_close(&in, err);
}

struct Previews {
    Image* epsi = nullptr;
    // The TIFF preview's temporary file, deleted with this object; HAS_TIFF is set only once the
    // TIFF is written.
    TempFile tiff;
    bool has_tiff = false;
    // The EPSI preview image is owned here and destroyed with this object.
    ~Previews() { image_destroy(&epsi); }
};

// Makes the preview SETTINGS ask for; an error is reported here and the file goes without one.
void make_preview(Image* image, const EpsSettings& settings, Previews* previews)
{
    if (!settings.preview) return;
    Image* preview = nullptr;
    tk_err err = eps_preview_make(image, settings, &preview);
    // A TIFF preview is written to its temporary file and the image destroyed here; an EPSI
    // preview is handed to PREVIEWS for write_eps.
    if (!err && settings.preview_kind == EPS_PREVIEW_TIFF) {
        const FileFormat* tiff = find_format(type_tiff);
        // A missing TIFF writer is error 5, and each later step runs only while no error has been
        // met.
        if (!tiff || !tiff->write_image) err = tk_make_error(5);
        if (!err) err = previews->tiff.take();
        if (!err) err = tiff->write_image(previews->tiff.path, type_tiff, preview);
        previews->has_tiff = !err;
        image_destroy(&preview);
    }
    if (err) {
        image_destroy(&preview);
        tk_report_error(err);
        return;
    }
    previews->epsi = preview;
}

tk_err write_eps(tk_stream* stream, Image* image, const EpsSettings& settings, const char* title, Previews& previews)
{
    int64_t tiff_length = 0;
    if (previews.has_tiff) {
        // A placeholder header with zero lengths, rewritten once the PostScript's length is known.
        TK_TRY(put_dos_header(stream, 0, 0));
        TK_TRY(put_file(stream, previews.tiff.path, &tiff_length));
    }
    // The PostScript follows the header and the TIFF: after a 1000-byte TIFF it starts at 1030.
    const int64_t postscript_start = previews.has_tiff ? dos_header_size + tiff_length : 0;
    const int32_t x_res = resolution_of(image->x_res), y_res = resolution_of(image->y_res);
    Picture picture{image, image->bits_per_pixel <= 8 && palette_is_grey(image),
                    image->bits_per_pixel == 32 && image->colour_space == IMAGE_CMYK,
                    image->width * 72.0 / x_res, image->height * 72.0 / y_res};
    char safe_title[256];
    eps_safe_title(title, safe_title);
    TK_TRY(put_lines(stream, {"%!PS-Adobe-3.0 EPSF-3.0\n", "%%Creator: Quorix\n"}));
    TK_TRY(put(stream, "%%%%Title: %s\n", safe_title));
    TK_TRY(put_lines(stream, {"%%Pages: 1\n"}));
    // The box takes in the whole picture: its edges are rounded up to whole points.
    TK_TRY(put(stream, "%%%%BoundingBox: 0 0 %lld %lld\n", static_cast<long long>((int64_t{image->width} * 72 + x_res - 1) / x_res),
               static_cast<long long>((int64_t{image->height} * 72 + y_res - 1) / y_res)));
    // Example for the bounding box: 101 pixels at 90 dpi are 80.8 points, written as (7272 + 89) /
    // 90 = 81.
    TK_TRY(put_lines(stream, {"%%EndComments\n"}));
    // The EPSI preview, when there is one, goes between the header comments and the end of setup.
    if (previews.epsi) TK_TRY(eps_preview_write_epsi(stream, previews.epsi));
    TK_TRY(put_lines(stream, {"%%EndSetup\n"}));
    // The JPEG setting wins over the grey test; without it, grey pictures take the 1- or 8-bit
    // grey image and all others colorimage.
    if (settings.jpeg) TK_TRY(put_jpeg(stream, picture));
    else if (picture.grey) TK_TRY(put_level1_grey(stream, picture));
    else TK_TRY(put_level1_colour(stream, picture));
    TK_TRY(put_lines(stream, {"grestore\n", "showpage\n", "%%Trailer\n"}));
    if (!previews.has_tiff) return nullptr;
    int64_t end = 0;
    TK_TRY(tk_stream_tell(stream, &end));
    // Both the PostScript's offset and its length must fit the header's 32-bit words.
    if (end - postscript_start > UINT32_MAX || postscript_start > UINT32_MAX)
        return tk_make_error_text(0, "{EPSBIG}");
    TK_TRY(tk_stream_seek(stream, 0));
    TK_TRY(put_dos_header(stream, tiff_length, end - postscript_start));
    // The stream is left at the end of the file, where it stood before the header was rewritten.
    return tk_stream_seek(stream, end);
}

}  // namespace

void eps_safe_title(const char* title, char out[256])
{
    size_t used = 0;
    // Stops at the end of the title or once 255 bytes are used, leaving room for the terminator.
    for (const char* p = title; *p && used < 255; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            // A whole UTF-8 character or none of it.
            size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            // A lead byte from 0xF0 counts 4 bytes, from 0xE0 3, from 0xC0 2, and any other byte
            // from 0x80 counts 1. A sequence that would pass byte 255, or that the title ends
            // inside, stops the copy: with 254 bytes used, a 2-byte character would reach 256 and
            // is dropped.
            if (used + length > 255 || std::strlen(p) < length) break;
            std::memcpy(out + used, p, length);
            used += length;
            p += length - 1;
            continue;
        }
        out[used++] = c < 32 || c == 127 ? '?' : static_cast<char>(c);
    }
    out[used] = '\0';
}

tk_err eps_write_file(const char* path, Image* image, const EpsSettings& settings, const char* title)
{
    // An allocation failure anywhere inside, in the previews or the writing, comes back as an
    // error.
    return fmt_guarded([&]() -> tk_err {
        // The previews are made before the file is opened, and PREVIEWS outlives the write so the
        // TIFF copy is still there; its temporary file is deleted when the lambda returns.
        Previews previews;
        make_preview(image, settings, &previews);
        return fmt_write_to(path, stream_buffer, [&](tk_stream* stream) {
            return write_eps(stream, image, settings, title, previews);
        });
    });
}
