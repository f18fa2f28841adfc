// The pool of released block memory: a few shelves, one per block size, of heap blocks linked
// through their first word.
#include "app/image/mempool.h"

#include <cstring>

#include "toolkit/base/heap.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A pooled area is poisoned but for its link, so that a row pointer kept past the release of its
// band is still caught.
#define QX_POOL_POISON(data, size) ASAN_POISON_MEMORY_REGION((data), (size))
#define QX_POOL_UNPOISON(data, size) ASAN_UNPOISON_MEMORY_REGION((data), (size))
#else
#define QX_POOL_POISON(data, size) ((void)(data), (void)(size))
#define QX_POOL_UNPOISON(data, size) ((void)(data), (void)(size))
#endif

namespace {

// Images rarely have more than two band sizes (full bands and the last one), and few images are
// edited at once.
constexpr int shelf_count = 8;

struct Shelf {
    int64_t size;       // bytes of every area on the shelf
    void* head;         // the most recently given area, or null
    int32_t count;
    uint64_t last_use;  // when an area was last given or taken
};

Shelf shelves[shelf_count];
int64_t pooled = 0;
uint64_t clock_tick = 0;

void* link_of(void* area)
{
    void* next = nullptr;
    std::memcpy(&next, area, sizeof next);
    return next;
}

Shelf* shelf_for(int64_t size)
{
    for (Shelf& shelf : shelves)
        if (shelf.count > 0 && shelf.size == size) return &shelf;
    return nullptr;
}

// Unlinks the newest area of SHELF, which must not be empty.
void* shelf_pop(Shelf* shelf)
{
    void* area = shelf->head;
    shelf->head = link_of(area);
    --shelf->count;
    pooled -= shelf->size;
    QX_POOL_UNPOISON(area, static_cast<size_t>(shelf->size));
    return area;
}

void shelf_empty(Shelf* shelf)
{
    while (shelf->count > 0) {
        void* area = shelf_pop(shelf);
        tk_heap_free(&area);
    }
    shelf->head = nullptr;
}

}  // namespace

bool mem_pool_take(int64_t size, void** out_data)
{
    Shelf* shelf = shelf_for(size);
    if (!shelf) return false;
    shelf->last_use = ++clock_tick;
    *out_data = shelf_pop(shelf);
    return true;
}

void mem_pool_give(void* data, int64_t size)
{
    if (size < static_cast<int64_t>(sizeof(void*))) {
        tk_heap_free(&data);
        return;
    }
    Shelf* shelf = shelf_for(size);
    if (!shelf) {
        // An empty shelf, or else the one used least recently, which is emptied for the new size.
        shelf = &shelves[0];
        for (Shelf& candidate : shelves) {
            if (candidate.count == 0) {
                shelf = &candidate;
                break;
            }
            if (candidate.last_use < shelf->last_use) shelf = &candidate;
        }
        shelf_empty(shelf);
        shelf->size = size;
    }
    std::memcpy(data, &shelf->head, sizeof shelf->head);
    QX_POOL_POISON(static_cast<char*>(data) + sizeof(void*), static_cast<size_t>(size) - sizeof(void*));
    shelf->head = data;
    ++shelf->count;
    shelf->last_use = ++clock_tick;
    pooled += size;
}

bool mem_pool_has(int64_t size) { return shelf_for(size) != nullptr; }

int64_t mem_pool_trim_one(int64_t keep_size)
{
    Shelf* victim = nullptr;
    for (Shelf& shelf : shelves) {
        if (shelf.count == 0) continue;
        if (!victim || (victim->size == keep_size && shelf.size != keep_size)) victim = &shelf;
    }
    if (!victim) return 0;
    int64_t size = victim->size;
    void* area = shelf_pop(victim);
    tk_heap_free(&area);
    return size;
}

void mem_pool_drop()
{
    for (Shelf& shelf : shelves) shelf_empty(&shelf);
}

int64_t mem_pool_bytes() { return pooled; }
