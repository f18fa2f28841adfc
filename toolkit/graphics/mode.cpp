// Mode information: new-format mode words and the built-in table of old screen modes.
#include "toolkit/graphics/mode.h"

namespace {

// One table row: the pixel's size in OS units across and up, the depth as a power of two, and the
// highest colour number.
struct OldMode {
    uint8_t os_x, os_y;   // OS units per pixel
    uint8_t log2_bpp;
    uint8_t max_colour;
};

// The standard screen modes 0-49 (82, the one other standard mode, is 1 x 1 at 4 bpp).
constexpr OldMode old_modes[50] = {
    {2, 4, 0, 1},  {4, 4, 1, 3},  {8, 4, 2, 15}, {2, 4, 0, 1},  {4, 4, 0, 1},  //  0-4
    {8, 4, 1, 3},  {4, 4, 0, 1},  {4, 4, 2, 15}, {2, 4, 1, 3},  {4, 4, 2, 15}, //  5-9
    {8, 4, 3, 63}, {2, 4, 1, 3},  {2, 4, 2, 15}, {4, 4, 3, 63}, {2, 4, 2, 15}, // 10-14
    {2, 4, 3, 63}, {2, 4, 2, 15}, {2, 4, 2, 15}, {2, 2, 0, 1},  {2, 2, 1, 3},  // 15-19
    {2, 2, 2, 15}, {2, 2, 3, 63}, {1, 2, 2, 15}, {2, 2, 0, 1},  {2, 4, 3, 63}, // 20-24
    {2, 2, 0, 1},  {2, 2, 1, 3},  {2, 2, 2, 15}, {2, 2, 3, 63}, {2, 2, 0, 1},  // 25-29
    {2, 2, 1, 3},  {2, 2, 2, 15}, {2, 2, 3, 63}, {2, 4, 0, 1},  {2, 4, 1, 3},  // 30-34
    {2, 4, 2, 15}, {2, 4, 3, 63}, {2, 4, 0, 1},  {2, 4, 1, 3},  {2, 4, 2, 15}, // 35-39
    {2, 4, 3, 63}, {2, 4, 0, 1},  {2, 4, 1, 3},  {2, 4, 2, 15}, {2, 4, 0, 1},  // 40-44
    {2, 4, 1, 3},  {2, 4, 2, 15}, {4, 2, 3, 63}, {4, 2, 2, 15}, {4, 2, 3, 63}, // 45-49
};

// Bits per pixel of new-format sprite types 1-8 (0: no depth).
constexpr int32_t type_bpp[16] = {0, 1, 2, 4, 8, 16, 32, 32, 24, 0, 0, 0, 0, 0, 0, 0};

// The smallest power of two not below BPP; 24 gives 5 (16 < 24 <= 32), so a 24-bit type reports
// log2_bpp 5 while bpp stays 24.
int32_t log2_of(int32_t bpp)
{
    int32_t log = 0;
    while ((1 << log) < bpp) ++log;
    return log;
}

// Zeroes the whole record first, so type, cmyk and alpha_mask end up clear; dpi is 180 divided by
// OS units per pixel, e.g. 2 gives 90 and 8 gives 22.
void fill_old(const OldMode& entry, tk_mode_info* out_info)
{
    *out_info = tk_mode_info{};
    out_info->os_per_pixel_x = entry.os_x;
    out_info->os_per_pixel_y = entry.os_y;
    out_info->dpi_x = 180 / entry.os_x;
    out_info->dpi_y = 180 / entry.os_y;
    out_info->log2_bpp = entry.log2_bpp;
    out_info->bpp = 1 << entry.log2_bpp;
    out_info->max_colour = entry.max_colour;
}

}  // namespace

bool tk_mode_builtin(int32_t number, tk_mode_info* out_info)
{
    // The table is indexed by the number modulo 128, whatever its size.
    if (number < 0) return false;
    // Mode 130 reads entry 2: 8 by 4 OS units, 4 bpp, 16 colours.
    const int32_t base = number % 128;
    if (base < 50) fill_old(old_modes[base], out_info);
    else if (base == 82) fill_old(OldMode{1, 1, 2, 15}, out_info);
    else return false;
    return true;
}

bool tk_mode_read(uint32_t mode, tk_mode_info* out_info)
{
    *out_info = tk_mode_info{};
    out_info->alpha_mask = (mode & TK_MODE_ALPHA) != 0;
    // Bits 27-30 hold the sprite type; zero means an old mode number.
    const int32_t type = static_cast<int32_t>((mode >> TK_MODE_TYPE_SHIFT) & 0xF);
    if (type != 0) {
        const int32_t bpp = type_bpp[type];
        // Types 9-15 have no depth; the record stays zeroed apart from alpha_mask.
        if (bpp == 0) return false;
        // Bits 1-13 hold dpi across and bits 14-26 dpi up; zero means 90.
        int32_t dpi_x = static_cast<int32_t>((mode >> 1) & 0x1FFF);
        int32_t dpi_y = static_cast<int32_t>((mode >> 14) & 0x1FFF);
        if (dpi_x == 0) dpi_x = 90;
        if (dpi_y == 0) dpi_y = 90;
        out_info->dpi_x = dpi_x;
        out_info->dpi_y = dpi_y;
        // Resolutions of 180 and up clamp to one OS unit per pixel; 90 gives 2 and 100 gives 1,
        // since the division is whole.
        out_info->os_per_pixel_x = dpi_x >= 180 ? 1 : 180 / dpi_x;
        out_info->os_per_pixel_y = dpi_y >= 180 ? 1 : 180 / dpi_y;
        out_info->bpp = bpp;
        out_info->log2_bpp = log2_of(bpp);
        // At 32 bpp the shift would overflow, so -1 stands for every bit set; 16 gives 65535.
        out_info->max_colour = bpp >= 31 ? -1 : static_cast<int32_t>((1u << bpp) - 1);
        out_info->type = type;
        out_info->cmyk = type == 7;
        return true;
    }
    // The alpha bit is stripped before the modulo. A number the table lacks, such as 60, plots as
    // 1 by 1 OS units at 1 bpp.
    const int32_t number = static_cast<int32_t>((mode & ~TK_MODE_ALPHA) % 128);
    if (!tk_mode_builtin(number, out_info)) fill_old(OldMode{1, 1, 0, 1}, out_info);
    // Set again because fill_old zeroed it.
    out_info->alpha_mask = (mode & TK_MODE_ALPHA) != 0;
    return true;
}
