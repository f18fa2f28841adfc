// Sprite areas and the UI sprite area of the program's icons.
#pragma once
#include <cstdint>

#include "toolkit/error.h"

// The header of a sprite area in memory; the sprites follow.
struct tk_sprite_area {
    int32_t size;         // bytes of the whole area
    int32_t count;        // number of sprites
    int32_t first;        // offset of the first sprite
    int32_t free;         // offset of the first free byte
};

// The UI sprite area (null before start-up).
tk_sprite_area* tk_ui_sprites();
// Makes the UI sprite area empty (256 bytes, no sprites).
tk_err tk_ui_sprites_create();
// Fills the UI sprite area from the resource "Sprites.spr" of type "Sprites" (a sprite file: an
// area without its size word). A missing resource leaves the area empty; a damaged one is an error.
tk_err tk_ui_sprites_load();
