// The memory manager: reference-counted pixel blocks counted against a limit, the least recently
// used of which are swapped out to the scrap file when room is needed.
//
// Blocks in memory form the use list, most recently used at the head. The bytes of blocks that
// leave memory are kept in a pool for the next block of the same size (app/image/mempool.h) as
// long as the blocks in memory and the pool together stay within the limit; the pool goes back to
// the heap when the heap runs short and when no block is left in memory.
//
// The manager has no lock of its own: the only code that calls it from two threads (the two-thread
// row passes of long processes) serialises every call with the pass's lock, and pins the blocks
// whose rows a thread still uses so that the other thread's requests never swap them out.
#pragma once
#include <atomic>
#include <cstdint>

#include "toolkit/base/error.h"

struct ScrapPiece;

constexpr uint32_t MEM_SWAPPED_OUT = 2;  // flags bit: the bytes are in the scrap file

// Error number when room is needed and nothing is left to swap out.
constexpr int32_t MEM_ERR_NO_BLOCKS = 768;  // "{EVM00}"

struct MemBlock {
    void* data;          // the bytes while in memory (a heap block), null while swapped out
    ScrapPiece* piece;   // where the bytes are while swapped out; while in memory, a clean copy
                         // of them (kept after a read back until the block is made private)
    MemBlock* newer;     // neighbour towards the most recently used end of the use list
    MemBlock* older;     // neighbour towards the least recently used end
    uint32_t flags;      // MEM_SWAPPED_OUT
    int32_t references;  // band entries sharing the block; 1 when created
    int64_t size;        // bytes
    // Rows of this block that the threads of a row pass still use; never swapped out while above 0.
    // Atomic so that a thread can give up its rows without taking the pass's lock.
    std::atomic<int32_t> pins;
};

// Sets up the manager: empty use list, the heap's out-of-memory hook, the spare scrap record.
tk_err mem_init();

// A new zero-filled block of SIZE bytes in memory with one reference, at the head of the use list;
// room is made first. *HANDLE is overwritten (it should be null).
tk_err mem_alloc(MemBlock** handle, int64_t size);
// Null *HANDLE: mem_alloc. A block in memory moves to the head of the use list; a swapped-out one
// is read back (room is made first) and joins the head. On failure a swapped-out block stays
// swapped out with its scrap piece intact.
tk_err mem_make_resident(MemBlock** handle, int64_t size);
// mem_make_resident; then, when the block is shared, *HANDLE is replaced by a private copy (the
// old block loses one reference). Bytes may only be written through blocks made private.
tk_err mem_make_private(MemBlock** handle, int64_t size);
// Drops one reference; the last frees the bytes or the scrap piece and the record. *HANDLE is
// cleared in every case; null is accepted. Fails only when the scrap file cannot be shortened,
// which loses nothing.
tk_err mem_release(MemBlock** handle);
// Writes the least recently used unpinned block to the scrap file and lets go of its bytes (into
// the pool while it is within the limit). Error 768
// when nothing can be swapped out; the operating-system error when the scrap file cannot be
// created or written (the block then stays in memory).
tk_err mem_swap_out_one();
// Swaps out blocks until no more than BYTES are in memory and trims the pool to fit beside them,
// then makes BYTES the limit. On error the old limit stays.
tk_err mem_set_limit(int64_t bytes);
// The limit in force.
int64_t mem_limit();
// Bytes of blocks in memory (the pool not included).
int64_t mem_in_use();
// The scrap file's length (0 when it is not open) and the fixed free figure of 100 MiB.
void mem_scrap_stats(int64_t* out_used, int64_t* out_free);

// Keeps a block in memory while its pins are above 0. Pinning must happen while the block is
// resident and no other thread is inside the manager (the row pass's lock); unpinning may happen
// at any time, since a swap-out that still sees the pin merely passes the block over.
void mem_pin(MemBlock* block);
void mem_unpin(MemBlock* block);

// --- choices ------------------------------------------------------------------------------------

// MaxMemory: bytes of image data allowed in memory (default 134217728).
int64_t mem_max_memory();
void mem_set_max_memory(int64_t bytes);
// Overhead: bytes of heap held in reserve (default 0).
int64_t mem_overhead();
void mem_set_overhead(int64_t bytes);

// Applies the MaxMemory choice: the limit becomes min(MaxMemory, MACHINE_MEMORY), raised to at
// least eight bands (8 * ChunkSize); the result is written back into MaxMemory and applied with
// mem_set_limit.
tk_err mem_limit_from_choices_with(int64_t machine_memory);
// mem_limit_from_choices_with the machine's memory: the larger of the physical memory and the
// commit limit (physical memory plus swap).
tk_err mem_limit_from_choices();
// That machine memory figure.
int64_t mem_machine_memory();

// Closes and deletes the scrap file (shutdown). Blocks that were swapped out are lost with it, so
// this is for the end of the run only.
void mem_quit();
