// Palette files applied to a frame (Import, the Open dialog, files dropped on a view, qxconvert's
// --do importpalette) and a frame's palette written to one (Export).
#pragma once
#include <cstdint>

#include "app/core/document.h"
#include "toolkit/base/error.h"

// Reads the palette file PATH and sets the entries it gives in the palette of frame INDEX of DOC,
// as one undoable edit (VIEW shows the frame; may be null), then tells the other windows that the
// palette changed. Entries the file leaves out keep their colours, and so do the image's palette
// count and its pixels. Nothing happens when DOC has no frames. A frame deeper than 8 bits, or a
// file that sets no colour, is refused with an error and the frame is left as it was.
tk_err palette_apply_file(Document* doc, int32_t index, View* view, const char* path);
// Writes the palette of frame INDEX of DOC (its palette count entries) to PATH. Nothing is written
// when DOC has no frames; a frame deeper than 8 bits is refused with an error.
tk_err palette_export_file(Document* doc, int32_t index, const char* path);

// Start-up: the importpalette command for --do.
tk_err palette_import_init();
