// File formats: the table of registered records, the name order, and the formats file type table.
#include "app/formats/format.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "app/core/document.h"
#include "app/formats/filetypes.h"
#include "app/formats/load.h"
#include "toolkit/base/heap.h"
#include "toolkit/base/messages.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/events/handlers.h"

namespace {

// One registered format and what registration computed for it; slots move when formats of higher
// type register later, so the index field keeps the registration order.
struct FormatSlot {
    int32_t type;
    const FileFormat* format;
    int32_t index;        // the number of formats registered before it
    char type_name[16];   // the expanded short name
    char icon_name[24];   // "si" and the type in hexadecimal
};


// The table (a heap block of `count` slots, sorted by type, descending) and the name order.
FormatSlot* slots = nullptr;
// by_name holds positions into slots, sorted by type name; it exists only once the tables are
// built.
int32_t count = 0;
int32_t* by_name = nullptr;
// The options panes by type: few formats, set once at start-up.
struct OptionsSlot {
    int32_t type;
    const FormatOptions* options;
};
// A fixed array: a pane set for a new type once 32 are held is ignored.
OptionsSlot options_slots[32];
int32_t options_count = 0;

// The formats file type table, built once.
FileTypeEntry* type_table = nullptr;
FileTypeTableLink type_table_link;
// Set only after every step of formats_build_tables has succeeded; it guards format_by_name and
// the deregistration in formats_clear.
bool built = false;

const FormatSlot* slot_of(const FileFormat* format)
{
    // Matches by pointer identity, so a copy of a registered record is not found.
    for (int32_t i = 0; i < count; ++i)
        if (slots[i].format == format) return &slots[i];
    return nullptr;
}

tk_err build_type_table()
{
    // Counts the extensions first so that one block, plus the -1 terminator, holds the whole
    // table.
    int32_t entries = 0;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t n = 0; format_extension(slots[i].format, n); ++n) ++entries;
    TK_TRY(tk_heap_alloc(&type_table, (entries + 1) * static_cast<int64_t>(sizeof(FileTypeEntry))));
    int32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        const FileFormat* format = slots[i].format;
        // The entries follow the descending type order of the slots, so when two formats share an
        // extension lookup finds the higher type first. Each entry points at the format's
        // extension text and at the slot's expanded name.
        for (int32_t n = 0; const char* extension = format_extension(format, n); ++n)
            type_table[at++] = {format->file_type, extension, slots[i].type_name};
    }
    type_table[at] = {-1, nullptr, nullptr};
    filetypes_register(type_table, &type_table_link);
    return nullptr;
}

tk_err build_name_order()
{
    // At least one element, so the allocation is never of zero bytes when no format has
    // registered.
    TK_TRY(tk_heap_alloc(&by_name, std::max(count, 1) * static_cast<int64_t>(sizeof(int32_t))));
    for (int32_t i = 0; i < count; ++i) by_name[i] = i;
    // The sort is stable, so names equal ignoring case stay in descending type order.
    std::stable_sort(by_name, by_name + count, [](int32_t a, int32_t b) {
        return strcasecmp(slots[a].type_name, slots[b].type_name) < 0;
    });
    return nullptr;
}

tk_err register_loading()
{
    for (int32_t i = 0; i < count; ++i) {
        int32_t type = slots[i].type;
        // Slots of the same type are adjacent in the sorted table, so each type is registered with
        // the toolkit only once.
        if (i > 0 && slots[i - 1].type == type) continue;
        TK_TRY(tk_register_loadfile(type, load_file_event));
        TK_TRY(tk_register_loadfile_done(type, load_file_done_event));
    }
    return nullptr;
}

}  // namespace

tk_err register_format(const FileFormat* format)
{
    TK_TRY(tk_heap_ensure(&slots, (static_cast<int64_t>(count) + 1) * static_cast<int64_t>(sizeof(FormatSlot)),
                          16 * static_cast<int64_t>(sizeof(FormatSlot))));
    int32_t at = 0;
    while (at < count && slots[at].type >= format->file_type) ++at;
    // Shifts the tail one slot right; the ensure above has made room for count + 1 slots.
    std::move_backward(slots + at, slots + count, slots + count + 1);
    FormatSlot* slot = &slots[at];
    *slot = {format->file_type, format, count++, "", ""};
    // The token is copied into a buffer and expanded in place, then copied into the slot; both
    // copies cut to 16 bytes.
    char name[sizeof slot->type_name];
    tk_strncpy_quiet(name, format->short_name_token, sizeof name);
    tk_msg_expand(name, sizeof name);
    tk_strncpy_quiet(slot->type_name, name, sizeof slot->type_name);
    // 0xFF9 gives "siff9".
    std::snprintf(slot->icon_name, sizeof slot->icon_name, "si%x", static_cast<unsigned>(format->file_type));
    return nullptr;
}

const FileFormat* find_format(int32_t type)
{
    // A lower bound over the descending order: the first slot whose type is not above TYPE. For
    // 0xFF9, 0xC85, 0x695 and TYPE 0xC85 the search ends at 1; with several records of one type
    // the earliest registered is returned.
    int32_t low = 0, high = count;
    while (low < high) {
        int32_t middle = (low + high) / 2;
        if (slots[middle].type > type) low = middle + 1;
        else high = middle;
    }
    return low < count && slots[low].type == type ? slots[low].format : nullptr;
}

int32_t formats_count() { return count; }

const FileFormat* format_at(int32_t position) { return position >= 0 && position < count ? slots[position].format : nullptr; }

const FileFormat* format_by_name(int32_t position)
{
    return built && position >= 0 && position < count ? slots[by_name[position]].format : nullptr;
}

int32_t format_index(const FileFormat* format)
{
    const FormatSlot* slot = slot_of(format);
    return slot ? slot->index : -1;
}

const char* format_type_name(const FileFormat* format)
{
    const FormatSlot* slot = slot_of(format);
    return slot ? slot->type_name : "";
}

const char* format_icon_name(const FileFormat* format)
{
    const FormatSlot* slot = slot_of(format);
    return slot ? slot->icon_name : "";
}

void format_set_options(int32_t type, const FormatOptions* options)
{
    // An existing type is overwritten even by null; a new type is added only with a non-null pane.
    for (int32_t i = 0; i < options_count; ++i) {
        if (options_slots[i].type == type) {
            options_slots[i].options = options;
            return;
        }
    }
    const int32_t capacity = static_cast<int32_t>(sizeof options_slots / sizeof options_slots[0]);
    if (options && options_count < capacity) options_slots[options_count++] = {type, options};
}

const FormatOptions* format_options(const FileFormat* format)
{
    // Only registered records have a pane; it is found by type, so records sharing a type share
    // it.
    if (!format || !slot_of(format)) return nullptr;
    for (int32_t i = 0; i < options_count; ++i)
        if (options_slots[i].type == format->file_type) return options_slots[i].options;
    return nullptr;
}

const char* format_extension(const FileFormat* format, int32_t n)
{
    const char* extension = format->extensions;
    if (!extension) return nullptr;
    // "spr\0ff9\0" gives "spr" for 0 and "ff9" for 1; for 2 the walk reaches the empty string that
    // ends the list and returns null.
    for (int32_t i = 0; *extension; ++i) {
        if (i == n) return extension;
        while (*extension) ++extension;
        ++extension;
    }
    return nullptr;
}

tk_err formats_build_tables()
{
    if (built) return nullptr;
    TK_TRY(build_type_table());
    TK_TRY(build_name_order());
    TK_TRY(register_loading());
    // The steps run in this order, and built is set last, so a failure leaves the tables unmarked
    // as built.
    doc_set_frame_loader(load_frame_of);
    built = true;
    return nullptr;
}

void formats_clear()
{
    // Loading was registered only by a successful build, so only then is it taken back. The
    // options panes are kept, and the formats type table's link is left in the chain for the
    // caller to clear.
    if (built) {
        for (int32_t i = 0; i < count; ++i) {
            tk_deregister_loadfile(slots[i].type, load_file_event);
            tk_deregister_loadfile_done(slots[i].type, load_file_done_event);
        }
        doc_set_frame_loader(nullptr);
    }
    tk_heap_free(&slots);
    tk_heap_free(&by_name);
    tk_heap_free(&type_table);
    count = 0;
    built = false;
}
