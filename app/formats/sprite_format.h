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

// Start-up: registers the Sprite format, its configuration section and its choices handler, and
// reads the mode list of the installation's modes.txt (missing: not an error).
tk_err sprite_init();
// Puts the Sprite section's settings back to their defaults (tests).
void sprite_settings_reset();
