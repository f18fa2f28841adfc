// Frame states: an image and an optional mask, as held by a frame and its undo history.
#include "app/image/image.h"
#include "toolkit/base/heap.h"

// A state with no mask: a mask depth of 0 makes none.
tk_err state_create(int32_t width, int32_t height, int32_t bits_per_pixel, FrameState** out_state)
{
    return state_create_masked(width, height, bits_per_pixel, 0, out_state);
}

tk_err state_create_masked(int32_t width, int32_t height, int32_t bits_per_pixel, int32_t mask_bits_per_pixel,
                           FrameState** out_state)
{
    *out_state = nullptr;
    FrameState* state = nullptr;
    TK_TRY(tk_heap_alloc(&state, sizeof(FrameState)));
    tk_err err = image_create(width, height, bits_per_pixel, &state->image);
    // The mask is made, at the image's size, only for a positive depth.
    if (!err && mask_bits_per_pixel > 0) err = image_create(width, height, mask_bits_per_pixel, &state->mask);
    // A half-made state is destroyed here rather than handed back.
    if (err) {
        state_destroy(&state);
        return err;
    }
    *out_state = state;
    return nullptr;
}

tk_err state_copy(const FrameState* source, FrameState** out_copy)
{
    *out_copy = nullptr;
    FrameState* copy = nullptr;
    TK_TRY(tk_heap_alloc(&copy, sizeof(FrameState)));
    tk_err err = image_copy(source->image, &copy->image);
    if (!err) err = image_copy(source->mask, &copy->mask);
    if (err) {
        state_destroy(&copy);
        return err;
    }
    *out_copy = copy;
    return nullptr;
}

// Takes the caller's pointer and nulls it; a null state is a no-op. Both images are destroyed
// before the record is freed.
void state_destroy(FrameState** state)
{
    FrameState* victim = *state;
    if (!victim) return;
    image_destroy(&victim->image);
    image_destroy(&victim->mask);
    tk_heap_free(&victim);
    *state = nullptr;
}

tk_err image_copy_mask(const FrameState* source, FrameState* destination)
{
    // A source without a mask leaves the destination's mask as it was.
    if (!source->mask) return nullptr;
    Image* mask = nullptr;
    // Copied before the old mask is destroyed, so a failed copy leaves the destination unchanged.
    TK_TRY(image_copy(source->mask, &mask));
    image_destroy(&destination->mask);
    destination->mask = mask;
    return nullptr;
}
