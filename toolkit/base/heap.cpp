// Heap blocks over the C heap, with the out-of-memory hook.
#include "toolkit/base/heap.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The header in front of the data: the total size (data + header) and reserved words. Sixteen
// bytes keep the data aligned for any type.
struct Header {
    int64_t total;
    int32_t reserved[2];
};
// The 16-byte header keeps the data aligned, and header_of relies on this exact size.
static_assert(sizeof(Header) == 16);
constexpr int64_t header_size = sizeof(Header);
// Capping data at half of INT64_MAX keeps size + header_size and the granule arithmetic below from
// overflowing.
constexpr int64_t max_data = std::numeric_limits<int64_t>::max() / 2;

tk_oom_hook oom_hook = nullptr;

Header* header_of(void* data) { return reinterpret_cast<Header*>(static_cast<char*>(data) - header_size); }

// Asks the hook to free memory: null means try again.
tk_err try_hook(bool* retry)
{
    *retry = false;
    if (!oom_hook) return tk_make_error(TK_ERR_NO_MEMORY);
    // The hook is called with argument 0. Any error it returns is passed on instead of retrying.
    tk_err err = oom_hook(0);
    if (err) return err;
    *retry = true;
    return nullptr;
}

// realloc that leaves the block alone on failure; null BLOCK allocates, zero-filled when CLEAR.
Header* reallocate(Header* block, int64_t total, bool clear)
{
    // Only a fresh block can be zero-filled. realloc of an existing block never clears the grown
    // bytes, and realloc of null allocates.
    if (!block && clear) return static_cast<Header*>(std::calloc(1, static_cast<size_t>(total)));
    return static_cast<Header*>(std::realloc(block, static_cast<size_t>(total)));
}

tk_err change_size(void** anchor, int64_t size, bool use_hook, bool clear = true)
{
    if (size < 0) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    if (size > max_data) return tk_make_error(TK_ERR_NO_MEMORY);
    Header* old = *anchor ? header_of(*anchor) : nullptr;
    // The loop retries for as long as the hook reports that it freed something. On failure the old
    // block and *anchor are left untouched, because realloc keeps the old block.
    for (;;) {
        Header* block = reallocate(old, size + header_size, clear);
        if (block) {
            block->total = size + header_size;
            *anchor = reinterpret_cast<char*>(block) + header_size;
            return nullptr;
        }
        if (!use_hook) return tk_make_error(TK_ERR_NO_MEMORY);
        bool retry = false;
        tk_err err = try_hook(&retry);
        if (!retry) return err;
    }
}

}  // namespace

tk_err tk_heap_alloc(void** anchor, int64_t size)
{
    if (size < 0) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    void* fresh = nullptr;
    // The result goes through a local so *anchor is written only on success.
    TK_TRY(change_size(&fresh, size, true));
    *anchor = fresh;
    return nullptr;
}

tk_err tk_heap_alloc_raw(void** anchor, int64_t size)
{
    if (size < 0) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    void* fresh = nullptr;
    TK_TRY(change_size(&fresh, size, true, false));
    *anchor = fresh;
    return nullptr;
}

void tk_heap_free(void** anchor)
{
    if (!*anchor) return;
    std::free(header_of(*anchor));
    *anchor = nullptr;
}

// An empty anchor gets a zero-filled block here, because clear only applies when there is no old
// block.
tk_err tk_heap_resize(void** anchor, int64_t new_size) { return change_size(anchor, new_size, true); }

int64_t tk_heap_size(void* const* anchor)
{
    if (!*anchor) return 0;
    return header_of(*anchor)->total - header_size;
}

tk_err tk_heap_mid_extend(void** anchor, int64_t position, int64_t change)
{
    int64_t size = tk_heap_size(anchor);
    // Removal is clamped so it cannot reach before byte 0. For example, position 3 with change -10
    // becomes change -3.
    if (position + change < 0) change = -position;
    if (position < 0 || position > size) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    if (change == 0) return nullptr;
    if (change < 0) {
        char* data = static_cast<char*>(*anchor);
        // The tail slides down over the removed bytes before the block is shrunk, so no data is
        // lost.
        std::memmove(data + position + change, data + position, static_cast<size_t>(size - position));
        Header* block = header_of(*anchor);
        Header* smaller = static_cast<Header*>(std::realloc(block, static_cast<size_t>(block->total + change)));
        if (smaller) {
            block = smaller;
            *anchor = reinterpret_cast<char*>(block) + header_size;
        }
        // When the heap refuses to shrink, the block stays where it is with a smaller recorded size.
        block->total += change;
        return nullptr;
    }
    if (size > max_data - change) return tk_make_error(TK_ERR_NO_MEMORY);
    // Growth here does not call the out-of-memory hook.
    TK_TRY(change_size(anchor, size + change, false));
    char* data = static_cast<char*>(*anchor);
    // The tail moves up, and the gap keeps whatever bytes were there. For example, with size 10,
    // position 4 and change 3, bytes 4..9 move to 7..12 and bytes 4..6 keep their old values.
    std::memmove(data + position + change, data + position, static_cast<size_t>(size - position));
    return nullptr;
}

tk_err tk_heap_ensure(void** anchor, int64_t needed, int64_t granule)
{
    if (needed < 0 || granule <= 0) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    if (!*anchor) {
        void* fresh = nullptr;
        // An empty anchor gets at least one granule, without the hook.
        TK_TRY(change_size(&fresh, needed > granule ? needed : granule, false));
        *anchor = fresh;
        return nullptr;
    }
    int64_t size = tk_heap_size(anchor);
    // The block is resized when it is too small or has more than one granule to spare. For
    // example, with granule 64, needed 100 gives 128. A size of 128 is then kept, needed 50
    // shrinks it to 64, and needed 128 grows it to 192.
    if (needed >= size || needed + granule < size) {
        // Refuses sizes whose rounded-up granule count would pass max_data.
        if (needed / granule >= max_data / granule - 1) return tk_make_error(TK_ERR_NO_MEMORY);
        return change_size(anchor, granule * (needed / granule + 1), false);
    }
    return nullptr;
}

void tk_heap_set_oom_hook(tk_oom_hook hook) { oom_hook = hook; }

int64_t tk_heap_free_space() { return 2147483647; }
