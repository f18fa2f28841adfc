// The pictures the test-pattern source makes, and its script.
#include <cstdlib>
#include <sstream>

#include "platform/twain/pattern/pattern.h"

namespace {

// Brightness rises by 1 per column and by 2 per row. Each page adds 40, and the sum wraps modulo
// 256. For example, x = 10, y = 3, page 1 gives 10 + 6 + 40 = 56.
uint8_t grey_at(int32_t x, int32_t y, int32_t page) { return static_cast<uint8_t>(x + 2 * y + 40 * page); }

// Red rises by 7 per column and 30 per page, green by 5 per row, and blue by 3 per step of x + y.
// All three wrap modulo 256, so x = 40 on page 0 gives red 280 - 256 = 24.
void rgb_at(int32_t x, int32_t y, int32_t page, uint8_t out[3])
{
    out[0] = static_cast<uint8_t>(x * 7 + page * 30);
    out[1] = static_cast<uint8_t>(y * 5);
    out[2] = static_cast<uint8_t>((x + y) * 3);
}

// A checkerboard of 4 by 4 squares that inverts on odd pages. For example, x = 5, y = 2, page 0
// gives 1 + 0 + 0 = 1, which is black.
bool black_at(int32_t x, int32_t y, int32_t page) { return ((x / 4 + y / 4 + page) & 1) != 0; }

// A grid of 8 by 8 squares cycling through palette indices 0 to 15, shifted by one per page. For
// example, x = 20, y = 9, page 3 gives 2 + 1 + 3 = 6.
uint8_t index_at(int32_t x, int32_t y, int32_t page) { return static_cast<uint8_t>((x / 8 + y / 8 + page) % 16); }

}  // namespace

// Each case sets the sample layout, the row stride and the pixel data for its type. Any pixel type
// not listed is made as RGB, and the page's pixel_type is rewritten to match.
DsPage pattern_page(const PatternSettings& settings, int32_t page_number)
{
    DsPage page;
    page.width = settings.width;
    page.height = settings.height;
    page.x_dpi = page.y_dpi = settings.dpi;
    page.pixel_type = settings.pixel_type;
    const int32_t w = settings.width, h = settings.height;
    switch (settings.pixel_type) {
    case TWPT_BW:
        page.bits_per_pixel = 1;
        page.samples = 1;
        page.flavor = TWPF_VANILLA;  // 1 is black
        // Rows are padded to whole bytes, so a width of 13 gives 2 bytes per row. The buffer
        // starts zeroed, so only black bits are set and the 3 padding bits stay 0, which is white.
        page.bytes_per_row = static_cast<uint32_t>((w + 7) / 8);
        page.data.assign(static_cast<size_t>(page.bytes_per_row) * h, 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (black_at(x, y, page_number)) page.data[static_cast<size_t>(y) * page.bytes_per_row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        break;
    case TWPT_GRAY:
        page.bits_per_pixel = 8;
        page.samples = 1;
        page.bytes_per_row = static_cast<uint32_t>(w);
        page.data.resize(static_cast<size_t>(w) * h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) page.data[static_cast<size_t>(y) * w + x] = grey_at(x, y, page_number);
        break;
    case TWPT_PALETTE:
        page.bits_per_pixel = 8;
        page.samples = 1;
        page.bytes_per_row = static_cast<uint32_t>(w);
        // Sixteen 0x00RRGGBB entries: red is i * 16, green is 255 - i * 16 and blue is i * 8. For
        // i = 15 that gives 240, 15 and 120, all within a byte. index_at never yields more than
        // 15.
        for (uint32_t i = 0; i < 16; ++i) page.palette.push_back((i * 16) << 16 | (255 - i * 16) << 8 | i * 8);
        page.data.resize(static_cast<size_t>(w) * h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) page.data[static_cast<size_t>(y) * w + x] = index_at(x, y, page_number);
        break;
    default:
        page.pixel_type = TWPT_RGB;
        page.samples = 3;
        page.bits_per_pixel = 24;
        page.planar = settings.planar;
        if (page.planar) {
            // Three planes of h rows of w bytes each, with byte (plane * h + y) * w + x. The
            // colour is recomputed for each plane, and only that plane's sample is kept.
            page.bytes_per_row = static_cast<uint32_t>(w);
            page.data.resize(static_cast<size_t>(w) * h * 3);
            for (int plane = 0; plane < 3; ++plane)
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        uint8_t rgb[3];
                        rgb_at(x, y, page_number, rgb);
                        page.data[(static_cast<size_t>(plane) * h + y) * w + x] = rgb[plane];
                    }
        } else {
            // Interleaved storage puts the red, green and blue bytes of each pixel side by side,
            // so a row is 3 * w bytes.
            page.bytes_per_row = static_cast<uint32_t>(w) * 3;
            page.data.resize(static_cast<size_t>(w) * h * 3);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) rgb_at(x, y, page_number, &page.data[(static_cast<size_t>(y) * w + x) * 3]);
        }
        break;
    }
    return page;
}

// Splits the script on whitespace. A word without '=' is skipped, and a repeated key keeps its
// last value. Keys are matched exactly.
void pattern_parse_script(const std::string& script, PatternSettings* settings, DsMisbehaviour* misbehaviour,
                          bool* press)
{
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        size_t equals = word.find('=');
        if (equals == std::string::npos) continue;
        std::string key = word.substr(0, equals), value = word.substr(equals + 1);
        // Base-10 strtol: "12px" reads as 12 and "abc" as 0. The settings keys accept only 1 to
        // 20000 (pages 1 to 1000) and otherwise keep the earlier value. The misbehaviour keys take
        // any number, negatives included.
        long number = std::strtol(value.c_str(), nullptr, 10);
        if (key == "type") {
            // Any type value other than bw, gray or palette selects RGB.
            if (value == "bw") settings->pixel_type = TWPT_BW;
            else if (value == "gray") settings->pixel_type = TWPT_GRAY;
            else if (value == "palette") settings->pixel_type = TWPT_PALETTE;
            else settings->pixel_type = TWPT_RGB;
        } else if (key == "width" && number > 0 && number <= 20000) {
            settings->width = static_cast<int32_t>(number);
        } else if (key == "height" && number > 0 && number <= 20000) {
            settings->height = static_cast<int32_t>(number);
        } else if (key == "dpi" && number > 0 && number <= 20000) {
            settings->dpi = static_cast<int32_t>(number);
        } else if (key == "planar") {
            settings->planar = number != 0;
        } else if (key == "pages" && number > 0 && number <= 1000) {
            settings->pages = static_cast<int32_t>(number);
        } else if (key == "extra_rows") {
            misbehaviour->extra_rows = static_cast<int32_t>(number);
        } else if (key == "short_buffer") {
            misbehaviour->short_buffer = number != 0;
        } else if (key == "colors") {
            misbehaviour->num_colors = static_cast<int32_t>(number);
        } else if (key == "length") {
            misbehaviour->image_length = static_cast<int32_t>(number);
        } else if (key == "bpp") {
            misbehaviour->bits_per_pixel = static_cast<int16_t>(number);
        } else if (key == "preferred") {
            misbehaviour->preferred = static_cast<int32_t>(number);
        } else if (key == "extra_planes") {
            misbehaviour->extra_planes = static_cast<int32_t>(number);
        } else if (key == "units") {
            // "cm" maps to TWUN_CENTIMETERS. Any other value is used as a numeric unit code.
            misbehaviour->units = static_cast<int16_t>(value == "cm" ? TWUN_CENTIMETERS : number);
        } else if (key == "no_flavor") {
            misbehaviour->no_flavor = number != 0;
        } else if (key == "press") {
            *press = number != 0;
        }
    }
}
