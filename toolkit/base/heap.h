// Heap blocks: movable blocks reached through an anchor, a caller-owned pointer to the data.
//
// Every growable table lives in one. Operations take the anchor's address and update it when the
// block moves. An empty anchor holds null. When an allocation fails, the out-of-memory hook (the
// memory manager's swap-out) is asked to free memory and the allocation is retried.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"

using tk_oom_hook = tk_err (*)(int argument);

// Allocates a zero-filled block of SIZE data bytes into *ANCHOR. Error 5 for a negative size;
// error 2 (or the hook's own error) when memory runs out, leaving *ANCHOR unchanged.
tk_err tk_heap_alloc(void** anchor, int64_t size);
// As tk_heap_alloc, but the bytes are left as they come (for blocks about to be filled whole).
tk_err tk_heap_alloc_raw(void** anchor, int64_t size);
// Frees the block (when there is one) and clears the anchor. Never fails.
void tk_heap_free(void** anchor);
// Changes the data size, keeping the contents up to the smaller size; grown bytes are not cleared.
tk_err tk_heap_resize(void** anchor, int64_t new_size);
// The data size of the block (0 for an empty anchor).
int64_t tk_heap_size(void* const* anchor);
// Inserts (CHANGE > 0) or removes (CHANGE < 0) bytes at byte POSITION, moving what follows.
tk_err tk_heap_mid_extend(void** anchor, int64_t position, int64_t change);
// Makes sure the block holds at least NEEDED bytes, sized in whole GRANULEs (keeping between one
// byte and one granule to spare as a table grows and shrinks).
tk_err tk_heap_ensure(void** anchor, int64_t needed, int64_t granule);
// Installs the out-of-memory hook (null removes it).
void tk_heap_set_oom_hook(tk_oom_hook hook);
// The free heap space: always the largest 32-bit signed integer, so only the memory manager's
// own limit restrains allocation.
int64_t tk_heap_free_space();

// Typed anchors. The block is handed through a void* so no pointer is read through another type.
template <class T>
inline tk_err tk_heap_alloc(T** anchor, int64_t size)
{
    void* block = *anchor;
    tk_err err = tk_heap_alloc(&block, size);
    *anchor = static_cast<T*>(block);
    return err;
}
template <class T>
inline void tk_heap_free(T** anchor)
{
    void* block = *anchor;
    tk_heap_free(&block);
    *anchor = static_cast<T*>(block);
}
template <class T>
inline tk_err tk_heap_resize(T** anchor, int64_t new_size)
{
    void* block = *anchor;
    tk_err err = tk_heap_resize(&block, new_size);
    *anchor = static_cast<T*>(block);
    return err;
}
template <class T>
inline int64_t tk_heap_size(T* const* anchor)
{
    void* block = *anchor;
    return tk_heap_size(&block);
}
template <class T>
inline tk_err tk_heap_mid_extend(T** anchor, int64_t position, int64_t change)
{
    void* block = *anchor;
    tk_err err = tk_heap_mid_extend(&block, position, change);
    *anchor = static_cast<T*>(block);
    return err;
}
template <class T>
inline tk_err tk_heap_ensure(T** anchor, int64_t needed, int64_t granule)
{
    void* block = *anchor;
    tk_err err = tk_heap_ensure(&block, needed, granule);
    *anchor = static_cast<T*>(block);
    return err;
}
