// Add Noise: the program's one 15-bit generator, drawn in pixel order over the work area. The
// second thread starts its rows where the sequence would be by then (a jump ahead), so the bytes
// are the same on one thread or two.
#include <algorithm>
#include <new>
#include <vector>

#include "app/core/edit.h"
#include "app/core/longproc.h"
#include "app/process/filter_rows.h"
#include "app/process/filters.h"

namespace {

constexpr uint32_t multiplier = 214013;
constexpr uint32_t increment = 2531011;

uint32_t state = 1;  // set once at start, never reseeded
int32_t thread_count = 2;
NoiseSettings remembered = {0, 0};

struct NoiseEdit {
    NoiseSettings settings;
    PixelRect area;
    FilterRows rows;
    int32_t draws;   // per pixel: 1 (one value for all channels) or 3
    uint32_t start;  // the generator at the first pixel
    Image* source;
    Image* target;
};

tk_err noise_row(LpPass* pass, void* context, int32_t r)
{
    const auto* edit = static_cast<const NoiseEdit*>(context);
    const PixelRect& area = edit->area;
    const int32_t y = area.top + r;
    const int32_t n = area.right - area.left;
    std::vector<uint8_t> rgb;
    try {
        rgb.resize(3 * size_t(n));
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    const uint8_t* in = nullptr;
    uint8_t* out = nullptr;
    TK_TRY(lp_rows_read_write(pass, edit->source, y, &in, edit->target, y, &out));
    filter_rows_unpack(&edit->rows, in, area.left, area.right, 0, rgb.data());
    uint32_t s = noise_jump(edit->start, uint64_t(r) * uint64_t(n) * uint64_t(edit->draws));
    const int32_t a = edit->settings.amount;
    auto next = [&]() {
        s = s * multiplier + increment;
        const int32_t r15 = static_cast<int32_t>((s >> 16) & 0x7FFF);
        return ((r15 * 2 * a) >> 15) - a;
    };
    auto add = [](uint8_t v, int32_t d) { return static_cast<uint8_t>(std::clamp(v + d, 0, 255)); };
    uint8_t* p = rgb.data();
    for (int32_t x = 0; x < n; ++x, p += 3) {
        if (edit->draws == 1) {
            const int32_t d = next();
            p[0] = add(p[0], d), p[1] = add(p[1], d), p[2] = add(p[2], d);
        } else {
            p[0] = add(p[0], next());
            p[1] = add(p[1], next());
            p[2] = add(p[2], next());
        }
    }
    filter_rows_pack(&edit->rows, out, area.left, area.right, rgb.data());
    return nullptr;
}

tk_err noise_edit(void* context, FrameState* source, FrameState* work)
{
    auto* edit = static_cast<NoiseEdit*>(context);
    TK_TRY(filter_rows_prepare(source->image, &edit->rows));
    const bool grey_palette = source->image->bits_per_pixel <= 8 && edit->rows.grey;
    edit->draws = edit->settings.white || grey_palette ? 1 : 3;
    edit->start = state;
    edit->source = source->image;
    edit->target = work->image;
    const int32_t rows = edit->area.bottom - edit->area.top;
    TK_TRY(thread_count > 1 ? lp_rows_two_threads(rows, noise_row, edit) : lp_rows_one_thread(rows, noise_row, edit));
    lp_progress(rows, rows);
    // The generator goes on from where the last pixel left it.
    const uint64_t pixels = uint64_t(rows) * uint64_t(edit->area.right - edit->area.left);
    state = noise_jump(edit->start, pixels * uint64_t(edit->draws));
    return nullptr;
}

}  // namespace

uint32_t noise_jump(uint32_t from, uint64_t steps)
{
    // The step as the map s -> m s + c, squared as often as the bits of STEPS ask.
    uint32_t m = multiplier, c = increment;
    uint32_t total_m = 1, total_c = 0;
    while (steps) {
        if (steps & 1) {
            total_m *= m;
            total_c = total_c * m + c;
        }
        c = c * m + c;
        m *= m;
        steps >>= 1;
    }
    return from * total_m + total_c;
}

uint32_t noise_state() { return state; }
void noise_set_state(uint32_t value) { state = value; }
void noise_set_threads(int32_t threads) { thread_count = std::clamp(threads, 1, 2); }
NoiseSettings* noise_remembered() { return &remembered; }

tk_err apply_noise(Document* doc, int32_t index, View* view, const NoiseSettings* settings)
{
    if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    if (settings->amount < 0 || settings->amount > 128) return tk_make_error(5);
    if (settings->amount == 0) return nullptr;
    auto* edit = new (std::nothrow) NoiseEdit{};
    if (!edit) return tk_make_error(2);
    edit->settings = *settings;
    tk_err err = colour_work_area(view, doc->frames[index].state->image, &edit->area);
    if (!err) err = edit_frame(doc, index, view, nullptr, noise_edit, edit);
    delete edit;
    return err;
}
