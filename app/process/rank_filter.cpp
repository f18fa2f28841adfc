// The 3 x 3 filters: maximum, minimum, median and the mean of eight, over interleaved channel
// bytes, sixteen bytes at a time where the processor has SSE2.
#include <algorithm>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/core/edit.h"
#include "app/core/longproc.h"
#include "app/process/filter_rows.h"
#include "app/process/filters.h"

namespace {

// One byte per step. V is 32 bits wide, so a sum of eight bytes (at most 8 x 255 = 2040) cannot
// overflow.
struct ScalarOps {
    using V = uint32_t;
    static constexpr int32_t width = 1;
    static V load(const uint8_t* p) { return *p; }
    static void store(uint8_t* p, V v) { *p = static_cast<uint8_t>(v); }
    static V min(V a, V b) { return a < b ? a : b; }
    static V max(V a, V b) { return a < b ? b : a; }
    // Offsets 0, 3 and 6 are the same channel of three neighbouring pixels, at three bytes a
    // pixel. Eight of the nine positions are summed, and the shift divides by 8, truncating. For
    // example, eight values 10, 20, ..., 80 sum to 360, and 360 >> 3 is 45.
    static V mean8(const uint8_t* a, const uint8_t* c, const uint8_t* b)
    {
        return (a[0] + a[6] + c[0] + c[3] + c[6] + b[0] + b[3] + b[6]) >> 3;
    }
};

#if defined(__SSE2__)
// Sixteen bytes per step, using unaligned loads and stores and lane-wise unsigned byte minimum and
// maximum, so each lane gives the same result as ScalarOps.
struct SseOps {
    using V = __m128i;
    static constexpr int32_t width = 16;
    static V load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V min(V a, V b) { return _mm_min_epu8(a, b); }
    static V max(V a, V b) { return _mm_max_epu8(a, b); }
    // Each byte is widened to 16 bits against zero, because a sum of eight bytes needs up to 11
    // bits. The saturating pack never clips, since a sum shifted right by 3 is at most 255, so the
    // result matches ScalarOps byte for byte.
    static V mean8(const uint8_t* a, const uint8_t* c, const uint8_t* b)
    {
        const __m128i zero = _mm_setzero_si128();
        __m128i low = zero, high = zero;
        // These are the same eight positions that ScalarOps::mean8 adds.
        const uint8_t* at[8] = {a, a + 6, c, c + 3, c + 6, b, b + 3, b + 6};
        for (const uint8_t* p : at) {
            const __m128i v = load(p);
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
        }
        return _mm_packus_epi16(_mm_srli_epi16(low, 3), _mm_srli_epi16(high, 3));
    }
};
#endif

// The bytes FROM .. TO - 1 of a row triple with the operations of O.
template <class O>
int32_t filter_span(int32_t kind, const uint8_t* a, const uint8_t* c, const uint8_t* b, uint8_t* out, int32_t from,
                    int32_t to)
{
    using V = typename O::V;
    // Only whole steps of O::width are done, and the first index not done is returned so that a
    // narrower O can finish the tail. For example, with count 40, SseOps does 0..31 and returns
    // 32, and ScalarOps does 32..39. A step at i loads bytes up to i + 6 + width - 1, so each row
    // needs count + 6 readable bytes.
    int32_t i = from;
    for (; i + O::width <= to; i += O::width) {
        V result;
        if (kind == RANK_AVERAGE) {
            result = O::mean8(a + i, c + i, b + i);
        } else if (kind == RANK_MEDIAN) {
            // Each column sorted, then the median of nine is the middle of the largest low, the
            // middle middle and the smallest high.
            V low[3], middle[3], high[3];
            // Three compare-exchanges sort each column (above, centre, below). For x=7, y=2, z=5:
            // l=2, h=7, t=5, which gives low 2, middle 5, high 7.
            for (int32_t k = 0; k < 3; ++k) {
                const V x = O::load(a + i + 3 * k), y = O::load(c + i + 3 * k), z = O::load(b + i + 3 * k);
                const V l = O::min(x, y), h = O::max(x, y);
                const V t = O::max(l, z);
                low[k] = O::min(l, z);
                middle[k] = O::min(h, t);
                high[k] = O::max(h, t);
            }
            // This is the median of three. For p=5, q=1, r=3: min(5,1)=1, min(max(5,1),3)=3, and
            // max(1,3)=3.
            auto median3 = [](V p, V q, V r) { return O::max(O::min(p, q), O::min(O::max(p, q), r)); };
            // The median of nine always lies between the largest column minimum and the smallest
            // column maximum, and equals the median of those two and the median of the column
            // middles.
            const V most_low = O::max(O::max(low[0], low[1]), low[2]);
            const V least_high = O::min(O::min(high[0], high[1]), high[2]);
            result = median3(most_low, median3(middle[0], middle[1], middle[2]), least_high);
        } else {
            // Every kind that is neither average nor median is treated as a minimum unless it
            // equals RANK_MAXIMUM. The first load is compared with itself, which leaves the result
            // unchanged.
            const bool largest = kind == RANK_MAXIMUM;
            auto pick = [&](V p, V q) { return largest ? O::max(p, q) : O::min(p, q); };
            V m = O::load(a + i);
            for (int32_t k = 0; k < 3; ++k) {
                m = pick(m, O::load(a + i + 3 * k));
                m = pick(m, O::load(c + i + 3 * k));
                m = pick(m, O::load(b + i + 3 * k));
            }
            result = m;
        }
        O::store(out + i, result);
    }
    return i;
}

// This is the context handed through edit_frame to rank_edit. area is the pixel rectangle that is
// filtered.
struct RankEdit {
    int32_t kind;
    PixelRect area;
};

// Three padded source rows (above, centre, below) are kept as a ring. Each row holds n + 2 pixels
// of three bytes, one extra pixel at each side, so every window is inside the buffer. Rows are
// read from source and written to work, so filtered rows never feed later windows.
tk_err rank_edit(void* context, FrameState* source, FrameState* work)
{
    const auto* edit = static_cast<const RankEdit*>(context);
    const PixelRect& area = edit->area;
    FilterRows rows;
    TK_TRY(filter_rows_prepare(source->image, &rows));
    const int32_t n = area.right - area.left;
    // Three bytes for each of the n + 2 padded pixels. This also gives the six bytes beyond 3n
    // that filter_span reads.
    const size_t span = 3 * size_t(n + 2);
    std::vector<uint8_t> buffers, result;
    try {
        buffers.resize(3 * span);
        result.resize(3 * size_t(n));
    } catch (const std::bad_alloc&) {
        // Error 2 is what this code returns when the buffers cannot be allocated.
        return tk_make_error(2);
    }
    uint8_t* ring[3] = {buffers.data(), buffers.data() + span, buffers.data() + 2 * span};
    auto read = [&](int32_t y, uint8_t* out) -> tk_err {
        const uint8_t* row = nullptr;
        // Rows outside the area repeat its edge rows. For example, with area.top 10, reading row 9
        // reads row 10 again.
        TK_TRY(image_row_read(source->image, std::clamp(y, area.top, area.bottom - 1), &row));
        filter_rows_unpack(&rows, row, area.left - 1, area.right + 1, 0, out);
        return nullptr;
    };
    // The first window needs the row above the area and the area's top row before the loop reads
    // each row below.
    TK_TRY(read(area.top - 1, ring[0]));
    TK_TRY(read(area.top, ring[1]));
    for (int32_t y = area.top; y < area.bottom; ++y) {
        TK_TRY(read(y + 1, ring[2]));
        // Output byte k is the filtered value centred on padded byte k + 3, that is, channel k % 3
        // of area pixel k / 3.
        rank_filter_row(edit->kind, ring[0], ring[1], ring[2], result.data(), 3 * n);
        uint8_t* row = nullptr;
        TK_TRY(image_row_write(work->image, y, &row));
        filter_rows_pack(&rows, row, area.left, area.right, result.data());
        // Above drops out, centre becomes above and below becomes centre. The old above buffer
        // becomes ring[2], which the next read overwrites.
        std::rotate(ring, ring + 1, ring + 3);
        lp_step();
    }
    return nullptr;
}

}  // namespace

// With SSE2, the vector pass does whole sixteen-byte steps and the scalar pass does the rest;
// without it, the scalar pass does everything from 0.
void rank_filter_row(int32_t kind, const uint8_t* above, const uint8_t* centre, const uint8_t* below, uint8_t* out,
                     int32_t count)
{
    int32_t done = 0;
#if defined(__SSE2__)
    done = filter_span<SseOps>(kind, above, centre, below, out, 0, count);
#endif
    filter_span<ScalarOps>(kind, above, centre, below, out, done, count);
}

tk_err rank_filter(Document* doc, int32_t index, View* view, int32_t kind)
{
    // A missing document, an out-of-range index or a frame without state returns no error and
    // changes nothing. A kind outside the range returns error 5.
    if (!doc || index < 0 || index >= doc->frame_count || !doc->frames[index].state) return nullptr;
    if (kind < RANK_MAXIMUM || kind > RANK_AVERAGE) return tk_make_error(5);
    RankEdit edit = {kind, {}};
    TK_TRY(colour_work_area(view, doc->frames[index].state->image, &edit.area));
    return edit_frame(doc, index, view, nullptr, rank_edit, &edit);
}
