// A view's units: the scale of its zoom, millipoints to OS units and back, and its work area.
#include <algorithm>

#include "app/views/view.h"
#include "toolkit/graphics/screen.h"

namespace {

constexpr int64_t mpt_per_os = 400;
// Work areas stay well inside 32 bits however far the zoom goes.
constexpr int64_t extent_limit = int64_t{1} << 30;

int64_t divide_nearest(int64_t numerator, int64_t denominator)
{
    if (denominator == 0) return 0;
    if (denominator < 0) numerator = -numerator, denominator = -denominator;
    return numerator >= 0 ? (numerator + denominator / 2) / denominator : -((-numerator + denominator / 2) / denominator);
}

int32_t clamp_extent(int64_t value) { return static_cast<int32_t>(std::clamp(value, -extent_limit, extent_limit)); }

}  // namespace

int32_t view_scale_of(int32_t multiplier, int32_t divider)
{
    return static_cast<int32_t>(divide_nearest(int64_t{multiplier} * 65536, int64_t{divider} * mpt_per_os));
}

int32_t view_mpt_to_os(const View* view, int64_t millipoints)
{
    if (view->scale == VIEW_SCALE_100) return clamp_extent(millipoints / mpt_per_os);
    return clamp_extent(millipoints * view->scale / 65536);
}

int64_t view_os_to_mpt(const View* view, int32_t os_units)
{
    if (view->scale == VIEW_SCALE_100) return int64_t{os_units} * mpt_per_os;
    return divide_nearest(int64_t{os_units} * 65536, view->scale);
}

void view_extent_compute(const View* view, int32_t out_extent[4])
{
    const Document* doc = view->document;
    int64_t xmin = -int64_t{view->ruler_margin_x};
    int64_t ymax = view->ruler_margin_y;
    int64_t xmax = view_mpt_to_os(view, doc->default_width);
    int64_t ymin = -int64_t{view_mpt_to_os(view, doc->default_height)};
    // A picture larger than the page can still be scrolled to in full.
    const FrameState* state = view_frame_state(view);
    if (view->display && state && state->image) {
        const tk_screen* screen = tk_screen_info();
        const int64_t rx = screen->dpi_x > 0 ? screen->dpi_x : 96;
        const int64_t ry = screen->dpi_y > 0 ? screen->dpi_y : 96;
        const ViewDisplayMap& map = view->display_map;
        const int64_t left = view_mpt_to_os(view, view->origin[0]);
        const int64_t top = -int64_t{view_mpt_to_os(view, view->origin[1])};
        // The picture's size in OS units at the zoom, from its own pixels (rounded up).
        const int64_t width = (state->image->width * map.x_den * 180 + map.x_num * rx - 1) / (map.x_num * rx);
        const int64_t height = (state->image->height * map.y_den * 180 + map.y_num * ry - 1) / (map.y_num * ry);
        xmin = std::min(xmin, left);
        ymax = std::max(ymax, top);
        xmax = std::max(xmax, left + width);
        ymin = std::min(ymin, top - height);
    }
    out_extent[0] = clamp_extent(xmin);
    out_extent[1] = clamp_extent(ymin);
    out_extent[2] = clamp_extent(xmax);
    out_extent[3] = clamp_extent(ymax);
}
