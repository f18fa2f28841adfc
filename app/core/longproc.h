// Long processes: feedback while an operation takes long (busy pointer, nothing, or multitasking
// with the poll loop running between steps), and the two-thread row passes of resampling.
#pragma once
#include <cstdint>

#include "app/image/image.h"
#include "toolkit/base/error.h"

// --- styles ---------------------------------------------------------------------------------------

// The LongProcess choice.
enum : int32_t {
    LP_HOURGLASS = 0,  // the busy pointer (the default)
    LP_FAST = 1,       // no feedback at all
    LP_MULTITASK = 2,  // the poll loop runs at every step
};
int32_t lp_style();
void lp_set_style(int32_t style);
// The LongBeep choice: beep at the start and, after more than 350 ms, at the end of a multitasking
// process.
bool lp_beep_enabled();
void lp_set_beep(bool beep);

// Starts a long process of TOTAL_STEPS steps. FORCED asks for the busy pointer whatever the style
// (loading uses it, so that no command runs while a document is half loaded). Processes do not
// nest: a new begin replaces the state of the previous one.
void lp_begin(bool forced, int32_t total_steps);
// Whether a long process is under way (between lp_begin and lp_end).
bool lp_running();
// One step done: the percentage (steps + 1) * 100 / total goes to the display (not in the Fast
// style); with multitasking one poll runs, dispatching whatever is waiting.
void lp_step();
// Progress as DONE of OF, otherwise as lp_step.
void lp_progress(int64_t done, int64_t of);
// The process is over: the busy pointer or the null handler goes, and a multitasking process
// that took more than 350 ms beeps when LongBeep is set. Nothing happens without a process.
void lp_end();

// --- two-thread row passes ------------------------------------------------------------------------

// One thread's side of a pass. Row functions fetch rows only through the lp_row calls below, which
// serialise the memory manager between the two threads.
struct LpPass;

// Computes output row ROW. Called on either thread; must not call the toolkit.
using lp_row_function = tk_err (*)(LpPass* pass, void* context, int32_t row);

// Runs FN over rows 0 ... ROWS - 1: a worker thread takes the even rows, the calling thread the odd
// ones, then waits for the worker (checking its done flag every 2 ms). A row function that fails
// stops its own thread's rows; the pass still waits for both and returns the first failure.
tk_err lp_rows_two_threads(int32_t rows, lp_row_function fn, void* context);
// The same pass on the calling thread alone, row by row.
tk_err lp_rows_one_thread(int32_t rows, lp_row_function fn, void* context);

// Row access inside a pass (image_row_read, image_row_write and the pair form, under the pass's
// lock). A row handed out stays valid, whatever the other thread asks for, until this thread calls
// lp_rows_release or its row function returns: its band is pinned so that it is never swapped out
// meanwhile. Each pinned band counts against the memory limit, so a function that reads many rows
// for one output row should release them as it goes.
tk_err lp_row_read(LpPass* pass, Image* image, int32_t row, const uint8_t** out_row);
tk_err lp_row_write(LpPass* pass, Image* image, int32_t row, uint8_t** out_row);
tk_err lp_rows_read_write(LpPass* pass, Image* image_a, int32_t row_a, const uint8_t** out_a, Image* image_b,
                          int32_t row_b, uint8_t** out_b);
// Gives up this thread's rows: their pointers become invalid.
void lp_rows_release(LpPass* pass);
