// The resampler behind resizing: contribution tables in 16.16 fixed point, the pixel formats the
// passes read and write, the row kernels, and the two passes. Internal to resizing: callers use
// app/process/resize.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/image/image.h"
#include "toolkit/base/error.h"

// --- filters and contribution tables -------------------------------------------------------------

// The support (half width in source pixels) of FILTER (FILTER_NEAREST ... FILTER_LANCZOS).
double resample_support(int32_t filter);

// The taps of one pass from IN_COUNT source pixels at SCALE (16.16) to OUT_COUNT pixels. Output i
// is centred on source position p = i * 65536 / SCALE (no half-pixel offset); its taps run over
// the source indexes from ceil(p - w) to floor(p + w), w being the filter's support, stretched by
// 65536 / SCALE when shrinking. Indexes outside the row are reflected until they are inside it
// (-j left of pixel 0, 2n - 1 - j right of the last). Positions and distances are exact
// fractions; each weight is truncated to 16.16 and the deficit to 65536 spread over the taps in
// proportion to the running total of their weights (all to the nearest tap when every weight
// truncated to 0), so that the weights of an output sum to exactly 65536. Zero weights at either
// end of an output's taps are dropped.
struct ResampleTable {
    int32_t in_count = 0;
    int32_t out_count = 0;
    // Reflected pixels a padded row carries before pixel 0 and after the last, so that the taps of
    // every output are contiguous in it.
    int32_t pad_before = 0;
    int32_t pad_after = 0;
    // Every output's sum of channel values times weights fits in 32 bits (255 times the sum of
    // the weights' magnitudes does); otherwise the passes add in 64 bits.
    bool narrow = true;
    std::vector<int32_t> start;    // per output: its first tap in `weights` and `sources`
    std::vector<int32_t> count;    // per output: its taps (at least one)
    std::vector<int32_t> first;    // per output: the padded index of its first tap (j + pad_before)
    std::vector<int32_t> weights;  // 16.16, in tap order
    std::vector<int32_t> sources;  // the reflected source index of each tap
};

// Builds the table for IN_COUNT pixels to OUT_COUNT at SCALE with FILTER. Error 2 when it cannot
// be allocated; error 5 for counts or a scale below 1.
tk_err resample_table(int32_t in_count, int32_t out_count, int32_t scale, int32_t filter, ResampleTable* out_table);

// The index J reflected into 0 .. COUNT - 1: mirrored about pixel 0 (not repeated) and about the
// last pixel (repeated) as many times as it takes.
int64_t resample_reflect(int64_t j, int64_t count);

// --- pixel formats -----------------------------------------------------------------------------------

// How the rows of an image are read as channels (one byte each, values 0..255) and written back.
enum : int32_t {
    RESAMPLE_PALETTE = 1,  // 1, 2, 4 or 8 bpp: red, green, blue of the palette entries
    RESAMPLE_GREY = 2,     // 1, 2, 4 or 8 bpp with a grey palette of two levels or more: red only
    RESAMPLE_RGB16 = 3,    // 5-5-5 widened by 8: red, green, blue
    RESAMPLE_RGB24 = 4,    // the bytes themselves
    RESAMPLE_RGB32 = 5,    // the four bytes; the fourth is written back as 0
    RESAMPLE_CMYK32 = 6,   // the four inks
    RESAMPLE_MASK1 = 7,    // 1-bit mask: 0 or 255; written back as 1 from 128 up
    RESAMPLE_MASK8 = 8,    // 8-bit alpha
};

struct ResampleFormat {
    int32_t kind = 0;
    int32_t bits_per_pixel = 0;
    int32_t channels = 0;  // 1, 3 or 4
    bool direct = false;   // the rows are channel rows already
    uint32_t colours[256] = {};       // RESAMPLE_PALETTE, RESAMPLE_GREY: red | green << 8 | blue << 16
    uint8_t grey_map[256] = {};       // RESAMPLE_GREY: the palette entry of each level
    uint8_t inverse[4096] = {};       // RESAMPLE_PALETTE: the inverse colour map of the palette
};

// The format of IMAGE's rows, or of a mask's when AS_MASK. Must run on the main thread (it builds
// the inverse colour map), before the pass.
void resample_format(const Image* image, bool as_mask, ResampleFormat* out_format);
// Reads WIDTH pixels of ROW as channels into OUT (WIDTH * channels bytes).
void resample_unpack(const ResampleFormat* format, const uint8_t* row, int32_t width, uint8_t* out);
// Writes WIDTH pixels of channels into ROW (whose padding bits stay zero).
void resample_pack(const ResampleFormat* format, const uint8_t* channels, int32_t width, uint8_t* row);

// --- kernels --------------------------------------------------------------------------------------------

// One output row of the horizontal pass: for each output i, the sum over its taps of the padded
// channel row's pixels times the weights, divided by 65536 (toward zero) and clamped to 0..255,
// into OUT (out_count * CHANNELS bytes). PADDED holds (pad_before + in_count + pad_after) pixels
// and at least 16 readable bytes beyond them.
void resample_row_kernel(const uint8_t* padded, int32_t channels, const ResampleTable* table, uint8_t* out);
// Adds ROW[k] * WEIGHT to ACCUMULATORS[k] for COUNT values.
void resample_accumulate(int32_t* accumulators, const uint8_t* row, size_t count, int32_t weight);
// ACCUMULATORS[k] / 65536 (toward zero), clamped to 0..255, into OUT.
void resample_finish(const int32_t* accumulators, size_t count, uint8_t* out);
// Whether the kernels use the processor's 256-bit integer instructions (for the benchmarks).
bool resample_kernels_wide();
// Makes the kernels use the plain loops (false) or the widest the processor has (true), so that
// tests can compare the two.
void resample_kernels_use_wide(bool wide);

// --- the passes ---------------------------------------------------------------------------------------

// Progress over the passes of one resize: rows done of rows in all.
struct ResampleProgress {
    int64_t done = 0;
    int64_t total = 0;
};

// The horizontal pass: every row of SOURCE resampled to DESTINATION's width (same height, depth
// and palette) with FILTER at SCALE. The vertical pass: every column of SOURCE resampled to
// DESTINATION's height (same width). AS_MASK reads and writes the images as masks. Rows are split
// between two threads; PROGRESS (may be null) is reported between slices of rows, when no worker
// runs.
tk_err resample_rows(Image* destination, Image* source, int32_t scale, int32_t filter, bool as_mask,
                     ResampleProgress* progress);
tk_err resample_columns(Image* destination, Image* source, int32_t scale, int32_t filter, bool as_mask,
                        ResampleProgress* progress);
// Part of a column pass, for callers that make a tall result a strip at a time: DESTINATION holds
// the rows FIRST_ROW ... FIRST_ROW + its height - 1 of a result OUT_HEIGHT rows high, each exactly
// as resample_columns would make it.
tk_err resample_columns_part(Image* destination, Image* source, int32_t out_height, int32_t first_row, int32_t scale,
                             int32_t filter, bool as_mask, ResampleProgress* progress);
