// The colour profile table: embedded profiles kept in memory and counted by reference.
#include "app/image/profile_table.h"

#include <new>
#include <vector>

namespace {

enum : int32_t { ENTRY_FREE = 0, ENTRY_EMBEDDED = 2 };

struct ProfileEntry {
    int32_t kind;
    int32_t references;
    std::vector<uint8_t> data;
};

std::vector<ProfileEntry> entries;

ProfileEntry* entry_of(const ColourProfileRef* ref)
{
    if (!ref || ref->index < 0 || static_cast<size_t>(ref->index) >= entries.size()) return nullptr;
    ProfileEntry* entry = &entries[static_cast<size_t>(ref->index)];
    return entry->kind == ENTRY_FREE ? nullptr : entry;
}

// A free slot, made when there is none; -1 when memory runs out.
int32_t free_slot()
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].kind == ENTRY_FREE) return static_cast<int32_t>(i);
    if (entries.size() >= INT32_MAX) return -1;
    try {
        entries.emplace_back();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return static_cast<int32_t>(entries.size() - 1);
}

}  // namespace

tk_err profile_embed(ColourProfileRef* ref, const void* data, size_t size)
{
    if (size == 0) {
        profile_release(ref);
        return nullptr;
    }
    int32_t slot = free_slot();
    if (slot < 0) return tk_make_error(TK_ERR_NO_MEMORY);
    ProfileEntry& entry = entries[static_cast<size_t>(slot)];
    try {
        const auto* bytes = static_cast<const uint8_t*>(data);
        entry.data.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return tk_make_error(TK_ERR_NO_MEMORY);
    }
    entry.kind = ENTRY_EMBEDDED;
    entry.references = 1;
    profile_release(ref);
    ref->index = slot;
    return nullptr;
}

bool profile_embedded_data(const ColourProfileRef* ref, const void** out_data, size_t* out_size)
{
    const ProfileEntry* entry = entry_of(ref);
    if (!entry || entry->kind != ENTRY_EMBEDDED) return false;
    *out_data = entry->data.data();
    *out_size = entry->data.size();
    return true;
}

void profile_add_reference(ColourProfileRef* ref)
{
    if (ProfileEntry* entry = entry_of(ref)) ++entry->references;
}

void profile_release(ColourProfileRef* ref)
{
    if (!ref) return;
    if (ProfileEntry* entry = entry_of(ref)) {
        if (--entry->references <= 0) {
            entry->kind = ENTRY_FREE;
            entry->references = 0;
            std::vector<uint8_t>().swap(entry->data);
        }
    }
    ref->index = -1;
}

int32_t profile_entries_in_use()
{
    int32_t used = 0;
    for (const ProfileEntry& entry : entries) used += entry.kind != ENTRY_FREE;
    return used;
}
