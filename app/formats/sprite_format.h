// The sprite file format's start-up, and the sprite frame work the Draw reader shares.
#pragma once
#include <cstdint>

#include "app/formats/sprite.h"
#include "toolkit/base/error.h"
#include "toolkit/files/stream.h"

struct Document;

// Appends a frame for the sprite whose HEADER was read at file POSITION: named after the sprite,
// with the size, depth and resolution the header gives (all 0 for a mode nobody knows). Its index
// goes to *OUT_INDEX.
tk_err sprite_frame_add(Document* doc, int64_t position, const SpriteHeader& header, int32_t* out_index);
// Decodes the sprite of frame INDEX of DOC from STREAM (LENGTH bytes), at the frame's stored
// position, into the frame.
tk_err sprite_frame_decode(Document* doc, int32_t index, tk_stream* stream, int64_t length);

// The Sprite extensions associated with the program (bit n: the n-th extension), read from the
// registry when the choices are loaded and set by its options pane.
extern int32_t sprite_association_mask;

// Start-up: registers the Sprite format, its configuration section and its choices handler, and
// reads the mode list of the installation's modes.txt (missing: not an error).
tk_err sprite_init();
// Puts the Sprite section's settings back to their defaults (tests).
void sprite_settings_reset();
// The highest old screen mode number the settings may name.
constexpr int32_t SPRITE_HIGHEST_OLD_MODE = 127;
// Makes the settings ones the options pane could have given: a mode number outside 0 to 127 goes
// back to its default, the options become 0 or 1. Run when the choices are loaded.
void sprite_settings_clamp();
