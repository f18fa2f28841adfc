// A view's zoom history: a ring of sixteen zooms with previous and next, every zoom held within
// 1:10 ... 100:1 before it is stored.
#include <numeric>

#include "app/views/satellites.h"
#include "app/views/view_internal.h"

namespace {

constexpr int32_t ring = 16;

}  // namespace

tk_err zoom_apply(View* view, int32_t multiplier, int32_t divider)
{
    view->zoom_multiplier = multiplier;
    view->zoom_divider = divider;
    TK_TRY(view_zoom_changed(view));
    TK_TRY(view_redraw(view));
    TK_TRY(rulers_redraw(view));
    return info_update(view);
}

tk_err zoom_set(View* view, int32_t multiplier, int32_t divider)
{
    if (!view || multiplier <= 0 || divider <= 0) return tk_make_error(259);
    // Held within the range first, so that the history only holds zooms that were shown.
    if (int64_t{divider} * 100 < multiplier) multiplier = 100, divider = 1;
    if (int64_t{multiplier} * 10 < divider) multiplier = 1, divider = 10;
    const int32_t common = std::gcd(multiplier, divider);
    multiplier /= common;
    divider /= common;
    view->zoom_current = (view->zoom_current + 1) % ring;
    view->zoom_history[view->zoom_current][0] = multiplier;
    view->zoom_history[view->zoom_current][1] = divider;
    view->zoom_end = (view->zoom_current + 1) % ring;
    if (view->zoom_end == view->zoom_start) view->zoom_start = (view->zoom_start + 1) % ring;
    return zoom_apply(view, multiplier, divider);
}

tk_err zoom_previous(View* view)
{
    if (!view || view->zoom_current == view->zoom_start) return nullptr;
    view->zoom_current = (view->zoom_current + ring - 1) % ring;
    return zoom_apply(view, view->zoom_history[view->zoom_current][0], view->zoom_history[view->zoom_current][1]);
}

tk_err zoom_next(View* view)
{
    if (!view || (view->zoom_current + 1) % ring == view->zoom_end) return nullptr;
    view->zoom_current = (view->zoom_current + 1) % ring;
    return zoom_apply(view, view->zoom_history[view->zoom_current][0], view->zoom_history[view->zoom_current][1]);
}
