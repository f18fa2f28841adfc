// Sprite areas and the UI sprite area of the program's icons.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"

// The header of a sprite area in memory; the sprites follow.
struct tk_sprite_area {
    int32_t size;         // bytes of the whole area
    int32_t count;        // number of sprites
    int32_t first;        // offset of the first sprite
    int32_t free;         // offset of the first free byte
};

// The header at the start of each sprite; its palette, image and mask follow at the offsets given.
struct tk_sprite_header {
    int32_t next;          // offset to the next sprite (this sprite's size)
    char name[12];         // zero-padded when shorter
    int32_t width_words;   // words per row, minus 1
    int32_t height_rows;   // rows, minus 1
    int32_t first_bit;     // first bit used in each row
    int32_t last_bit;      // last bit used in the last word of each row
    int32_t image;         // offset from the sprite to the image
    int32_t mask;          // offset to the mask; the image offset when there is none
    uint32_t mode;         // mode word
};
static_assert(sizeof(tk_sprite_header) == 44);

// A sprite named in an area, or a sprite given directly (the second word the tag "SpRt").
constexpr uint32_t TK_SPRITE_POINTER_TAG = 0x74527053;
struct tk_sprite_ref {
    const void* pointer;   // the name, or the sprite
    uint32_t tag;          // TK_SPRITE_POINTER_TAG for a sprite, else 0
};
inline tk_sprite_ref tk_sprite_named(const char* name) { return tk_sprite_ref{name, 0}; }
inline tk_sprite_ref tk_sprite_at(const tk_sprite_header* sprite) { return tk_sprite_ref{sprite, TK_SPRITE_POINTER_TAG}; }

// The first sprite of AREA whose name matches NAME in its first 12 characters, ignoring case, or
// null. The walk stops at a sprite whose size would take it past the area's free offset.
const tk_sprite_header* tk_sprite_find(const tk_sprite_area* area, const char* name);
// The sprite REF stands for: the sprite itself, or the one of that name in AREA. Null when AREA
// is null or there is no such sprite.
const tk_sprite_header* tk_sprite_resolve(const tk_sprite_area* area, tk_sprite_ref ref);

// The UI sprite area (null before start-up).
tk_sprite_area* tk_ui_sprites();
// Makes the UI sprite area empty (256 bytes, no sprites).
tk_err tk_ui_sprites_create();
// Fills the UI sprite area from the resource "Sprites.spr" of type "Sprites" (a sprite file: an
// area without its size word). A missing resource leaves the area empty; a damaged one is an error.
tk_err tk_ui_sprites_load();
