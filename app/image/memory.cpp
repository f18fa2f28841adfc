// The memory manager: the use list, the limit, swapping to the scrap file and copy on write.
#include "app/image/memory.h"

#include <cstring>
#include <new>

#include "app/image/image.h"
#include "app/image/mempool.h"
#include "app/image/scrap.h"
#include "toolkit/base/heap.h"
#include "toolkit/files/system.h"

namespace {

constexpr int64_t default_max_memory = 134217728;
constexpr int64_t scrap_free_figure = 104857600;

MemBlock* newest = nullptr;  // head of the use list
MemBlock* oldest = nullptr;  // tail of the use list
int64_t in_memory = 0;
int64_t limit = default_max_memory;
int64_t max_memory = default_max_memory;
int64_t overhead = 0;
bool swapping = false;  // a swap-out is under way (the heap's hook must not start another)

void list_unlink(MemBlock* block)
{
    if (block->newer)
        block->newer->older = block->older;
    else
        newest = block->older;
    if (block->older)
        block->older->newer = block->newer;
    else
        oldest = block->newer;
    block->newer = block->older = nullptr;
}

void list_push_newest(MemBlock* block)
{
    block->newer = nullptr;
    block->older = newest;
    if (newest)
        newest->newer = block;
    else
        oldest = block;
    newest = block;
}

tk_err swap_out(bool may_keep_bytes);

// Released block memory stays in the pool (for the next block of its size) as long as what the
// blocks in memory and the pool hold together stays within the limit.
void release_bytes(MemBlock* block, bool may_keep)
{
    in_memory -= block->size;
    if (may_keep && in_memory + mem_pool_bytes() + block->size <= limit)
        mem_pool_give(block->data, block->size);
    else
        tk_heap_free(&block->data);
    block->data = nullptr;
}

// Gives memory back to the heap when it has run out: the pool first, then the least recently
// used block's bytes.
tk_err free_for_heap()
{
    if (mem_pool_bytes() > 0) {
        mem_pool_drop();
        return nullptr;
    }
    return swap_out(false);
}

tk_err make_room(int64_t size)
{
    for (;;) {
        // A pooled area of this size becomes the block's, so it adds nothing to what is held.
        int64_t growth = mem_pool_has(size) ? 0 : size;
        bool under_limit = in_memory + mem_pool_bytes() + growth <= limit;
        bool heap_has_room = size <= tk_heap_free_space() - overhead;
        if (under_limit && heap_has_room) return nullptr;
        // Pooled memory goes before any block has to be written out.
        if (mem_pool_trim_one(size) > 0) continue;
        TK_TRY(mem_swap_out_one());
    }
}

// SIZE bytes into *OUT_DATA, zeroed when CLEAR: a pooled area of that size when there is one,
// else fresh from the heap, giving memory back while the heap says it is full.
tk_err allocate_bytes(int64_t size, bool clear, void** out_data)
{
    void* data = nullptr;
    if (mem_pool_take(size, &data)) {
        if (clear) std::memset(data, 0, static_cast<size_t>(size));
        *out_data = data;
        in_memory += size;
        return nullptr;
    }
    for (;;) {
        tk_err err = clear ? tk_heap_alloc(&data, size) : tk_heap_alloc_raw(&data, size);
        if (!err) {
            *out_data = data;
            in_memory += size;
            return nullptr;
        }
        if (err->number != TK_ERR_NO_MEMORY) return err;
        TK_TRY(free_for_heap());
    }
}

// A block read back from the scrap file keeps its piece while it is only read, so that swapping
// it out again costs no write. The copy goes as soon as the block may be written.
void drop_clean_copy(MemBlock* block)
{
    if (!block->piece) return;
    // A file that cannot be shortened only wastes disc; the bytes are safe in memory.
    scrap_free(block->piece);
    block->piece = nullptr;
}

// Brings swapped-out BLOCK into memory without growing the scrap file: its bytes are read, the
// least recently used unpinned block of no greater size is written over them in the same piece,
// and that block leaves memory. For a moment one block more than the limit is in memory. When no
// such block exists, FAILURE (why room could not be made) is the result.
tk_err swap_places(MemBlock* block, tk_err failure)
{
    MemBlock* victim = oldest;
    while (victim && (victim->pins.load(std::memory_order_acquire) > 0 || !victim->data || victim->size > block->size))
        victim = victim->newer;
    if (!victim) return failure;
    void* data = nullptr;
    TK_TRY(tk_heap_alloc_raw(&data, block->size));
    tk_err err = scrap_read(block->piece, data, block->size);
    if (err) {
        tk_heap_free(&data);
        return err;
    }
    ScrapPiece* piece = block->piece;
    block->piece = nullptr;
    block->data = data;
    block->flags &= ~MEM_SWAPPED_OUT;
    list_push_newest(block);
    in_memory += block->size;
    if (scrap_rewrite(piece, victim->data, victim->size)) {
        // The piece may be half written now, but the block's bytes are safe in memory: it stays
        // there, over the limit, and the victim stays too.
        scrap_free(piece);
        return nullptr;
    }
    drop_clean_copy(victim);
    release_bytes(victim, false);
    victim->flags |= MEM_SWAPPED_OUT;
    victim->piece = piece;
    list_unlink(victim);
    return nullptr;
}

// mem_alloc, with the bytes zeroed only when CLEAR.
tk_err new_block(MemBlock** handle, int64_t size, bool clear)
{
    if (size < 0) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    TK_TRY(make_room(size));
    MemBlock* block = nullptr;
    TK_TRY(tk_heap_alloc(&block, sizeof(MemBlock)));
    new (block) MemBlock{};
    tk_err err = allocate_bytes(size, clear, &block->data);
    if (err) {
        tk_heap_free(&block);
        return err;
    }
    block->size = size;
    block->references = 1;
    list_push_newest(block);
    *handle = block;
    return nullptr;
}

// Writes the least recently used unpinned block to the scrap file and lets go of its bytes (into
// the pool when MAY_KEEP_BYTES).
tk_err swap_out(bool may_keep_bytes)
{
    if (swapping) return tk_make_error(MEM_ERR_NO_BLOCKS);
    MemBlock* victim = oldest;
    while (victim && victim->pins.load(std::memory_order_acquire) > 0) victim = victim->newer;
    if (!victim || victim->size == 0 || !victim->data) return tk_make_error(MEM_ERR_NO_BLOCKS);

    swapping = true;
    // A clean copy in the scrap file needs no write.
    ScrapPiece* piece = victim->piece;
    tk_err err = piece ? nullptr : scrap_write(victim->data, victim->size, &piece);
    if (!err) {
        release_bytes(victim, may_keep_bytes);
        victim->flags |= MEM_SWAPPED_OUT;
        victim->piece = piece;
        list_unlink(victim);
        // The swap-out itself is done; a spare that cannot be made now is made when next needed.
        scrap_ensure_spare();
    }
    swapping = false;
    return err;
}

// The heap's out-of-memory hook.
tk_err swap_out_hook(int) { return free_for_heap(); }

}  // namespace

tk_err mem_init()
{
    newest = oldest = nullptr;
    in_memory = 0;
    mem_pool_drop();
    tk_heap_set_oom_hook(swap_out_hook);
    return scrap_init();
}

tk_err mem_alloc(MemBlock** handle, int64_t size) { return new_block(handle, size, true); }

tk_err mem_make_resident(MemBlock** handle, int64_t size)
{
    MemBlock* block = *handle;
    if (!block) return mem_alloc(handle, size);
    if (!(block->flags & MEM_SWAPPED_OUT)) {
        if (block != newest) {
            list_unlink(block);
            list_push_newest(block);
        }
        return nullptr;
    }

    tk_err room = make_room(block->size);
    if (room) {
        if (room->number == MEM_ERR_NO_BLOCKS) return room;
        // The scrap file takes no more (a full disc, a failing write): trade places with a block
        // in memory instead, so that whatever was swapped out can still be read.
        return swap_places(block, room);
    }
    void* data = nullptr;
    TK_TRY(allocate_bytes(block->size, false, &data));  // the read fills it
    tk_err err = scrap_read(block->piece, data, block->size);
    if (err) {
        tk_heap_free(&data);
        in_memory -= block->size;
        return err;
    }
    // The piece stays as a clean copy of the bytes until they are written (see drop_clean_copy).
    block->data = data;
    block->flags &= ~MEM_SWAPPED_OUT;
    list_push_newest(block);
    return nullptr;
}

tk_err mem_make_private(MemBlock** handle, int64_t size)
{
    TK_TRY(mem_make_resident(handle, size));
    MemBlock* shared = *handle;
    if (shared->references <= 1) {
        drop_clean_copy(shared);
        return nullptr;
    }
    // Making room for the copy must not swap out the bytes being copied.
    MemBlock* copy = nullptr;
    mem_pin(shared);
    tk_err err = new_block(&copy, shared->size, false);  // filled from the shared block below
    mem_unpin(shared);
    TK_TRY(err);
    std::memcpy(copy->data, shared->data, static_cast<size_t>(shared->size));
    --shared->references;
    *handle = copy;
    return nullptr;
}

tk_err mem_release(MemBlock** handle)
{
    MemBlock* block = *handle;
    *handle = nullptr;
    if (!block) return nullptr;
    if (--block->references > 0) return nullptr;
    tk_err err = nullptr;
    if (!(block->flags & MEM_SWAPPED_OUT)) {
        list_unlink(block);
        release_bytes(block, true);
    }
    if (block->piece) err = scrap_free(block->piece);
    tk_heap_free(&block);
    // With no block left in memory nothing is being worked on: the pooled memory goes back.
    if (!newest) mem_pool_drop();
    return err;
}

tk_err mem_swap_out_one() { return swap_out(true); }

tk_err mem_set_limit(int64_t bytes)
{
    while (in_memory > bytes) TK_TRY(swap_out(false));
    while (in_memory + mem_pool_bytes() > bytes && mem_pool_trim_one(-1) > 0) {
    }
    limit = bytes;
    return nullptr;
}

int64_t mem_limit() { return limit; }

int64_t mem_in_use() { return in_memory; }

void mem_scrap_stats(int64_t* out_used, int64_t* out_free)
{
    *out_used = scrap_file_open() ? scrap_length() : 0;
    *out_free = scrap_free_figure;
}

void mem_pin(MemBlock* block) { block->pins.fetch_add(1, std::memory_order_relaxed); }

// Release order: the thread's last use of the bytes happens before a swap-out that sees 0.
void mem_unpin(MemBlock* block) { block->pins.fetch_sub(1, std::memory_order_release); }

int64_t mem_max_memory() { return max_memory; }

void mem_set_max_memory(int64_t bytes) { max_memory = bytes; }

int64_t mem_overhead() { return overhead; }

void mem_set_overhead(int64_t bytes) { overhead = bytes; }

tk_err mem_limit_from_choices_with(int64_t machine_memory)
{
    int64_t bytes = max_memory;
    if (machine_memory > 0 && bytes > machine_memory) bytes = machine_memory;
    int64_t floor = 8 * int64_t{image_chunk_size()};
    if (bytes < floor) bytes = floor;
    max_memory = bytes;
    return mem_set_limit(bytes);
}

int64_t mem_machine_memory()
{
    uint64_t address_space = 0, physical = 0, page_file = 0;
    tk_memory_status(&address_space, &physical, &page_file);
    uint64_t larger = physical > page_file ? physical : page_file;
    return larger > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(larger);
}

tk_err mem_limit_from_choices() { return mem_limit_from_choices_with(mem_machine_memory()); }

void mem_quit()
{
    mem_pool_drop();
    scrap_close();
}
