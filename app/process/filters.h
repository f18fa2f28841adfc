// The Filter menu's spatial operations: the 3 x 3 rank and mean filters, the user's 5 x 5
// convolution filters of Filters.txt, noise, and the histogram with Expand and Equalise. Each
// acts on the work area (the view's selection, else the whole picture) as one recorded edit.
#pragma once
#include <cstdint>
#include <string>

#include "app/core/document.h"
#include "app/process/colour.h"
#include "app/process/geometry.h"
#include "toolkit/base/error.h"

// --- 3 x 3 filters ------------------------------------------------------------------------------------

enum : int32_t {
    RANK_MAXIMUM = 0,
    RANK_MINIMUM = 1,
    RANK_MEDIAN = 2,   // the fifth smallest of the nine
    RANK_AVERAGE = 3,  // (sum of the nine less the value above the centre) >> 3
};
// Applies 3 x 3 filter KIND to the work area of frame INDEX of DOC (VIEW may be null). Rows above
// and below the work area repeat its first and last rows; columns beside it are read from the
// picture, repeating only the picture's own edge columns.
tk_err rank_filter(Document* doc, int32_t index, View* view, int32_t kind);

// Filter KIND of one row triple: for each of COUNT bytes i of OUT (interleaved channels, three per
// pixel), the window of ABOVE, CENTRE and BELOW at bytes i, i + 3 and i + 6.
void rank_filter_row(int32_t kind, const uint8_t* above, const uint8_t* centre, const uint8_t* below, uint8_t* out,
                     int32_t count);

// --- user filters -----------------------------------------------------------------------------------

constexpr int32_t USER_FILTER_NAME_SIZE = 16;  // up to 15 characters and the terminator

struct UserFilter {
    char name[USER_FILTER_NAME_SIZE];
    int32_t shift;
    int32_t scale;
    int32_t kernel[25];  // row by row, row 0 (two rows above) first; column 0 weighs two to the right
};

// The user filter file in the installation directory.
constexpr const char* USER_FILTERS_FILE = "<HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix\\>/Filters.txt";

// Reads filters from TEXT (SIZE bytes, Filters.txt's form) into the list, replacing it. A filter
// whose scale is 0, or whose lines are not numbers, is left out; *OUT_PROBLEMS (may be null) gets
// one line per filter left out, naming its line in the file. The others load.
tk_err user_filters_read_text(const char* text, size_t size, std::string* out_problems);
// Reads the file at PATH (expanded); a missing file gives an empty list. Problems with single
// filters are returned as one error listing them, after the good filters were loaded.
tk_err user_filters_load(const char* path);
// Writes the list to PATH in Filters.txt's form (the whole file, under a temporary name first).
tk_err user_filters_save(const char* path);
// The text user_filters_save writes.
std::string user_filters_text();
int32_t user_filter_count();
// Filter N of the list, or null past its end.
const UserFilter* user_filter_at(int32_t n);
// The filter named NAME (exactly, else ignoring case), or null.
const UserFilter* user_filter_find(const char* name);
// Appends FILTER to the list (tests, the editing dialog).
tk_err user_filter_add(const UserFilter* filter);
void user_filters_clear();
// Puts FILTER in place of filter N; removes filter N (nothing past the end).
tk_err user_filter_replace(int32_t n, const UserFilter* filter);
void user_filter_remove(int32_t n);
// The file the editing dialog writes on OK: USER_FILTERS_FILE unless set (tests; null resets).
const char* user_filters_path();
void user_filters_set_path(const char* path);
// The "Edit user filter" dialog (Filter > User > Edit...): the filters of the list edited one at a
// time; OK writes the list to the file. Its dialogues for tests: the editor, New and Rename.
tk_err open_user_filter_dialog(View* view, os_hwnd owner);
tk_pane* user_filter_dialogue();
tk_pane* new_filter_dialogue();
tk_pane* rename_filter_dialogue();

// Applies FILTER to the work area of frame INDEX: for each channel, acc = sum of
// kernel[r][c] * v(y + r - 2, x + 2 - c) over the kernel's non-zero box, in 64 bits, and the result
// (acc + shift * scale) / scale truncated towards zero and held to 0..255. Source rows are held in
// the work area's rows; columns left of the work area repeat its left column, columns past the
// picture its last one. A kernel of zeros gives zeros inside the work area. A scale of 0 is refused.
tk_err apply_user_filter(Document* doc, int32_t index, View* view, const UserFilter* filter);

struct tk_pane;
// The User submenu's entry for filter N on frame INDEX, run as the command "user" is.
tk_err user_filter_menu_choose(Document* doc, int32_t index, View* view, int32_t n);

// --- noise ------------------------------------------------------------------------------------------

struct NoiseSettings {
    int32_t amount;  // 0..128
    int32_t white;   // one value for all three channels
};
// The settings the dialog remembers (0 and 0 at start).
NoiseSettings* noise_remembered();
// Adds noise of SETTINGS to the work area: per pixel n = ((R15 * 2A) >> 15) - A from the program's
// one generator (state 1 at start, never reseeded), one n for all channels with white noise or a
// grey palette, else three for red, green and blue. Amount 0 makes no edit.
tk_err apply_noise(Document* doc, int32_t index, View* view, const NoiseSettings* settings);
// The generator: its state, set (tests), and moved on by STEPS draws at once.
uint32_t noise_state();
void noise_set_state(uint32_t state);
uint32_t noise_jump(uint32_t state, uint64_t steps);
// How many threads apply_noise uses: 1 or 2 (the default); the bytes are the same either way.
void noise_set_threads(int32_t threads);
tk_err open_noise_dialog(View* view, os_hwnd owner);

// --- histogram ----------------------------------------------------------------------------------------

constexpr int32_t HISTOGRAM_MOST_BINS = 256;

struct HistogramCounts {
    int32_t bins;                          // 2..256
    int64_t count[3][HISTOGRAM_MOST_BINS];  // red, green, blue
    int64_t maximum[3];
};

// The histogram settings the dialog keeps until the program ends.
struct HistogramSettings {
    int32_t channels;  // bit 0 red, bit 1 green, bit 2 blue
    int32_t bins;      // 2..256
    int32_t low;       // the markers, 0..255
    int32_t high;
};
HistogramSettings* histogram_remembered();

// Counts the pixels of AREA of IMAGE into BINS bins per channel (clamped to 2..256): level v of an
// 8-bit channel goes to bin BINS * v / 256; a 5-bit field f to (8 f) * BINS / 248, its top value
// to the last bin.
tk_err histogram_compute(Image* image, const PixelRect& area, int32_t bins, HistogramCounts* out);
// The counts as text: three lines (red, green, blue) of the counts apart by commas, each ended by
// END_OF_LINE.
std::string histogram_text(const HistogramCounts* counts, char end_of_line);

// The Expand tables: 0 up to LOW, 255 from HIGH, a straight line between (the markers in either
// order); identity in the channels not in CHANNELS.
void expand_tables(int32_t low, int32_t high, int32_t channels, ColourTables* out);
// The Equalise tables from COUNTS: class edges where the running sum of a channel's bins passes
// the red total over the bin count (at least 1), moved to midpoints, classes given levels evenly
// spaced over 0..255; identity in the channels not in CHANNELS and where a channel has one class.
void equalise_tables(const HistogramCounts* counts, int32_t channels, ColourTables* out);

// Expand and Equalise on the work area of frame INDEX (one edit each).
tk_err histogram_expand(Document* doc, int32_t index, View* view, int32_t low, int32_t high, int32_t channels);
tk_err histogram_equalise(Document* doc, int32_t index, View* view, int32_t bins, int32_t channels);

// The Histogram dialog for VIEW (modeless; closes with its document or view).
tk_err open_histogram(View* view, os_hwnd owner);
// The dialogues (tests drive them through the bound-dialogue calls) and the counts the graph shows.
struct tk_pane;
tk_pane* histogram_dialogue();
tk_pane* noise_dialogue();
const HistogramCounts* histogram_shown();

// Registers the filter commands and reads Filters.txt.
tk_err filters_init();
