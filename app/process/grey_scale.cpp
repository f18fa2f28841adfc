// Grey Scale: palette pictures get grey palettes and keep their pixels; deeper pictures become 8-bit
// pictures of grey levels with the linear grey palette. The whole picture is converted.
#include <algorithm>
#include <new>
#include <vector>

#include "app/core/appmsg.h"
#include "app/core/choices.h"
#include "app/core/edit.h"
#include "app/core/longproc.h"
#include "app/image/palette.h"
#include "app/process/colour.h"
#include "app/process/palettes.h"
#include "app/process/pixels.h"
#include "toolkit/events/broadcast.h"

namespace {

// Grey Scale runs as one frame edit whose callback depends on depth: pictures of 8 bits or fewer
// keep their pixels while grey_palette rewrites their palette words, and deeper pictures get a new
// 8-bit state that grey_pixels fills row by row. GreyEdit carries the channel weights from
// grey_weights to the callback, and for deep pictures a row buffer of one colour per column,
// allocated before the edit starts. Both paths broadcast a palette change after a successful edit.
struct GreyEdit {
    int64_t weights[3];
    std::vector<uint32_t> colours;
};

tk_err grey_palette(void* context, FrameState*, FrameState* work)
{
    const int64_t* w = static_cast<GreyEdit*>(context)->weights;
    const int64_t total = w[0] + w[1] + w[2];
    Image* image = work->image;
    for (uint32_t& word : image->palette) {
        // Weighted mean of the channels; grey_weights keeps total above 0. With the default
        // weights pure red gives 255 × 299 / 1000 = 76.
        const int64_t grey = (palette_red(word) * w[0] + palette_green(word) * w[1] + palette_blue(word) * w[2]) / total;
        const auto level = static_cast<uint32_t>(std::clamp<int64_t>(grey, 0, 255));
        word = palette_word(level, level, level);
    }
    return nullptr;
}

tk_err grey_pixels(void* context, FrameState* source, FrameState* work)
{
    auto* edit = static_cast<GreyEdit*>(context);
    const int64_t* w = edit->weights;
    const int64_t total = w[0] + w[1] + w[2];
    // Weighted levels in 16.16, each rounded.
    uint32_t tables[3][256];
    for (int32_t c = 0; c < 3; ++c)
        for (int64_t v = 0; v < 256; ++v) tables[c][v] = static_cast<uint32_t>((v * 65536 * w[c] + total / 2) / total);
    Image* from = source->image;
    Image* to = work->image;
    image_copy_description(from, to);
    // The new picture takes the source's description, then becomes RGB with the linear 8-bit grey
    // palette and the source's mask.
    to->colour_space = IMAGE_RGB;
    make_linear_grey_palette(to, 8);
    TK_TRY(image_copy_mask(source, work));
    const int32_t width = from->width;
    for (int32_t y = 0; y < from->height; ++y) {
        const uint8_t* in = nullptr;
        uint8_t* out = nullptr;
        TK_TRY(image_rows_read_write(from, y, &in, to, y, &out));
        if (from->bits_per_pixel == 24) {
            for (int32_t x = 0; x < width; ++x, in += 3)
                out[x] = static_cast<uint8_t>((tables[0][in[0]] + tables[1][in[1]] + tables[2][in[2]]) >> 16);
        } else {
            uint32_t* colours = edit->colours.data();
            // Depths other than 24 are unpacked into the row buffer as words with red in the low
            // byte.
            pixels_read_rgb(from, in, colours, width);
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t c = colours[x];
                out[x] = static_cast<uint8_t>((tables[0][c & 0xFF] + tables[1][(c >> 8) & 0xFF] + tables[2][(c >> 16) & 0xFF]) >> 16);
            }
        }
        lp_step();
    }
    return nullptr;
}

}  // namespace

void grey_weights(int64_t out_weights[3])
{
    // Negative weights count as 0; when all three are 0 the 299, 587, 114 weights are used, so the
    // total is never 0.
    out_weights[0] = std::max(choices.red_weight, 0);
    out_weights[1] = std::max(choices.green_weight, 0);
    out_weights[2] = std::max(choices.blue_weight, 0);
    if (out_weights[0] + out_weights[1] + out_weights[2] == 0) {
        out_weights[0] = 299;
        out_weights[1] = 587;
        out_weights[2] = 114;
    }
}

tk_err grey_scale(Document* doc, int32_t index, View* view)
{
    if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    const FrameState* current = doc->frames[index].state;
    GreyEdit edit;
    grey_weights(edit.weights);
    if (current->image->bits_per_pixel <= 8) {
        TK_TRY(edit_frame(doc, index, view, nullptr, grey_palette, &edit));
        return tk_broadcast(APPMSG_PALETTE_CHANGED, view, 0);
    }
    try {
        // Sized before the edit, so running out of memory fails with error 2 before anything
        // changes.
        edit.colours.resize(static_cast<size_t>(current->image->width));
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    EditGeometry geometry = {current->image->width, current->image->height, 8, 0};
    TK_TRY(edit_frame(doc, index, view, &geometry, grey_pixels, &edit));
    return tk_broadcast(APPMSG_PALETTE_CHANGED, view, 0);
}
