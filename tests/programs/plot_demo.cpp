// qx_plot_demo: a toolkit window that plots the UI sprites (at their own size, scaled, mirrored
// and greyed), sprites of every depth and a few PLOT shapes, for checking what reaches a real
// screen against the same drawing made headless.
//
//     qx_plot_demo --save FILE.ppm      draw once and write the window's client area
//     qx_plot_demo --show READY QUIT    show the window, write "x y width height" of its client
//                                       area on the screen to READY once it is drawn, and run
//                                       until the file QUIT appears (30 s at most)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/os_app.h"
#include "platform/os_window.h"
#include "tests/toolkit/sprite_builder.h"
#include "toolkit/events/handlers.h"
#include "toolkit/graphics/colour.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/gc.h"
#include "toolkit/graphics/plot.h"
#include "toolkit/graphics/screen.h"
#include "toolkit/graphics/sprites.h"
#include "toolkit/windows/poll.h"
#include "toolkit/windows/redraw.h"
#include "toolkit/windows/winops.h"
#include "toolkit/windows/wndproc.h"

namespace {

constexpr int32_t client_width = 480;
constexpr int32_t client_height = 320;
constexpr uint32_t new_mode(uint32_t type) { return 0x001680B5u | (type << 27); }

const char* const ui_names[] = {
    "left1",  "right1", "pleft1", "pright1", "t_select", "t_move", "t_frame", "t_magnify", "pt_select", "pt_move",
    "pt_frame", "pt_magnify", "memory", "windows", "page", "save", "!quorix", "warning", "up", "down", "left",
    "right", "pup", "pdown", "pleft", "pright", "gright", "pgright", "siff0", "si69c", "sib60", "siff9", "siaff",
    "si699", "si132", "si133", "si697", "si69e", "si695", "si690", "sifed", "sic85", "siff5", "optno", "optoff",
    "opton",
};

// Sprites of the deeper and odder depths, made byte by byte.
std::vector<uint32_t> test_area()
{
    using qx_test::SpriteShape;
    std::vector<uint8_t> ramp16;
    std::vector<uint8_t> ramp32;
    for (int x = 0; x < 8; ++x) {
        uint16_t pixel = static_cast<uint16_t>((x * 4) | ((31 - x * 4) << 10) | (x * 2) << 5);
        ramp16.push_back(static_cast<uint8_t>(pixel));
        ramp16.push_back(static_cast<uint8_t>(pixel >> 8));
        for (uint8_t byte : {static_cast<uint8_t>(x * 32), static_cast<uint8_t>(255 - x * 32), static_cast<uint8_t>(128), uint8_t{0}})
            ramp32.push_back(byte);
    }
    return qx_test::sprite_area({
        {"mono", 25, 8, 2, 1, {0xFFFFFF00, 0x00000000}, {{0x5A}, {0xA5}}, {}},
        {"four", 20, 4, 2, 4, {}, {{0x10, 0x32}, {0x54, 0x76}}, {}},
        {"deep16", new_mode(5), 8, 2, 16, {}, {ramp16, ramp16}, {}},
        {"deep32", new_mode(6), 8, 2, 32, {}, {ramp32, ramp32}, {{0xF3}, {0x3F}}, 1},
    });
}

std::vector<uint32_t> extra_sprites;

tk_err redraw(os_hwnd window, void*)
{
    tk_redraw block{window, {}, 0, 0, {}, nullptr};
    int more = 0;
    TK_TRY(tk_redraw_window(&block, &more));
    while (more) {
        const tk_sprite_area* ui = tk_ui_sprites();
        // Every UI sprite at its own size, in rows.
        int32_t x = 4;
        int32_t y = 4;
        for (const char* name : ui_names) {
            const tk_sprite_header* sprite = tk_sprite_find(ui, name);
            int32_t width = 0, height = 0;
            if (!tk_sprite_size(sprite, &width, &height)) continue;
            if (x + width > client_width - 4) {
                x = 4;
                y += 38;
            }
            tk_sprite_plot(ui, tk_sprite_named(name), x, y + height - 1);
            x += width + 4;
        }
        // Scaled, mirrored and greyed.
        const tk_scale_factors twice{2, 2, 1, 1};
        const tk_scale_factors half{1, 1, 2, 2};
        const tk_scale_factors mirrored{-3, 2, 2, 1};
        tk_sprite_plot_scaled(ui, tk_sprite_named("!quorix"), 8, 310, &twice, nullptr);
        tk_sprite_plot_scaled(ui, tk_sprite_named("siff9"), 84, 310, &half, nullptr);
        tk_sprite_plot_scaled(ui, tk_sprite_named("t_magnify"), 160, 310, &mirrored, nullptr);
        tk_sprite_plot_shaded(tk_sprite_find(ui, "warning"), block.gc->dc, 170, 309);
        // Deep and odd sprites, large.
        const tk_scale_factors big{6, 6, 1, 1};
        const tk_sprite_area* extra = qx_test::area_of(extra_sprites);
        int32_t column = 214;
        for (const char* name : {"mono", "four", "deep16", "deep32"}) {
            tk_sprite_plot_scaled(extra, tk_sprite_named(name), column, 250, &big, nullptr);
            column += 52;
        }
        // PLOT shapes in OS units, relative to the client's top-left corner.
        tk_set_colour(0x0000DD00);
        tk_plot(TK_PLOT_MOVE, 760, -480);
        tk_plot(TK_PLOT_MOVE, 820, -480);
        tk_plot(TK_PLOT_SECTOR, 760, -420);
        tk_set_desktop_colour(8);
        tk_plot(TK_PLOT_MOVE, 840, -560);
        tk_plot(TK_PLOT_CIRCLE, 840, -520);
        tk_set_colour(0x00AA0000);
        tk_plot(TK_PLOT_MOVE, 560, -580);
        tk_plot(TK_PLOT_MOVE, 640, -580);
        tk_plot(TK_PLOT_TRIANGLE, 600, -500);
        tk_set_eor_colour(0, 11);
        tk_rect_fill(400, -590, 60, 80);
        TK_TRY(tk_get_rectangle(&block, &more));
    }
    return nullptr;
}

bool write_ppm(os_hwnd window, const char* path)
{
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", client_width, client_height);
    for (int32_t y = 0; y < client_height; ++y)
        for (int32_t x = 0; x < client_width; ++x) {
            uint32_t rgb = 0;
            os_window_pixel(window, x, y, &rgb);
            const uint8_t bytes[3] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
            std::fwrite(bytes, 1, 3, file);
        }
    return std::fclose(file) == 0;
}

tk_err idle(void*)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return nullptr;
}

// Polls for MS milliseconds (or until STOP says so).
template <class Stop>
void poll_for(int ms, Stop stop)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until && !stop()) tk_poll();
}

bool exists(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file) std::fclose(file);
    return file != nullptr;
}

int fail(const char* what, tk_err err)
{
    std::fprintf(stderr, "qx_plot_demo: %s: %s\n", what, err ? err->text : "failed");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool save = argc == 3 && std::strcmp(argv[1], "--save") == 0;
    const bool show = argc == 4 && std::strcmp(argv[1], "--show") == 0;
    if (!save && !show) {
        std::fprintf(stderr, "usage: qx_plot_demo --save FILE.ppm | --show READY QUIT\n");
        return 2;
    }
    if (!os_app_start(argc, argv)) return fail("window system", nullptr);
    tk_err err = tk_read_screen_info();
    if (!err) err = tk_register_window_classes(nullptr);
    if (!err) err = tk_handlers_init();
    if (!err) err = tk_ui_sprites_create();
    if (!err) err = tk_ui_sprites_load();
    if (err) return fail("start-up", err);
    extra_sprites = test_area();

    os_hwnd window = os_create_window(0, "Task", "Plotting", WS_POPUP, 40, 40, client_width, client_height, nullptr, 0,
                                      nullptr);
    if (!window) return fail("window", nullptr);
    tk_set_background(window, 2 + 1);  // desktop colour 1
    tk_register_redraw(window, nullptr, redraw);
    tk_register_null(idle, nullptr);
    tk_window_state state{window,
                          {tk_px_to_os_x(40), tk_screen_px_to_os_y(40 + client_height), tk_px_to_os_x(40 + client_width),
                           tk_screen_px_to_os_y(40)},
                          0, 0, TK_BEHIND_TOP, 0};
    if ((err = tk_open_window(&state))) return fail("open", err);
    os_invalidate_rect(window, nullptr, true);
    poll_for(2000, [window] { return !os_get_update_rect(window, nullptr); });
    if (save) return write_ppm(window, argv[2]) ? 0 : fail("writing the picture", nullptr);

    // Give the window system time to put it on the screen, then say where it is.
    poll_for(1500, [] { return false; });
    os_point origin{0, 0};
    os_client_to_screen(window, &origin);
    FILE* ready = std::fopen(argv[2], "w");
    if (!ready) return fail("ready file", nullptr);
    std::fprintf(ready, "%d %d %d %d\n", origin.x, origin.y, client_width, client_height);
    std::fclose(ready);
    poll_for(30000, [&] { return exists(argv[3]); });
    return 0;
}
