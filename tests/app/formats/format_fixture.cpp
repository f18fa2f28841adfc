// Shared ground for the format tests.
#include "tests/app/formats/format_fixture.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <sys/wait.h>

#include "app/formats/codec.h"
#include "app/formats/sprite_modes.h"

namespace qx_test {

void FormatTest::SetUp()
{
    ImageTest::SetUp();
    // Maps each format error number to its message token. The table and the link are static, so
    // they outlive this call.
    static const tk_error_entry errors[] = {
        {FMT_ERR_NOT_TYPE, "{ENOTTYPE}"},  {FMT_ERR_CORRUPT, "{ECR}"},          {FMT_ERR_FILE_NOT_FOUND, "{FS11}"},
        {FMT_ERR_BAD_BITS, "{EBADBITS}"}, {FMT_ERR_UNKNOWN_MODE, "{EMODE}"}, {FMT_ERR_NO_IMAGES, "{ED00}"},
        {0, nullptr}};
    static tk_error_table_link link;
    tk_register_errors(errors, &link);
    // Sprite modes are cleared both before and after each test, so no test sees modes defined by
    // another.
    sprite_modes_clear();
}

void FormatTest::TearDown()
{
    sprite_modes_clear();
    ImageTest::TearDown();
}

Stream::Stream(const std::string& path, const char* mode)
{
    // Opens with a 65536-byte buffer. open_ records success so that close and the destructor act
    // only on an open stream.
    open_error_ = tk_stream_open(path.c_str(), mode, 65536, &stream_);
    open_ = open_error_ == nullptr;
}

Stream::~Stream() { close(); }

// Safe to call more than once: once closed it just returns err. Otherwise err is handed to
// tk_stream_close along with any close error.
tk_err Stream::close(tk_err err)
{
    if (!open_) return err;
    open_ = false;
    return tk_stream_close(&stream_, err);
}

int64_t Stream::length()
{
    int64_t length = 0;
    EXPECT_EQ(tk_stream_length(&stream_, &length), nullptr);
    return length;
}

namespace {

// Widens 5 bits to 8 by repeating the top bits in the low ones, so 0 stays 0, 31 becomes 255 and
// 16 becomes 128 | 4 = 132.
uint8_t widen5(uint32_t value) { return static_cast<uint8_t>((value << 3) | (value >> 2)); }

Rgba colour_at(Image* image, const uint8_t* row, int x)
{
    switch (image->bits_per_pixel) {
    case 16: {
        // A 16-bit pixel is two bytes, low byte first, holding red in bits 0–4, green in bits 5–9
        // and blue in bits 10–14.
        uint32_t pixel = row[x * 2] | (row[x * 2 + 1] << 8);
        return {widen5(pixel & 31), widen5(pixel >> 5 & 31), widen5(pixel >> 10 & 31), 255};
    }
    case 24: return {row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255};
    // For 32 bits the fourth byte is skipped; alpha is always 255 unless a mask changes it later.
    case 32: return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], 255};
    default: {
        // For other depths the pixel is a palette index. The palette word holds red in bits 8–15,
        // green in 16–23 and blue in 24–31.
        uint32_t index = fmt_pixel_get(row, image->bits_per_pixel, x);
        uint32_t word = image->palette[index];
        return {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24), 255};
    }
    }
}

}  // namespace

Picture picture_of(FrameState* state)
{
    Picture picture;
    Image* image = state->image;
    picture.width = image->width;
    picture.height = image->height;
    // The size is multiplied in size_t, so large width × height does not overflow int.
    picture.pixels.resize(static_cast<size_t>(image->width) * image->height);
    for (int y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        EXPECT_EQ(image_row_read(image, y, &row), nullptr);
        for (int x = 0; x < image->width; ++x) picture.pixels[static_cast<size_t>(y) * image->width + x] = colour_at(image, row, x);
        if (!state->mask) continue;
        const uint8_t* mask_row = nullptr;
        EXPECT_EQ(image_row_read(state->mask, y, &mask_row), nullptr);
        for (int x = 0; x < image->width; ++x) {
            uint32_t value = fmt_pixel_get(mask_row, state->mask->bits_per_pixel, x);
            // A 1-bit mask value becomes alpha 0 or 255, while a deeper mask value is used as
            // alpha unchanged.
            picture.pixels[static_cast<size_t>(y) * image->width + x].a =
                static_cast<uint8_t>(state->mask->bits_per_pixel == 1 ? value * 255 : value);
        }
    }
    return picture;
}

std::vector<int> indexes_of(Image* image)
{
    std::vector<int> indexes;
    for (int y = 0; y < image->height; ++y) {
        const uint8_t* row = nullptr;
        EXPECT_EQ(image_row_read(image, y, &row), nullptr);
        // Gives raw pixel values row by row, with no palette lookup.
        for (int x = 0; x < image->width; ++x) indexes.push_back(static_cast<int>(fmt_pixel_get(row, image->bits_per_pixel, x)));
    }
    return indexes;
}

bool png_read(const std::string& path, Picture* out)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // The format is set after the header is read, so libpng converts to 4 bytes per pixel, in the
    // r, g, b, a order Rgba uses. Stride 0 means the rows are packed together.
    png.format = PNG_FORMAT_RGBA;
    out->width = static_cast<int>(png.width);
    out->height = static_cast<int>(png.height);
    out->pixels.resize(static_cast<size_t>(png.width) * png.height);
    bool ok = png_image_finish_read(&png, nullptr, out->pixels.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

bool png_write_rgb(const std::string& path, const Picture& picture)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(picture.width);
    png.height = static_cast<png_uint_32>(picture.height);
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb;
    // Alpha is dropped: only red, green and blue are written.
    for (const Rgba& pixel : picture.pixels) rgb.insert(rgb.end(), {pixel.r, pixel.g, pixel.b});
    return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool png_write_indexed(const std::string& path, int width, int height, const std::vector<uint32_t>& palette,
                       const std::vector<uint8_t>& indexes)
{
    std::vector<uint8_t> colours;
    for (uint32_t colour : palette) {
        // palette entries here are 0xRRGGBB, with red in bits 16–23. This differs from the Image
        // palette layout used in colour_at.
        colours.push_back(static_cast<uint8_t>(colour >> 16));
        colours.push_back(static_cast<uint8_t>(colour >> 8));
        colours.push_back(static_cast<uint8_t>(colour));
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = static_cast<png_uint_32>(palette.size());
    // The indexes are one byte per pixel into the RGB triples passed as the colour map.
    return png_image_write_to_file(&png, path.c_str(), 0, indexes.data(), 0, colours.data()) != 0;
}

int run_command(const std::string& command, std::string* out_stdout)
{
    FILE* pipe = popen(command.c_str(), "r");
    // Returns -1 when the pipe cannot be opened or the command did not exit normally; otherwise it
    // returns the command's exit status.
    if (!pipe) return -1;
    std::string collected;
    char buffer[65536];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) collected.append(buffer, count);
    int status = pclose(pipe);
    if (out_stdout) *out_stdout = std::move(collected);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool imagemagick_available() { return run_command("/usr/bin/convert -version >/dev/null 2>&1") == 0; }

bool imagemagick_read(const std::string& path, Picture* out)
{
    std::string ppm;
    // The path is wrapped in single quotes for the shell. ImageMagick writes binary PPM to
    // standard output.
    if (run_command("/usr/bin/convert '" + path + "' -alpha off -depth 8 ppm:- 2>/dev/null", &ppm) != 0) return false;
    int width = 0, height = 0, maximum = 0, consumed = 0;
    // %n gives the offset just after the maximum value, and the + 1 skips the single whitespace
    // byte before the pixel data.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed) != 3 || maximum != 255) return false;
    size_t start = static_cast<size_t>(consumed) + 1;
    // Short output is rejected before any pixel is read.
    if (ppm.size() < start + static_cast<size_t>(width) * height * 3) return false;
    out->width = width;
    out->height = height;
    out->pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < out->pixels.size(); ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(ppm.data() + start + i * 3);
        out->pixels[i] = {p[0], p[1], p[2], 255};
    }
    return true;
}

bool imagemagick_read_rgba(const std::string& path, Picture* out)
{
    std::string pam;
    if (run_command("/usr/bin/convert '" + path + "' -alpha on -depth 8 pam:- 2>/dev/null", &pam) != 0) return false;
    int width = 0, height = 0, depth = 0, maximum = 0;
    size_t end = pam.find("ENDHDR\n");
    if (pam.compare(0, 3, "P7\n") != 0 || end == std::string::npos) return false;
    std::string header = pam.substr(0, end);
    // Finds the header keyword and reads the integer after it; this fails if the keyword is
    // missing.
    auto field = [&](const char* name, int* value) {
        size_t at = header.find(name);
        return at != std::string::npos && std::sscanf(header.c_str() + at + std::strlen(name), " %d", value) == 1;
    };
    // Only maxval 255 is accepted, with depth 2 (grey and alpha) or 4 (RGBA).
    if (!field("WIDTH", &width) || !field("HEIGHT", &height) || !field("DEPTH", &depth) || !field("MAXVAL", &maximum) ||
        maximum != 255 || (depth != 2 && depth != 4))
        return false;
    // Pixel data starts just past "ENDHDR\n", which is 7 bytes long.
    size_t start = end + 7;
    if (pam.size() < start + static_cast<size_t>(width) * height * depth) return false;
    out->width = width;
    out->height = height;
    out->pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < out->pixels.size(); ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(pam.data() + start + i * depth);
        // For grey-and-alpha data the grey value is copied into red, green and blue.
        out->pixels[i] = depth == 4 ? Rgba{p[0], p[1], p[2], p[3]} : Rgba{p[0], p[0], p[0], p[1]};
    }
    return true;
}

}  // namespace qx_test
