// The screen information record.
#include "toolkit/graphics/screen.h"

#include <cstdlib>

#include "platform/os_error.h"
#include "platform/os_screen.h"
#include "platform/os_scrollbar.h"
#include "platform/os_window.h"

namespace {

// The standard desktop colours as palette words.
constexpr uint32_t desktop[16] = {
    0xFFFFFF00, 0xDDDDDD00, 0xBBBBBB00, 0x99999900, 0x77777700, 0x55555500, 0x33333300, 0x00000000,
    0x99440000, 0x00EEEE00, 0x00CC0000, 0x0000DD00, 0xBBEEEE00, 0x00885500, 0x00BBFF00, 0xFFBB0000,
};

void set_desktop_colours(tk_screen* record)
{
    for (int i = 0; i < 16; ++i) record->desktop_colours[i] = desktop[i];
    record->desktop_colours[16] = desktop[2];
    record->desktop_colours[17] = desktop[0];
    record->desktop_colours[18] = desktop[1];
    record->desktop_colours[19] = desktop[2];
}

// Until the display is read: a 96 dpi screen with the standard colours.
tk_screen screen = [] {
    // Value-initialised, so every field not set here is zero, including ones and minus_ones, until
    // tk_read_screen_info fills them with 1 and -1.
    tk_screen initial{};
    initial.dpi_x = initial.dpi_y = 96;
    set_desktop_colours(&initial);
    return initial;
}();
int32_t cascade_x = 40;
int32_t cascade_y = 40;

// The smallest power of two not below BPP, capped at 5: 1 gives 0, 16 gives 4 and 32 gives 5,
// while 0 or a negative depth gives 0.
int32_t log2_of(int32_t bpp)
{
    int32_t log = 0;
    while (log < 5 && (1 << log) < bpp) ++log;
    return log;
}

}  // namespace

// Callers get a pointer to the one live record, so a later read of the screen changes what they
// see through it.
const tk_screen* tk_screen_info() { return &screen; }

int32_t tk_cascade_step_x() { return cascade_x; }
int32_t tk_cascade_step_y() { return cascade_y; }

int32_t tk_muldiv(int32_t a, int32_t b, int32_t c)
{
    // A zero divisor gives 0 instead of a division fault, so conversions with an unset dpi return
    // 0.
    if (c == 0) return 0;
    int64_t product = static_cast<int64_t>(a) * b;
    // Adding half the divisor before the division rounds to nearest; the sign is put back
    // afterwards, so halves go away from zero: -3 * 1 / 2 gives magnitude (3 + 1) / 2 = 2,
    // returned as -2.
    int64_t half = std::llabs(c) / 2;
    bool negative = (product < 0) != (c < 0);
    int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

tk_err tk_read_screen_info()
{
    os_screen_metrics metrics{};
    // On failure the record is left as it was, since nothing is stored before the copy further
    // down.
    if (!os_get_screen_metrics(&metrics)) return tk_os_last_error_always("CreateIC", nullptr);
    // Defaulting dpi keeps every later tk_muldiv divisor non-zero.
    if (metrics.dpi_x <= 0) metrics.dpi_x = 96;
    if (metrics.dpi_y <= 0) metrics.dpi_y = 96;
    tk_screen fresh{};
    fresh.ones[0] = fresh.ones[1] = 1;
    fresh.minus_ones[0] = fresh.minus_ones[1] = -1;
    fresh.dpi_x = metrics.dpi_x;
    fresh.dpi_y = metrics.dpi_y;
    fresh.width_px = metrics.width_px;
    fresh.height_px = metrics.height_px;
    // Screen size in OS units at 180 per inch: 1024 pixels at 96 dpi gives 1024 * 180 / 96 = 1920.
    fresh.width_os = tk_muldiv(metrics.width_px, 180, metrics.dpi_x);
    fresh.height_os = tk_muldiv(metrics.height_px, 180, metrics.dpi_y);
    for (int32_t& eight : fresh.eights) eight = 8;
    fresh.true_bpp = metrics.bits_per_pixel;
    // 15 bits is plotted as 16 and 24 as 32; true_bpp keeps what the device reported.
    fresh.plot_bpp = metrics.bits_per_pixel == 15 ? 16 : metrics.bits_per_pixel == 24 ? 32 : metrics.bits_per_pixel;
    fresh.log2_bpp = log2_of(fresh.plot_bpp);
    fresh.sprite_mode = (metrics.dpi_y << 14) + (metrics.dpi_x << 1) + (fresh.log2_bpp << 27) + 0x8000001;
    // Deep displays have no palette: the colour count is what the device reports for them.
    fresh.colours = fresh.num_colours = -1;
    fresh.pixel_os_x = tk_muldiv(1, 180, metrics.dpi_x) + 1;
    fresh.pixel_os_y = tk_muldiv(1, 180, metrics.dpi_y) + 1;
    set_desktop_colours(&fresh);
    // The whole record is replaced in one assignment, after all of its fields are worked out.
    screen = fresh;
    cascade_x = tk_px_to_os_dy(os_scroll_bar_height());
    cascade_y = tk_px_to_os_x(os_scroll_bar_width());
    // From now on a change of the display reaches the windows as WM_DISPLAYCHANGE.
    os_screen_watch();
    return nullptr;
}

int32_t tk_px_to_os_x(int32_t x_px) { return tk_muldiv(x_px, 180, screen.dpi_x); }
int32_t tk_os_to_px_x(int32_t x_os) { return tk_muldiv(x_os, screen.dpi_x, 180); }
// Flips y: pixel row 0 at the top of a 768-row screen at 96 dpi gives 768 * 180 / 96 = 1440, and
// row 768 gives 0.
int32_t tk_screen_px_to_os_y(int32_t y_px) { return tk_muldiv(screen.height_px - y_px, 180, screen.dpi_y); }
int32_t tk_os_to_screen_px_y(int32_t y_os) { return screen.height_px - tk_muldiv(y_os, screen.dpi_y, 180); }
// Lengths are not flipped, unlike the screen position conversions above.
int32_t tk_px_to_os_dy(int32_t dy_px) { return tk_muldiv(dy_px, 180, screen.dpi_y); }
int32_t tk_os_to_px_dy(int32_t dy_os) { return tk_muldiv(dy_os, screen.dpi_y, 180); }
