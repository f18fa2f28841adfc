// Resizing frames and images: the scale factors of the settings, the sizes they give, the two
// passes over image and mask, and the edit that replaces a frame with its resized copy.
#include "app/process/resize.h"

#include <cstdio>
#include <utility>

#include "app/core/appmsg.h"
#include "app/core/choices.h"
#include "app/core/edit.h"
#include "app/process/resample.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/events/broadcast.h"

namespace {

ResizeSettings remembered = {0, 0, 0, 10, 0, 10, 0, 0, 0, 0, 0};

// A * B / C rounded to the nearest, halves away from zero (C > 0).
int64_t muldiv(int64_t a, int64_t b, int64_t c)
{
    const __int128 product = static_cast<__int128>(a) * b;
    const __int128 magnitude = (product < 0 ? -product : product) + c / 2;
    const __int128 quotient = magnitude / c;
    const __int128 result = product < 0 ? -quotient : quotient;
    return result > INT64_MAX ? INT64_MAX : result < -INT64_MAX ? -INT64_MAX : static_cast<int64_t>(result);
}

// The factor NEW_VALUE / OLD_VALUE in 16.16 (DIVISOR_IS_RESOLUTION: the old value is a resolution).
tk_err factor(int32_t new_value, int32_t old_value, bool divisor_is_resolution, int32_t* out_factor)
{
    if (new_value < 0) return tk_make_error_text(0, divisor_is_resolution ? "{RSZRES}" : "{RSZNEG}");
    if (new_value == 0) {
        // Left unset: the axis keeps its size (or follows the other with the aspect locked).
        *out_factor = 0;
        return nullptr;
    }
    if (old_value <= 0) return tk_make_error_text(0, divisor_is_resolution ? "{RSZRES}" : "{RSZNOSIZE}");
    const int64_t scale = muldiv(new_value, RESIZE_UNIT, old_value);
    if (scale < 1) return tk_make_error_text(0, "{RSZSMALL}");
    if (scale > INT32_MAX) return tk_make_error_text(0, "{RSZLARGE}");
    *out_factor = static_cast<int32_t>(scale);
    return nullptr;
}

int32_t filter_of(int32_t filter)
{
    if (filter == RESIZE_FILTER_CONFIGURED) filter = choices.filter;
    return filter >= FILTER_NEAREST && filter <= FILTER_LANCZOS ? filter : FILTER_NEAREST;
}

// One pass over the image and mask of FROM into a new state of WIDTH x HEIGHT.
tk_err resize_pass(const FrameState* from, int32_t width, int32_t height, int32_t scale, int32_t filter, bool columns,
                   ResampleProgress* progress, FrameState** out_state)
{
    *out_state = nullptr;
    FrameState* state = nullptr;
    TK_TRY(state_create_masked(width, height, from->image->bits_per_pixel, from->mask ? from->mask->bits_per_pixel : 0,
                               &state));
    image_copy_description(from->image, state->image);
    if (from->mask) image_copy_description(from->mask, state->mask);
    auto run = columns ? resample_columns : resample_rows;
    tk_err err = run(state->image, from->image, scale, filter, false, progress);
    if (!err && from->mask) err = run(state->mask, from->mask, scale, filter, true, progress);
    if (err) {
        state_destroy(&state);
        return err;
    }
    *out_state = state;
    return nullptr;
}

// The size at the scales, checked before anything is made.
tk_err new_size(const Image* image, int32_t sx, int32_t sy, int32_t* out_width, int32_t* out_height)
{
    if (sx < 1 || sy < 1) return tk_make_error_text(0, "{RSZNEG}");
    TK_TRY(resize_length(image->width, sx, out_width));
    TK_TRY(resize_length(image->height, sy, out_height));
    // A row must fit in a band.
    if (image_stride(*out_width, image->bits_per_pixel) > INT32_MAX - 64) return tk_make_error_text(0, "{RSZLARGE}");
    return nullptr;
}

struct ResizeEdit {
    int32_t sx;
    int32_t sy;
    int32_t filter;
    const ResizeSettings* settings;
};

tk_err resize_edit(void* context, FrameState* source, FrameState* work)
{
    const auto* edit = static_cast<const ResizeEdit*>(context);
    FrameState* result = nullptr;
    TK_TRY(resize_frame(source, edit->sx, edit->sy, edit->filter, &result));
    // The work state takes the result's image and mask; what it held goes with the result.
    std::swap(work->image, result->image);
    std::swap(work->mask, result->mask);
    state_destroy(&result);
    if (edit->settings->by_resolution) {
        work->image->x_res = edit->settings->new_x_res;
        work->image->y_res = edit->settings->new_y_res;
    }
    return nullptr;
}

}  // namespace

void describe_resize(const ResizeSettings* settings, char* text, size_t capacity)
{
    char first[16];
    char second[16];
    const bool by_resolution = settings->by_resolution != 0;
    std::snprintf(first, sizeof first, "%d", static_cast<int>(by_resolution ? settings->new_x_res : settings->new_width));
    std::snprintf(second, sizeof second, "%d",
                  static_cast<int>(by_resolution ? settings->new_y_res : settings->new_height));
    const char* format = by_resolution ? "{RSZDPI}" : settings->percent ? "{RSZPERCENT}" : "{RSZPIX}";
    tk_msg_format(capacity, text, format, first, second);
}

tk_err resize_scales(const ResizeSettings* settings, int32_t* out_sx, int32_t* out_sy)
{
    int32_t sx = 0;
    int32_t sy = 0;
    if (settings->by_resolution) {
        TK_TRY(factor(settings->new_x_res, settings->old_x_res, true, &sx));
        TK_TRY(factor(settings->new_y_res, settings->old_y_res, true, &sy));
    } else if (settings->percent) {
        TK_TRY(factor(settings->new_width, 100, false, &sx));
        TK_TRY(factor(settings->new_height, 100, false, &sy));
    } else {
        TK_TRY(factor(settings->new_width, settings->old_width, false, &sx));
        TK_TRY(factor(settings->new_height, settings->old_height, false, &sy));
    }
    if (settings->lock_aspect) {
        if (sx != 0)
            sy = sx;
        else
            sx = sy;
    }
    *out_sx = sx == 0 ? RESIZE_UNIT : sx;
    *out_sy = sy == 0 ? RESIZE_UNIT : sy;
    return nullptr;
}

tk_err resize_length(int32_t length, int32_t scale, int32_t* out_length)
{
    const int64_t result = muldiv(length, scale, RESIZE_UNIT);
    if (result < 1) return tk_make_error_text(0, "{RSZSMALL}");
    if (result > INT32_MAX) return tk_make_error_text(0, "{RSZLARGE}");
    *out_length = static_cast<int32_t>(result);
    return nullptr;
}

int64_t resize_memory_figure(int32_t old_width, int32_t old_height, int32_t x_res, int32_t y_res, int32_t sx,
                             int32_t sy, int32_t depth)
{
    if (x_res <= 0 || y_res <= 0) return 0;
    const int64_t across = muldiv(muldiv(old_width, sx, RESIZE_UNIT), x_res, 72000);
    const int64_t down = muldiv(muldiv(old_height, sy, RESIZE_UNIT), y_res, 72000);
    if (across < 0 || down < 0) return 0;
    return (across * depth + 31) / 8 * down;
}

tk_err resize_frame(const FrameState* state, int32_t sx, int32_t sy, int32_t filter, FrameState** out_state)
{
    *out_state = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    TK_TRY(new_size(state->image, sx, sy, &width, &height));
    if (state->mask && (state->mask->width != state->image->width || state->mask->height != state->image->height))
        return tk_make_error(5);
    filter = filter_of(filter);
    if (sx == RESIZE_UNIT && sy == RESIZE_UNIT) return state_copy(state, out_state);

    // Both passes count their rows (of the image and of the mask) towards one progress figure.
    const int64_t layers = state->mask ? 2 : 1;
    ResampleProgress progress;
    progress.total = layers * ((sx != RESIZE_UNIT ? state->image->height : 0) + (sy != RESIZE_UNIT ? height : 0));
    FrameState* across = nullptr;
    if (sx != RESIZE_UNIT) TK_TRY(resize_pass(state, width, state->image->height, sx, filter, false, &progress, &across));
    if (sy == RESIZE_UNIT) {
        *out_state = across;
        return nullptr;
    }
    FrameState* result = nullptr;
    tk_err err = resize_pass(across ? across : state, width, height, sy, filter, true, &progress, &result);
    state_destroy(&across);
    if (err) return err;
    *out_state = result;
    return nullptr;
}

tk_err resize_image(Image* image, int32_t sx, int32_t sy, int32_t filter, Image** out_image)
{
    *out_image = nullptr;
    FrameState state{};
    state.image = image;
    FrameState* result = nullptr;
    TK_TRY(resize_frame(&state, sx, sy, filter, &result));
    *out_image = result->image;
    result->image = nullptr;
    state_destroy(&result);
    return nullptr;
}

tk_err resize_apply(Document* doc, int32_t index, View* view, const ResizeSettings* settings, int32_t filter)
{
    if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    const FrameState* current = doc->frames[index].state;
    ResizeEdit edit{0, 0, filter_of(filter), settings};
    TK_TRY(resize_scales(settings, &edit.sx, &edit.sy));
    if (settings->by_resolution && (settings->new_x_res < 1 || settings->new_y_res < 1))
        return tk_make_error_text(0, "{RSZRES}");
    // Refused before the edit begins, so that nothing is made for a size that cannot be.
    int32_t width = 0;
    int32_t height = 0;
    TK_TRY(new_size(current->image, edit.sx, edit.sy, &width, &height));
    TK_TRY(edit_frame(doc, index, view, nullptr, resize_edit, &edit));
    // The frame's dimensions changed: views take in its new extent.
    return tk_broadcast(APPMSG_PAGE_CHANGED, view, 0);
}

ResizeSettings* resize_remembered() { return &remembered; }
