// Two-thread row passes: the worker takes the even rows, the caller the odd ones, and one mutex
// serialises every row request so that the memory manager is never entered twice at once. A
// request may read or write a band of the scrap file while it holds the mutex, and the thread
// waiting meanwhile sleeps rather than spins.
//
// A row pointer must stay valid after the lock is released while the other thread's requests make
// room by swapping out bands. Each thread therefore pins the blocks of the rows it was handed; the
// memory manager never swaps out a pinned block, and the pins go when the thread releases its
// rows (at the latest when its row function returns).
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "app/core/longproc.h"
#include "app/image/memory.h"

struct PassShared {
    std::mutex lock;
    bool failed = false;
    tk_error_block first_error{};
};

struct LpPass {
    PassShared* shared;
    std::vector<MemBlock*> pins;
    tk_error_block error;  // this thread's last row error, copied while the lock is held
};

namespace {

tk_error_block pass_result;

// Keeps ERR in the thread's own block: the toolkit's error blocks are shared by both threads.
tk_err keep_error(LpPass* pass, tk_err err)
{
    if (!err) return nullptr;
    pass->error = *err;
    return &pass->error;
}

void pin_row(LpPass* pass, Image* image, int32_t row)
{
    MemBlock* block = image_band_of_row(image, row)->block;
    mem_pin(block);
    pass->pins.push_back(block);
}

void run_rows(LpPass* pass, lp_row_function fn, void* context, int32_t first, int32_t step, int32_t rows)
{
    for (int64_t row = first; row < rows; row += step) {
        tk_err err = fn(pass, context, static_cast<int32_t>(row));
        lp_rows_release(pass);
        if (err) {
            std::lock_guard<std::mutex> hold(pass->shared->lock);
            if (!pass->shared->failed) {
                pass->shared->failed = true;
                pass->shared->first_error = *err;
            }
            return;
        }
    }
}

tk_err pass_outcome(PassShared* shared)
{
    if (!shared->failed) return nullptr;
    pass_result = shared->first_error;
    return &pass_result;
}

}  // namespace

tk_err lp_rows_two_threads(int32_t rows, lp_row_function fn, void* context)
{
    PassShared shared;
    LpPass worker{&shared, {}, {}};
    LpPass caller{&shared, {}, {}};
    worker.pins.reserve(16);
    caller.pins.reserve(16);
    std::atomic<bool> worker_done{false};

    std::thread thread;
    try {
        thread = std::thread([&] {
            run_rows(&worker, fn, context, 0, 2, rows);
            worker_done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the caller does every row.
        run_rows(&caller, fn, context, 0, 1, rows);
        return pass_outcome(&shared);
    }
    run_rows(&caller, fn, context, 1, 2, rows);
    while (!worker_done.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    thread.join();
    return pass_outcome(&shared);
}

tk_err lp_rows_one_thread(int32_t rows, lp_row_function fn, void* context)
{
    PassShared shared;
    LpPass caller{&shared, {}, {}};
    caller.pins.reserve(16);
    run_rows(&caller, fn, context, 0, 1, rows);
    return pass_outcome(&shared);
}

tk_err lp_row_read(LpPass* pass, Image* image, int32_t row, const uint8_t** out_row)
{
    std::lock_guard<std::mutex> hold(pass->shared->lock);
    TK_TRY(keep_error(pass, image_row_read(image, row, out_row)));
    pin_row(pass, image, row);
    return nullptr;
}

tk_err lp_row_write(LpPass* pass, Image* image, int32_t row, uint8_t** out_row)
{
    std::lock_guard<std::mutex> hold(pass->shared->lock);
    TK_TRY(keep_error(pass, image_row_write(image, row, out_row)));
    pin_row(pass, image, row);
    return nullptr;
}

tk_err lp_rows_read_write(LpPass* pass, Image* image_a, int32_t row_a, const uint8_t** out_a, Image* image_b,
                          int32_t row_b, uint8_t** out_b)
{
    std::lock_guard<std::mutex> hold(pass->shared->lock);
    TK_TRY(keep_error(pass, image_rows_read_write(image_a, row_a, out_a, image_b, row_b, out_b)));
    pin_row(pass, image_a, row_a);
    pin_row(pass, image_b, row_b);
    return nullptr;
}

void lp_rows_release(LpPass* pass)
{
    // Unpinning needs no lock: a swap-out that still sees a pin only passes the block over.
    for (MemBlock* block : pass->pins) mem_unpin(block);
    pass->pins.clear();
}
