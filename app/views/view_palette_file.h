// Import and Export of the palette pop-up (menu 20: items 40101 and 40102): a palette file chosen
// in an open dialog applied to a view's frame, and the frame's palette written to a file chosen in
// a save dialog.
#pragma once
#include <cstdint>

#include "toolkit/base/error.h"

struct View;

// The palette pop-up's commands.
constexpr int32_t VIEW_CMD_IMPORT_PALETTE = 40101;
constexpr int32_t VIEW_CMD_EXPORT_PALETTE = 40102;

// Import: an open dialog offering "RISC OS Palette (*.pal)" (.pal, .fed and ",fed" names); the
// file chosen is applied to the frame VIEW shows as one undoable edit. Cancel does nothing.
tk_err view_palette_import(View* view);
// Export: a save dialog proposing "Palette" beside the document; the frame's palette is written
// to the file chosen. Nothing happens when VIEW's document has no frames.
tk_err view_palette_export(View* view);
