// The resolution a format gives the frames it reads from files that state none (the DefaultXRes
// and DefaultYRes keys of its configuration section).
#pragma once
#include <cstdint>

struct DefaultRes {
    int32_t x_res;  // dpi
    int32_t y_res;
};

// The highest default resolution the options take.
constexpr int32_t DEFAULT_RES_HIGHEST = 100000;

// Puts a value outside 1 to DEFAULT_RES_HIGHEST (a hand-edited configuration) back to DEFAULTS':
// readers divide by these. Run when the choices are loaded.
inline void default_res_clamp(DefaultRes* res, const DefaultRes& defaults)
{
    if (res->x_res < 1 || res->x_res > DEFAULT_RES_HIGHEST) res->x_res = defaults.x_res;
    if (res->y_res < 1 || res->y_res > DEFAULT_RES_HIGHEST) res->y_res = defaults.y_res;
}
