// The handler table in a heap block, and the scan cursors that walk it.
#include <cstring>

#include "toolkit/base/heap.h"
#include "toolkit/events/handler_registry.h"

namespace {

// Null until tk_handlers_init succeeds, and null again after tk_handlers_free; tk_register treats
// null as the no-table error, and tk_deregister treats it as nothing to remove.
tk_handler_entry* table = nullptr;  // anchor of the heap block
int count = 0;
// Singly linked through each cursor's next field, newest first. The cursors belong to their
// callers, so each must be unlinked by tk_scan_end before it goes out of scope.
tk_scan_cursor* cursors = nullptr;  // every live cursor

constexpr int64_t entry_size = sizeof(tk_handler_entry);

// Exact equality on all five fields, used for registration and removal, where TK_ANY has no
// special meaning.
bool same(const tk_handler_entry& entry, int32_t event, tk_word key, tk_word handle, tk_word ref, tk_handler_fn fn)
{
    return entry.event == event && entry.key == key && entry.handle == handle && entry.ref == ref && entry.fn == fn;
}

// The event kind is always compared exactly; only the scan's key, handle and ref may be TK_ANY. An
// entry stored with TK_ANY (-1) in a field is found only by a scan that passes TK_ANY in that
// field too.
bool matches(const tk_handler_entry& entry, int32_t event, tk_word key, tk_word handle, tk_word ref)
{
    return entry.event == event && (key == TK_ANY || entry.key == key) &&
           (handle == TK_ANY || entry.handle == handle) && (ref == TK_ANY || entry.ref == ref);
}

// Linear search that returns the first exact match, or -1. Because tk_register refuses duplicates,
// there is at most one match.
int find(int32_t event, tk_word key, tk_word handle, tk_word ref, tk_handler_fn fn)
{
    for (int i = 0; i < count; ++i)
        if (same(table[i], event, key, handle, ref, fn)) return i;
    return -1;
}

}  // namespace

tk_err tk_handlers_init()
{
    // A second call keeps the existing table and its entries.
    if (table) return nullptr;
    count = 0;
    // Asks for a zero-byte block, so the table exists before anything is registered.
    return tk_heap_ensure(&table, 0, TK_HANDLER_GRANULE);
}

void tk_handlers_free()
{
    tk_heap_free(&table);
    count = 0;
}

int tk_handler_count() { return count; }

int64_t tk_handler_table_bytes() { return tk_heap_size(&table); }

tk_err tk_register(int32_t event, tk_word key, tk_word handle, tk_word ref, tk_handler_fn fn, bool* out_added)
{
    if (out_added) *out_added = false;
    if (!table) return tk_make_error(TK_ERR_NO_EVENT);
    // A duplicate counts as success, and *OUT_ADDED stays false.
    if (find(event, key, handle, ref, fn) >= 0) return nullptr;
    // Example: with 3 entries this asks for room for 4. The entry is written and count raised only
    // after the block is large enough, so a failure leaves both unchanged.
    TK_TRY(tk_heap_ensure(&table, (count + 1) * entry_size, TK_HANDLER_GRANULE));
    table[count++] = tk_handler_entry{event, key, handle, ref, fn};
    if (out_added) *out_added = true;
    return nullptr;
}

tk_err tk_deregister(int32_t event, tk_word key, tk_word handle, tk_word ref, tk_handler_fn fn, bool* out_removed)
{
    if (out_removed) *out_removed = false;
    if (!table) return nullptr;
    int index = find(event, key, handle, ref, fn);
    if (index < 0) return nullptr;
    // Closes the gap. Example: with 5 entries and index 2, the 2 entries at 3 and 4 move to 2 and
    // 3, and count becomes 4. A cursor at 2 then becomes 1, so its next step reads the entry now
    // at 2.
    std::memmove(&table[index], &table[index + 1], static_cast<size_t>(count - index - 1) * sizeof(tk_handler_entry));
    --count;
    // A cursor at or past the gap steps back, so the entry that moved into it is not skipped.
    for (tk_scan_cursor* cursor = cursors; cursor; cursor = cursor->next)
        if (cursor->index >= index) --cursor->index;
    if (out_removed) *out_removed = true;
    // Shrinking never fails in a way that matters: a refusal leaves the larger block.
    tk_heap_ensure(&table, count * entry_size, TK_HANDLER_GRANULE);
    return nullptr;
}

void tk_scan_begin(tk_scan_cursor* cursor)
{
    // Starts before the first entry, so the first tk_scan_next looks at index 0.
    cursor->index = -1;
    cursor->next = cursors;
    cursors = cursor;
}

void tk_scan_end(tk_scan_cursor* cursor)
{
    // Walks the pointers to the links, so the head needs no special case; a cursor not in the list
    // is left alone.
    for (tk_scan_cursor** link = &cursors; *link; link = &(*link)->next) {
        if (*link == cursor) {
            *link = cursor->next;
            return;
        }
    }
}

bool tk_scan_next(tk_scan_cursor* cursor, int32_t event, tk_word key, tk_word handle, tk_word ref,
                  tk_handler_entry* out_entry)
{
    for (int i = cursor->index + 1; i < count; ++i) {
        if (matches(table[i], event, key, handle, ref)) {
            cursor->index = i;
            *out_entry = table[i];
            return true;
        }
    }
    // At the end the cursor rests on count, so a later call begins past the current last entry.
    cursor->index = count;
    return false;
}

bool tk_handler_exists(int32_t event, tk_word key, tk_word handle, tk_word ref)
{
    for (int i = 0; i < count; ++i)
        if (matches(table[i], event, key, handle, ref)) return true;
    return false;
}
