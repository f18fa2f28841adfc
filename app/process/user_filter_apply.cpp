// Applying a user filter: the kernel cut to its non-zero box, source rows read once each and added
// into a ring of accumulator rows, one per kernel row, each written out as soon as its last source
// row is in. A kernel that is one column times one row (a box, say) is summed across once per
// source row and then down, with the same integers.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <numeric>
#include <vector>

#include "app/core/edit.h"
#include "app/core/longproc.h"
#include "app/process/filter_rows.h"
#include "app/process/filters.h"

namespace {

struct UserEdit {
    const UserFilter* filter;
    PixelRect area;
};

// The kernel's non-zero rows r0 .. r1 and columns c0 .. c1, and, when it has the form
// row_weight[r] * column_weight[c], those weights.
struct KernelPlan {
    int32_t r0, r1, c0, c1;
    bool separable;
    int32_t row_weight[5];
    int32_t column_weight[5];
};

bool plan_kernel(const UserFilter& filter, KernelPlan* plan)
{
    const int32_t* k = filter.kernel;
    plan->r0 = plan->c0 = 5;
    plan->r1 = plan->c1 = -1;
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 0; c < 5; ++c)
            if (k[5 * r + c]) {
                plan->r0 = std::min(plan->r0, r), plan->r1 = std::max(plan->r1, r);
                plan->c0 = std::min(plan->c0, c), plan->c1 = std::max(plan->c1, c);
            }
    if (plan->r1 < 0) return false;
    // The first non-zero row divided by the common factor of its entries gives the column weights;
    // every row must then be a whole multiple of them.
    const int32_t* pivot = k + 5 * plan->r0;
    int32_t factor = 0;
    for (int32_t c = 0; c < 5; ++c) factor = std::gcd(factor, std::abs(pivot[c]));
    for (int32_t c = 0; c < 5; ++c) plan->column_weight[c] = pivot[c] / factor;
    int32_t lead = plan->c0;
    while (plan->column_weight[lead] == 0) ++lead;
    plan->separable = true;
    for (int32_t r = 0; r < 5 && plan->separable; ++r) {
        const int32_t* row = k + 5 * r;
        plan->row_weight[r] = row[lead] / plan->column_weight[lead];
        for (int32_t c = 0; c < 5; ++c)
            if (int64_t{plan->row_weight[r]} * plan->column_weight[c] != row[c]) plan->separable = false;
    }
    return true;
}

// Turns accumulated sums into channel bytes: (acc + shift * scale) / scale, truncated towards
// zero, held to 0..255. Sums of a small range go through a table of every possible sum.
struct Finisher {
    int64_t shift_scaled;
    int64_t scale;
    int64_t lowest;  // the table's first sum
    std::vector<uint8_t> table;

    uint8_t exact(int64_t acc) const
    {
        const int64_t q = (acc + shift_scaled) / scale;
        return static_cast<uint8_t>(std::clamp<int64_t>(q, 0, 255));
    }
    tk_err prepare(const UserFilter& filter)
    {
        shift_scaled = int64_t{filter.shift} * filter.scale;
        scale = filter.scale;
        int64_t positive = 0, negative = 0;
        for (int32_t v : filter.kernel) (v > 0 ? positive : negative) += v;
        lowest = 255 * negative;
        const int64_t size = 255 * (positive - negative) + 1;
        if (size > (1 << 18)) return nullptr;
        try {
            table.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            return tk_make_error(2);
        }
        for (int64_t i = 0; i < size; ++i) table[size_t(i)] = exact(lowest + i);
        return nullptr;
    }
    template <class Acc>
    void run(const Acc* acc, uint8_t* out, size_t count) const
    {
        if (!table.empty()) {
            for (size_t i = 0; i < count; ++i) out[i] = table[static_cast<size_t>(acc[i] - lowest)];
        } else {
            for (size_t i = 0; i < count; ++i) out[i] = exact(acc[i]);
        }
    }
};

template <class Acc>
tk_err convolve(const UserEdit& edit, const KernelPlan& plan, const FilterRows& rows, const Finisher& finish,
                FrameState* source, FrameState* work)
{
    const PixelRect& area = edit.area;
    const int32_t* k = edit.filter->kernel;
    const int32_t n = area.right - area.left;
    const size_t bytes = 3 * size_t(n);
    const int32_t box_rows = plan.r1 - plan.r0 + 1;
    const int32_t box_columns = plan.c1 - plan.c0 + 1;
    // Source columns: output column x takes x + 2 - c for the box's columns c.
    const int32_t first = area.left + 2 - plan.c1;
    const int32_t last = area.right + 2 - plan.c0;  // one past
    std::vector<uint8_t> source_row, out;
    std::vector<Acc> ring, across;
    try {
        source_row.resize(3 * size_t(n + box_columns - 1));
        out.resize(bytes);
        ring.assign(bytes * size_t(box_rows), 0);
        if (plan.separable) across.resize(bytes);
    } catch (const std::bad_alloc&) {
        return tk_make_error(2);
    }
    int32_t loaded = -1;
    for (int32_t v = area.top + plan.r0 - 2; v <= area.bottom - 1 + plan.r1 - 2; ++v) {
        const int32_t y = std::clamp(v, area.top, area.bottom - 1);
        if (y != loaded) {
            const uint8_t* row = nullptr;
            TK_TRY(image_row_read(source->image, y, &row));
            filter_rows_unpack(&rows, row, first, last, area.left, source_row.data());
            loaded = y;
            if (plan.separable) {
                std::fill(across.begin(), across.end(), 0);
                for (int32_t c = plan.c0; c <= plan.c1; ++c) {
                    const Acc w = plan.column_weight[c];
                    if (!w) continue;
                    const uint8_t* s = source_row.data() + 3 * size_t(plan.c1 - c);
                    Acc* a = across.data();
                    for (size_t i = 0; i < bytes; ++i) a[i] += w * s[i];
                }
            }
        }
        for (int32_t r = plan.r0; r <= plan.r1; ++r) {
            const int32_t o = v - r + 2;
            if (o < area.top || o >= area.bottom) continue;
            Acc* a = ring.data() + bytes * size_t((o - area.top) % box_rows);
            if (plan.separable) {
                const Acc w = plan.row_weight[r];
                if (!w) continue;
                const Acc* h = across.data();
                for (size_t i = 0; i < bytes; ++i) a[i] += w * h[i];
                continue;
            }
            for (int32_t c = plan.c0; c <= plan.c1; ++c) {
                const Acc w = k[5 * r + c];
                if (!w) continue;
                const uint8_t* s = source_row.data() + 3 * size_t(plan.c1 - c);
                for (size_t i = 0; i < bytes; ++i) a[i] += w * s[i];
            }
        }
        const int32_t done = v - plan.r1 + 2;
        if (done < area.top || done >= area.bottom) continue;
        Acc* a = ring.data() + bytes * size_t((done - area.top) % box_rows);
        finish.run(a, out.data(), bytes);
        std::fill(a, a + bytes, 0);
        uint8_t* row = nullptr;
        TK_TRY(image_row_write(work->image, done, &row));
        filter_rows_pack(&rows, row, area.left, area.right, out.data());
        lp_step();
    }
    return nullptr;
}

tk_err user_edit(void* context, FrameState* source, FrameState* work)
{
    const auto& edit = *static_cast<const UserEdit*>(context);
    const PixelRect& area = edit.area;
    FilterRows rows;
    TK_TRY(filter_rows_prepare(source->image, &rows));
    KernelPlan plan;
    if (!plan_kernel(*edit.filter, &plan)) {
        // Nothing weighs anything: black inside the work area, and nothing outside it.
        std::vector<uint8_t> zeros;
        try {
            zeros.assign(3 * size_t(area.right - area.left), 0);
        } catch (const std::bad_alloc&) {
            return tk_make_error(2);
        }
        for (int32_t y = area.top; y < area.bottom; ++y) {
            uint8_t* row = nullptr;
            TK_TRY(image_row_write(work->image, y, &row));
            filter_rows_pack(&rows, row, area.left, area.right, zeros.data());
            lp_step();
        }
        return nullptr;
    }
    Finisher finish;
    TK_TRY(finish.prepare(*edit.filter));
    // Sums stay within 32 bits while 255 times the kernel's absolute sum does.
    int64_t weight = 0;
    for (int32_t v : edit.filter->kernel) weight += std::abs(int64_t{v});
    if (255 * weight <= INT32_MAX) return convolve<int32_t>(edit, plan, rows, finish, source, work);
    return convolve<int64_t>(edit, plan, rows, finish, source, work);
}

}  // namespace

tk_err apply_user_filter(Document* doc, int32_t index, View* view, const UserFilter* filter)
{
    if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    if (filter->scale == 0) return tk_make_error_text(0, "{FLTNOSCALE}", filter->name);
    UserEdit edit = {filter, {}};
    TK_TRY(colour_work_area(view, doc->frames[index].state->image, &edit.area));
    return edit_frame(doc, index, view, nullptr, user_edit, &edit);
}
