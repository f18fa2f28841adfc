// The selection in a frame's pixels, and lengths shown in a view's units.
#include <algorithm>

#include "app/core/choices.h"
#include "app/core/dimension.h"
#include "app/views/satellites.h"

// AXIS 0 is x and any other value is y; the defaults from the choices are used when there is no
// view, no image, or a resolution that is not positive.
int32_t view_resolution(const View* view, int32_t axis)
{
    const FrameState* state = view ? view_frame_state(view) : nullptr;
    if (state && state->image) {
        const int32_t res = axis == 0 ? state->image->x_res : state->image->y_res;
        if (res > 0) return res;
    }
    return axis == 0 ? choices.default_x_res : choices.default_y_res;
}

void dim_format_for_view(int64_t millipoints, const View* view, int32_t axis, char* text, size_t size)
{
    dim_format_length(millipoints, view->units, view_resolution(view, axis), text, size);
}

// Returns 0 and fills OUT_RECT with the selection clipped to the image; returns 1 and leaves
// OUT_RECT untouched when there is no selection, image or resolution, or nothing of it lies on the
// image. Right and bottom are exclusive, so a selection from -5 to 20 on an image 10 wide gives 0
// to 10.
int32_t selection_get_pixels(const View* view, PixelRect* out_rect)
{
    if (!view || !view->selection_set) return 1;
    const FrameState* state = view_frame_state(view);
    if (!state || !state->image) return 1;
    const Image* image = state->image;
    if (image->x_res <= 0 || image->y_res <= 0) return 1;
    PixelRect rect = selection_to_pixels(image, view->selection);
    if (rect.left >= image->width || rect.top >= image->height || rect.right <= 0 || rect.bottom <= 0) return 1;
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, image->width);
    rect.bottom = std::min(rect.bottom, image->height);
    if (rect.right <= rect.left || rect.bottom <= rect.top) return 1;
    *out_rect = rect;
    return 0;
}
