// The colour profile table: installed profile files, and embedded profiles kept in memory and
// counted by reference.
#include "app/image/profile_table.h"

#include <algorithm>
#include <new>
#include <strings.h>

#include "toolkit/base/strfmt.h"

namespace {

// File entries sit at indexes below file_count; embedded entries take the slots after them.
std::vector<ProfileEntry> entries;
int32_t file_count = 0;
// Null until colour management sets it; opened profiles are then not closed when entries are
// cleared.
profile_close_fn closer = nullptr;

ProfileEntry* entry_of(const ColourProfileRef* ref)
{
    // A null REF gives null; range and free-slot checks are left to profile_entry.
    return ref ? profile_entry(ref->index) : nullptr;
}

void clear_entry(ProfileEntry* entry)
{
    // The opened profile is closed before the entry is reset to a free slot with no path, data or
    // references.
    if (entry->handle && closer) closer(entry->handle);
    *entry = ProfileEntry{};
}

// A free slot beyond the file entries, made when there is none; -1 when memory runs out.
int32_t free_slot()
{
    // The search starts after the file entries, so their indexes are never given to embedded
    // profiles.
    for (size_t i = static_cast<size_t>(file_count); i < entries.size(); ++i)
        if (entries[i].kind == PROFILE_FREE) return static_cast<int32_t>(i);
    if (entries.size() >= INT32_MAX) return -1;
    try {
        // Growing the vector can move every entry, so pointers from profile_entry are stale after
        // this.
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
    // The slot stays free until the copy succeeds, so a failed copy leaves nothing to undo.
    int32_t slot = free_slot();
    if (slot < 0) return tk_make_error(TK_ERR_NO_MEMORY);
    ProfileEntry& entry = entries[static_cast<size_t>(slot)];
    try {
        const auto* bytes = static_cast<const uint8_t*>(data);
        entry.data.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return tk_make_error(TK_ERR_NO_MEMORY);
    }
    entry.kind = PROFILE_EMBEDDED;
    entry.references = 1;
    // The old entry is released only after the new slot is found, so that slot cannot be the one
    // just freed; release sets the index to -1, which the next line replaces.
    profile_release(ref);
    ref->index = slot;
    return nullptr;
}

bool profile_embedded_data(const ColourProfileRef* ref, const void** out_data, size_t* out_size)
{
    const ProfileEntry* entry = entry_of(ref);
    if (!entry || entry->kind != PROFILE_EMBEDDED) return false;
    *out_data = entry->data.data();
    *out_size = entry->data.size();
    return true;
}

void profile_add_reference(ColourProfileRef* ref)
{
    ProfileEntry* entry = entry_of(ref);
    if (entry && entry->kind == PROFILE_EMBEDDED) ++entry->references;
}

void profile_release(ColourProfileRef* ref)
{
    if (!ref) return;
    ProfileEntry* entry = entry_of(ref);
    // The last reference clears the entry, whose slot free_slot can give out again.
    if (entry && entry->kind == PROFILE_EMBEDDED && --entry->references <= 0) clear_entry(entry);
    ref->index = -1;
}

int32_t profile_entries_in_use()
{
    int32_t used = 0;
    // Each slot not free adds 1.
    for (const ProfileEntry& entry : entries) used += entry.kind != PROFILE_FREE;
    return used;
}

tk_err profile_set_files(const std::vector<ProfileFile>& files)
{
    // Rebuilding the table would move embedded entries and break the indexes images hold.
    for (const ProfileEntry& entry : entries)
        if (entry.kind == PROFILE_EMBEDDED) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    if (files.size() >= INT32_MAX) return tk_make_error(TK_ERR_NO_MEMORY);
    return tk_no_throw([&]() -> tk_err {
        // The new table is built aside; the old entries are cleared only once every file entry has
        // been made.
        std::vector<ProfileEntry> made(files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            made[i].kind = PROFILE_FILE;
            made[i].flags = files[i].folder;
            made[i].path = files[i].path;
            made[i].colour_space = files[i].colour_space;
            tk_strncpy_quiet(made[i].description, files[i].description.c_str(), sizeof made[i].description);
        }
        // A stable sort keeps the order of FILES among equal descriptions.
        std::stable_sort(made.begin(), made.end(), [](const ProfileEntry& a, const ProfileEntry& b) {
            return strcasecmp(a.description, b.description) < 0;
        });
        // Clearing first closes the opened profile of each old entry before the vector is
        // replaced.
        for (ProfileEntry& entry : entries) clear_entry(&entry);
        entries = std::move(made);
        file_count = static_cast<int32_t>(entries.size());
        return nullptr;
    });
}

int32_t profile_file_count() { return file_count; }

int32_t profile_table_size() { return static_cast<int32_t>(entries.size()); }

ProfileEntry* profile_entry(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) return nullptr;
    ProfileEntry* entry = &entries[static_cast<size_t>(index)];
    // Free slots read as absent, like indexes outside the table.
    return entry->kind == PROFILE_FREE ? nullptr : entry;
}

void profile_set_closer(profile_close_fn close) { closer = close; }
