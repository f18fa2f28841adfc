// The memory manager's pool of released block memory, kept for reuse by blocks of the same size.
//
// An edit through a working copy frees one picture's worth of bands as it allocates another, and
// an image larger than the limit frees a band each time it brings one in. Handing the bytes back
// to the C heap makes the system take the pages away and fault them in again (or the heap split
// and scatter them), which costs far more than the edit itself. The pool keeps such areas on a
// few shelves, one per block size, and gives them out again unchanged: whoever needs zeros clears
// them. The memory manager decides how much may be kept (the pool counts against its limit).
#pragma once
#include <cstdint>

// Takes an area of exactly SIZE bytes from the pool into *OUT_DATA (a heap block, as
// tk_heap_alloc makes them, holding stale bytes). False when there is none.
bool mem_pool_take(int64_t size, void** out_data);
// Puts DATA, a heap block of SIZE bytes no longer used, into the pool. Areas too small to hold
// the pool's link go back to the heap instead. An area of a new size when every shelf is taken
// empties the shelf used least recently.
void mem_pool_give(void* data, int64_t size);
// True when the pool holds an area of SIZE bytes.
bool mem_pool_has(int64_t size);
// Frees one pooled area, one of another size than KEEP_SIZE when there is one. Returns the bytes
// freed: 0 when the pool is empty.
int64_t mem_pool_trim_one(int64_t keep_size);
// Frees every pooled area.
void mem_pool_drop();
// Bytes held by the pool.
int64_t mem_pool_bytes();
