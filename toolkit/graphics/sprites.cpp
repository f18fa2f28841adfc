// The UI sprite area, kept in a heap block.
#include "toolkit/graphics/sprites.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <strings.h>

#include "platform/os_resource.h"
#include "toolkit/base/heap.h"

namespace {
// The UI area lives in a heap block; it stays null until tk_ui_sprites_create or
// tk_ui_sprites_load makes it.
tk_sprite_area* area = nullptr;
constexpr int32_t empty_size = 256;
}  // namespace

tk_sprite_area* tk_ui_sprites() { return area; }

tk_err tk_ui_sprites_create()
{
    // Any area already made is released before a fresh block is taken.
    tk_heap_free(&area);
    TK_TRY(tk_heap_alloc(&area, empty_size));
    *area = tk_sprite_area{empty_size, 0, 16, 16};
    return nullptr;
}

tk_err tk_ui_sprites_load()
{
    if (!area) TK_TRY(tk_ui_sprites_create());
    const void* data = nullptr;
    size_t size = 0;
    // Without the resource the area is left as it is and there is no error.
    if (!os_find_resource("Sprites.spr", "Sprites", &data, &size)) return nullptr;
    // The file is the area without its size word: count, first and free offsets, then sprites.
    constexpr size_t header_words = 3 * sizeof(int32_t);
    int32_t words[3];
    if (size < header_words) return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    std::memcpy(words, data, sizeof words);
    // The file lacks the area's size word, so the area is 4 bytes longer: a 1000-byte file makes a
    // 1004-byte area.
    int64_t total = static_cast<int64_t>(size) + 4;
    // The offsets count from the start of the area, so the first sprite must start at or after
    // byte 16 and the free offset must lie between the first sprite and the end.
    if (total > INT32_MAX || words[0] < 0 || words[1] < 16 || words[2] < words[1] || words[2] > total)
        return tk_make_error(TK_ERR_MEMORY_CORRUPT);
    TK_TRY(tk_heap_resize(&area, total));
    area->size = static_cast<int32_t>(total);
    // The file goes in after the size word, which was set just above.
    std::memcpy(reinterpret_cast<char*>(area) + 4, data, size);
    return nullptr;
}

const tk_sprite_header* tk_sprite_find(const tk_sprite_area* area, const char* name)
{
    if (!area || !name) return nullptr;
    const char* base = reinterpret_cast<const char*>(area);
    // The walk ends at the smaller of free and size, so a free offset beyond the area cannot
    // extend it.
    const int64_t end = std::min<int64_t>(area->free, area->size);
    int64_t offset = area->first;
    while (offset >= static_cast<int64_t>(sizeof(tk_sprite_area)) &&
           offset + static_cast<int64_t>(sizeof(tk_sprite_header)) <= end) {
        const auto* sprite = reinterpret_cast<const tk_sprite_header*>(base + offset);
        // A sprite that claims to run past the area is damaged, and so is the walk from here.
        if (sprite->next < static_cast<int32_t>(sizeof(tk_sprite_header)) || offset + sprite->next > end) break;
        // A stored name of a full 12 characters has no terminating zero, so it is copied into a
        // buffer with one added.
        char stored[13];
        std::memcpy(stored, sprite->name, 12);
        stored[12] = '\0';
        // Only the first 12 characters are compared, so a longer NAME matches a sprite whose name
        // is its first 12.
        if (strncasecmp(stored, name, 12) == 0) return sprite;
        offset += sprite->next;
    }
    return nullptr;
}

const tk_sprite_header* tk_sprite_resolve(const tk_sprite_area* area, tk_sprite_ref ref)
{
    if (!area || !ref.pointer) return nullptr;
    // A tagged pointer is returned as it is; AREA is not searched and is not checked against it.
    if (ref.tag == TK_SPRITE_POINTER_TAG) return static_cast<const tk_sprite_header*>(ref.pointer);
    return tk_sprite_find(area, static_cast<const char*>(ref.pointer));
}
