// Shears by an angle, and rotation by any angle: whole turns dropped, quarter and half turns
// exact, everything else a half or quarter turn and three shears.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/process/geometry_internal.h"

namespace {

constexpr int64_t degrees(int64_t whole) { return whole << 16; }

double radians_of(int64_t angle_fixed) { return static_cast<double>(angle_fixed) / 65536.0 * std::numbers::pi / 180.0; }

// The shear amount of an angle in 16.16 degrees, or a negative number for angles that no shear
// takes (0, and -90 or beyond, 90 or beyond).
double shear_amount(int32_t angle_fixed)
{
    if (angle_fixed == 0 || angle_fixed <= -degrees(90) || angle_fixed >= degrees(90)) return -1;
    return std::fabs(std::tan(radians_of(angle_fixed)));
}

}  // namespace

tk_err shear_x(FrameState** state, int32_t angle_fixed, const GeometryFill* fill)
{
    const double amount = shear_amount(angle_fixed);
    if (amount < 0) return nullptr;
    return shear_rows(state, angle_fixed, amount, 0, fill);
}

tk_err shear_y(FrameState** state, int32_t angle_fixed, const GeometryFill* fill)
{
    const double amount = shear_amount(angle_fixed);
    if (amount < 0) return nullptr;
    // The size is checked before the turns, so that a shear that cannot be made turns nothing.
    const Image* picture = (*state)->image;
    TK_TRY(geometry::check_size(shear_width(picture->height, picture->width, amount, 0), picture->width,
                                picture->bits_per_pixel));
    TK_TRY(rotate_left(state));
    TK_TRY(shear_rows(state, angle_fixed, amount, 0, fill));
    return rotate_right(state);
}

tk_err rotate_by_shears(FrameState** state, double theta, const GeometryFill* fill)
{
    if (theta == 0) return nullptr;
    const double q = std::fabs(std::tan(theta / 2));
    const double s = std::fabs(std::sin(theta));
    const Image* picture = (*state)->image;
    const double width = picture->width;
    const double height = picture->height;
    const double m = std::trunc(height * q + width + 0.999999);
    const auto f = static_cast<int64_t>(std::trunc((m - width) * s));
    const double a = std::trunc(m * s + height + 0.999999);
    const auto g = static_cast<int64_t>(std::trunc((a - height - static_cast<double>(f)) * q));
    // Every picture on the way is checked before the first is made.
    const int32_t depth = picture->bits_per_pixel;
    const double middle = a - 2.0 * static_cast<double>(f);
    TK_TRY(geometry::check_size(static_cast<int64_t>(std::min(m, 9.0e18)), picture->height, depth));
    TK_TRY(geometry::check_size(static_cast<int64_t>(std::min(middle, 9.0e18)), static_cast<int64_t>(m), depth));
    TK_TRY(geometry::check_size(shear_width(static_cast<int32_t>(m), static_cast<int32_t>(middle), q, g),
                                static_cast<int64_t>(middle), depth));
    TK_TRY(shear_rows(state, theta, q, 0, fill));
    TK_TRY(rotate_left(state));
    TK_TRY(shear_rows(state, theta, s, f, fill));
    TK_TRY(rotate_right(state));
    return shear_rows(state, theta, q, g, fill);
}

tk_err rotate_by(FrameState** state, int32_t angle_fixed, const GeometryFill* fill)
{
    int64_t n = angle_fixed;
    while (n >= degrees(360)) n -= degrees(360);
    while (n <= -degrees(360)) n += degrees(360);
    if (n == 0) return nullptr;
    if (n == degrees(90)) return rotate_left(state);
    if (n == -degrees(90)) return rotate_right(state);
    if (n == degrees(180) || n == -degrees(180)) return rotate_180(*state);
    if (n > degrees(90)) {
        TK_TRY(rotate_180(*state));
        n -= degrees(180);
    } else if (n < -degrees(90)) {
        TK_TRY(rotate_180(*state));
        n += degrees(180);
    }
    if (n > degrees(45)) {
        TK_TRY(rotate_left(state));
        n -= degrees(90);
    } else if (n < -degrees(45)) {
        TK_TRY(rotate_right(state));
        n += degrees(90);
    }
    return rotate_by_shears(state, radians_of(n), fill);
}
