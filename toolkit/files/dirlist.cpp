// Merged directory listings.
#include "toolkit/files/dirlist.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolkit/base/heap.h"
#include "toolkit/base/strings.h"
#include "toolkit/files/dirscan.h"

namespace {

// tk_dir_list grows the listing's heap block in steps of this many bytes.
constexpr int64_t granule = 2048;

// Each set flag whose condition the entry meets leaves it out; with no flags every entry is kept.
bool left_out(const tk_catinfo& info, unsigned flags)
{
    if ((flags & TK_LIST_ONLY_DIRECTORIES) && info.kind != TK_OBJECT_DIRECTORY) return true;
    if ((flags & TK_LIST_NO_HIDDEN) && (info.attributes & OS_ATTR_HIDDEN)) return true;
    if ((flags & TK_LIST_NO_SYSTEM) && (info.attributes & OS_ATTR_SYSTEM)) return true;
    if ((flags & TK_LIST_NO_READONLY) && (info.attributes & OS_ATTR_READONLY)) return true;
    return false;
}

// Orders by name ignoring case, and breaks ties with an exact comparison, so "abc" and "ABC" keep
// a fixed order and the merge can rely on one sorted order.
bool name_order(const tk_dir_list_item& a, const tk_dir_list_item& b)
{
    int folded = tk_stricmp(a.name, b.name);
    return folded != 0 ? folded < 0 : std::strcmp(a.name, b.name) < 0;
}

// The matching entries of one directory, sorted. Any enumeration the caller has open is kept.
tk_err collect(const char* directory, const char* pattern, unsigned flags, int32_t mark,
               std::vector<tk_dir_list_item>* out)
{
    // Sets the caller's enumeration aside so tk_dir_scan starts a fresh one; the restore below
    // also ends ours if an error stopped it early.
    os_find saved;
    tk_dir_scan_save(&saved);
    tk_err err = nullptr;
    for (;;) {
        tk_dir_entry entry;
        bool done = false;
        err = tk_dir_scan(directory, pattern, &entry, &done);
        // Entries gathered before an error are still sorted and returned, but tk_dir_list drops
        // them because it stops on the error.
        if (err || done) break;
        if (left_out(entry.info, flags)) continue;
        tk_dir_list_item item;
        item.info = entry.info;
        item.from_b = mark;
        std::memcpy(item.name, entry.name, sizeof item.name);
        out->push_back(item);
    }
    tk_dir_scan_restore(saved);
    std::sort(out->begin(), out->end(), name_order);
    return err;
}

bool is_directory(const char* path)
{
    uint32_t kind = TK_OBJECT_NONE;
    // A null or empty path, or one whose kind cannot be read, does not count as a directory.
    return path && *path && !tk_object_kind(path, &kind) && kind == TK_OBJECT_DIRECTORY;
}

}  // namespace

tk_err tk_dir_list(const char* directory_a, const char* directory_b, const char* pattern, unsigned flags,
                   tk_dir_listing* out_list)
{
    *out_list = tk_dir_listing{};
    bool a_exists = is_directory(directory_a);
    // Worked: A missing and B present makes B primary, with mark 1; both missing leaves A primary
    // but unread.
    bool primary_is_a = a_exists || !is_directory(directory_b);
    const char* primary = primary_is_a ? directory_a : directory_b;
    const char* other = primary_is_a ? directory_b : directory_a;

    std::vector<tk_dir_list_item> items;
    // When neither directory exists the listing is simply empty.
    if (primary_is_a ? a_exists : true) TK_TRY(collect(primary, pattern, flags, primary_is_a ? 0 : 1, &items));
    // True only when both directories exist, since otherwise the other one was found not to be a
    // directory above.
    if (is_directory(other)) {
        std::vector<tk_dir_list_item> extra;
        TK_TRY(collect(other, pattern, flags, primary_is_a ? 1 : 0, &extra));
        std::vector<tk_dir_list_item> merged;
        merged.reserve(items.size() + extra.size());
        size_t i = 0, j = 0;
        // Merges the two sorted lists in one pass, taking from whichever list still has entries.
        while (i < items.size() || j < extra.size()) {
            if (j == extra.size()) {
                merged.push_back(items[i++]);
            } else if (i == items.size()) {
                merged.push_back(extra[j++]);
            } else {
                // Names equal apart from case: the other directory's entry, with its mark, is kept
                // and the primary one is dropped; A's "Readme" and B's "README" leave only B's.
                int order = tk_stricmp(items[i].name, extra[j].name);
                if (order == 0) {
                    merged.push_back(extra[j++]);  // the other directory's entry replaces it
                    ++i;
                } else if (name_order(items[i], extra[j])) {
                    merged.push_back(items[i++]);
                } else {
                    merged.push_back(extra[j++]);
                }
            }
        }
        items.swap(merged);
    }
    // An empty listing leaves items null and count 0, as reset above.
    if (items.empty()) return nullptr;
    int64_t bytes = static_cast<int64_t>(items.size() * sizeof(tk_dir_list_item));
    // items is null after the reset, so this allocates a block of at least BYTES.
    TK_TRY(tk_heap_ensure(&out_list->items, bytes, granule));
    std::memcpy(out_list->items, items.data(), static_cast<size_t>(bytes));
    out_list->count = static_cast<int>(items.size());
    return nullptr;
}

// Once every entry is handed out, *OUT_DONE is true and the other outputs are left untouched.
void tk_dir_list_next(tk_dir_listing* list, tk_dir_entry* out_entry, int* out_mark, bool* out_done)
{
    *out_done = list->next >= list->count;
    if (*out_done) return;
    const tk_dir_list_item& item = list->items[list->next++];
    out_entry->info = item.info;
    std::memcpy(out_entry->name, item.name, sizeof out_entry->name);
    *out_mark = item.from_b;
}

// Reset after freeing so the same listing can be filled again by tk_dir_list.
void tk_dir_list_free(tk_dir_listing* list)
{
    tk_heap_free(&list->items);
    *list = tk_dir_listing{};
}
