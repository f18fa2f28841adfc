// The inner loops of resampling: integer multiply-adds of byte channels by 16.16 weights. Products
// fit in 32 bits (255 x 65536 and the sums of a normalised output), so on processors with 256-bit
// integer instructions eight of them go at once; elsewhere, and for the tests' comparison, plain
// loops do the same sums.
#include <algorithm>
#include <cstring>

#include "app/process/resample.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Arithmetic shift by 16 is floor, not truncation toward zero, but any negative sum still maps to
// 0. For example, 128 * 65536 + 40000 gives 128, and 300 * 65536 gives 255.
inline uint8_t clamp_byte(int64_t sum)
{
    // Toward zero and then clamped: a negative sum gives 0 either way, so the shift serves.
    const int64_t value = sum >> 16;
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// --- plain loops ------------------------------------------------------------------------------------

void row_plain(const uint8_t* padded, int32_t channels, const ResampleTable* table, uint8_t* out)
{
    const int32_t* weights = table->weights.data();
    // Each output's taps are contiguous in the padded row, starting at padded index first[i], so
    // tap k is pixel first + k. The sums are kept in 64 bits, so this path is also right for
    // tables that are not narrow.
    for (int32_t i = 0; i < table->out_count; ++i) {
        const int32_t* w = weights + table->start[static_cast<size_t>(i)];
        const int32_t n = table->count[static_cast<size_t>(i)];
        const uint8_t* p = padded + static_cast<size_t>(table->first[static_cast<size_t>(i)]) * channels;
        for (int32_t c = 0; c < channels; ++c) {
            int64_t sum = 0;
            for (int32_t k = 0; k < n; ++k) sum += int64_t{p[static_cast<size_t>(k) * channels + c]} * w[k];
            out[static_cast<size_t>(i) * channels + c] = clamp_byte(sum);
        }
    }
}

// The products and sums are 32-bit ints. The columns pass calls this only for narrow tables and
// adds in 64 bits otherwise.
void accumulate_plain(int32_t* accumulators, const uint8_t* row, size_t count, int32_t weight)
{
    for (size_t k = 0; k < count; ++k) accumulators[k] += row[k] * weight;
}

void finish_plain(const int32_t* accumulators, size_t count, uint8_t* out)
{
    for (size_t k = 0; k < count; ++k) out[k] = clamp_byte(accumulators[k]);
}

#if defined(__x86_64__)

// --- 256-bit integer instructions -----------------------------------------------------------------

#define WIDE __attribute__((target("avx2")))

// memcpy loads four bytes with no alignment requirement. For a three-channel pixel, the fourth
// byte belongs to the next pixel or to the row's slack.
WIDE inline __m128i load_pixel(const uint8_t* p)
{
    int32_t word;
    std::memcpy(&word, p, 4);
    return _mm_cvtsi32_si128(word);
}

// The saturating packs (32 to 16 bits, then 16 bits to unsigned 8) map negatives to 0 and values
// over 255 to 255, matching clamp_byte. Four bytes are written.
WIDE inline void store_pixel(uint8_t* out, __m128i sums)
{
    const __m128i shifted = _mm_srai_epi32(sums, 16);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(shifted, shifted), shifted);
    const int32_t word = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &word, 4);
}

// Three or four channels: two taps per instruction, each tap's pixel in four lanes. Reads four
// bytes a pixel (the padded row has room beyond its end) and writes four (OUT has room too; the
// fourth byte of a three-channel pixel is overwritten by the next).
WIDE void row_wide_colour(const uint8_t* padded, int32_t channels, const ResampleTable* table, uint8_t* out)
{
    const int32_t* weights = table->weights.data();
    // Lanes 0 to 3 take the first weight of a pair and lanes 4 to 7 the second, so each tap's
    // weight covers its own pixel's four lanes.
    const __m256i spread = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    for (int32_t i = 0; i < table->out_count; ++i) {
        const int32_t* w = weights + table->start[static_cast<size_t>(i)];
        const int32_t n = table->count[static_cast<size_t>(i)];
        const uint8_t* p = padded + static_cast<size_t>(table->first[static_cast<size_t>(i)]) * channels;
        __m256i sums = _mm256_setzero_si256();
        int32_t k = 0;
        for (; k + 2 <= n; k += 2) {
            // The two taps' pixels fill eight bytes, which are widened to eight 32-bit lanes.
            const __m128i two = _mm_unpacklo_epi32(load_pixel(p + static_cast<size_t>(k) * channels),
                                                   load_pixel(p + static_cast<size_t>(k + 1) * channels));
            const __m256i pixels = _mm256_cvtepu8_epi32(two);
            const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + k));
            const __m256i weight = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(pair), spread);
            sums = _mm256_add_epi32(sums, _mm256_mullo_epi32(pixels, weight));
        }
        // The second tap's half is folded onto the first, leaving one running sum per channel.
        __m128i total = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        // With an odd tap count, the last tap is added on its own.
        if (k < n) {
            const __m128i pixel = _mm_cvtepu8_epi32(load_pixel(p + static_cast<size_t>(k) * channels));
            total = _mm_add_epi32(total, _mm_mullo_epi32(pixel, _mm_set1_epi32(w[k])));
        }
        // Outputs go in increasing order, so the stray fourth byte of a three-channel store is
        // overwritten by the next output, or lands in the slack after the last one.
        store_pixel(out + static_cast<size_t>(i) * channels, total);
    }
}

// One channel: eight taps per instruction.
WIDE void row_wide_single(const uint8_t* padded, const ResampleTable* table, uint8_t* out)
{
    // One product per tap, in 32 bits, which the narrow table allows. Outputs with fewer than
    // eight taps use only the scalar loop.
    const int32_t* weights = table->weights.data();
    for (int32_t i = 0; i < table->out_count; ++i) {
        const int32_t* w = weights + table->start[static_cast<size_t>(i)];
        const int32_t n = table->count[static_cast<size_t>(i)];
        const uint8_t* p = padded + table->first[static_cast<size_t>(i)];
        int32_t k = 0;
        int32_t sum = 0;
        if (n >= 8) {
            __m256i sums = _mm256_setzero_si256();
            for (; k + 8 <= n; k += 8) {
                const __m256i pixels = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k)));
                const __m256i weight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + k));
                sums = _mm256_add_epi32(sums, _mm256_mullo_epi32(pixels, weight));
            }
            __m128i total = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
            // Swapping the 64-bit halves and then adjacent 32-bit lanes leaves the total of all
            // four lanes in every lane.
            total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0x4E));
            total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0xB1));
            sum = _mm_cvtsi128_si32(total);
        }
        for (; k < n; ++k) sum += p[k] * w[k];
        out[i] = clamp_byte(sum);
    }
}

WIDE void accumulate_wide(int32_t* accumulators, const uint8_t* row, size_t count, int32_t weight)
{
    const __m256i w = _mm256_set1_epi32(weight);
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        const __m256i low = _mm256_cvtepu8_epi32(bytes);
        // The upper eight bytes are moved down so that they widen to the second group of eight
        // accumulators.
        const __m256i high = _mm256_cvtepu8_epi32(_mm_unpackhi_epi64(bytes, bytes));
        auto* a = reinterpret_cast<__m256i*>(accumulators + k);
        _mm256_storeu_si256(a, _mm256_add_epi32(_mm256_loadu_si256(a), _mm256_mullo_epi32(low, w)));
        _mm256_storeu_si256(a + 1, _mm256_add_epi32(_mm256_loadu_si256(a + 1), _mm256_mullo_epi32(high, w)));
    }
    for (; k < count; ++k) accumulators[k] += row[k] * weight;
}

// Thirty-two accumulators are handled per step. The 256-bit packs work within each 128-bit half,
// which leaves four-byte groups in the order 0, 8, 16, 24, 4, 12, 20, 28. The permute puts them
// back in order 0, 4, ..., 28.
WIDE void finish_wide(const int32_t* accumulators, size_t count, uint8_t* out)
{
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    size_t k = 0;
    for (; k + 32 <= count; k += 32) {
        const auto* a = reinterpret_cast<const __m256i*>(accumulators + k);
        const __m256i v0 = _mm256_srai_epi32(_mm256_loadu_si256(a), 16);
        const __m256i v1 = _mm256_srai_epi32(_mm256_loadu_si256(a + 1), 16);
        const __m256i v2 = _mm256_srai_epi32(_mm256_loadu_si256(a + 2), 16);
        const __m256i v3 = _mm256_srai_epi32(_mm256_loadu_si256(a + 3), 16);
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(v0, v1), _mm256_packs_epi32(v2, v3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_permutevar8x32_epi32(bytes, order));
    }
    for (; k < count; ++k) out[k] = clamp_byte(accumulators[k]);
}

#undef WIDE

// This is a run-time check. The WIDE functions are compiled for 256-bit instructions and are
// reached only when use_wide is true, which requires this to return true.
bool processor_is_wide() { return __builtin_cpu_supports("avx2"); }

#else

bool processor_is_wide() { return false; }

#endif

// This is set during static initialisation from the processor. Tests and benchmarks can change it
// through the functions below.
bool use_wide = processor_is_wide();

}  // namespace

bool resample_kernels_wide() { return use_wide; }

// Asking for the wide kernels on a processor without them keeps the plain loops.
void resample_kernels_use_wide(bool wide) { use_wide = wide && processor_is_wide(); }

void resample_row_kernel(const uint8_t* padded, int32_t channels, const ResampleTable* table, uint8_t* out)
{
#if defined(__x86_64__)
    // The wide row kernels add in 32-bit lanes, so tables that are not narrow go to row_plain,
    // which adds in 64 bits.
    if (use_wide && table->narrow) {
        if (channels == 1) return row_wide_single(padded, table, out);
        return row_wide_colour(padded, channels, table, out);
    }
#endif
    row_plain(padded, channels, table, out);
}

void resample_accumulate(int32_t* accumulators, const uint8_t* row, size_t count, int32_t weight)
{
#if defined(__x86_64__)
    // This path does not check narrow. The columns pass calls it only for narrow tables.
    if (use_wide) return accumulate_wide(accumulators, row, count, weight);
#endif
    accumulate_plain(accumulators, row, count, weight);
}

void resample_finish(const int32_t* accumulators, size_t count, uint8_t* out)
{
#if defined(__x86_64__)
    if (use_wide) return finish_wide(accumulators, count, out);
#endif
    finish_plain(accumulators, count, out);
}
