// The screen snapper: while the Snapper dialog is open, a system-wide hotkey grabs the window
// under the pointer, its contents, the whole screen or a marked area into the current document,
// then optionally converts and resizes it and copies it to the clipboard.
#pragma once
#include <cstdint>
#include <vector>

#include "app/core/document.h"
#include "app/process/format.h"
#include "app/process/resize.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"

// What a snap takes (the Mode key).
enum : int32_t {
    SNAP_WINDOW = 0,    // the window under the pointer with its frame
    SNAP_CONTENTS = 1,  // that window's own area, without the frame
    SNAP_SCREEN = 2,    // the whole screen
    SNAP_AREA = 3,      // the area marked by the area frame
};

// The Snap section of the configuration.
struct SnapSettings {
    int32_t mode;     // SNAP_*
    int32_t pointer;  // 1: the pointer is drawn into the grab
    int32_t move;     // 1: the pointer is first parked at the bottom-right of the window under it
    int32_t clip;     // 1: the result goes to the clipboard
    int32_t process;  // 1: the result is converted and resized with the two records below
    int32_t hotkey;   // a key code (virtual key + TK_KEY_VIRTUAL + modifier bits)
    FormatSettings format;  // Bpp, Palette, Dither, Simple, ZigZag, Exact
    ResizeSettings resize;  // Resize, Width, Height, XRes, YRes, Aspect, ResizeBy (plain pixels or percent, dpi)
};

// The default hotkey, Ctrl+F7.
constexpr int32_t SNAP_DEFAULT_HOTKEY = 0x6000076;

// The settings (read from the configuration, changed by the dialog).
SnapSettings* snap_settings();
// The built-in values.
void snap_settings_defaults(SnapSettings* settings);
// Brings values read from a file into what the dialog can show and a snap can use: the mode into
// 0..3, the options to 0 or 1, a hotkey without a key index back to Ctrl+F7, a depth outside the
// depth list to 8, a palette kind, dither or switch outside its table into range, sizes and
// resolutions of 0 or below to their defaults. PALETTE_FILES is the number of palette files known.
void snap_settings_clamp(SnapSettings* settings, int32_t palette_files);

// The marked area in screen pixels (y down: top < bottom), initially 100, 300, 300, 100.
struct SnapArea {
    int32_t left;
    int32_t right;
    int32_t bottom;
    int32_t top;
};
SnapArea* snap_area();

// Start-up (the acquisition part of the chain): the Snap section of the configuration and its
// clamping once the choices are loaded.
tk_err snap_init();

// --- the snap ------------------------------------------------------------------------------------

// How the snapper puts a frame on the clipboard (the views' Copy).
using snap_copy_fn = tk_err (*)(View* view);

// The rectangle MODE takes now, in screen pixels, into *OUT_RECT: the window under the pointer or
// its contents, the screen, or the area. False when there is nothing to take (no window under the
// pointer).
bool snap_rectangle(int32_t mode, os_rect* out_rect);

// Grabs the rectangle of the current mode with the settings and hands it to snap_load. An area
// that lies wholly off the screen gives nothing and the error says so; a display whose screen
// cannot be read is an error saying so. VIEW's document is untouched by any failure.
tk_err snap_take(View* view, snap_copy_fn copy);

// Loads the packed DIB into VIEW's document under the name "Screen Snap": the DIB is read into a
// document of its own first and processed there when Process is set; only then does it replace the
// document's current frame, as one undoable edit (a document without frames takes it as its first
// frame). The document then has no file format. A DIB that cannot be read leaves the document
// exactly as it was. With Clip set, COPY puts the result on the clipboard.
tk_err snap_load(View* view, const std::vector<uint8_t>& dib, snap_copy_fn copy);

// The hotkey: snaps at once, or, with Move or with Fill in Area mode, parks the pointer and shows
// the fill first and snaps 20 centiseconds later.
tk_err snap_hotkey(os_hwnd window, int32_t id, int32_t key_index);

// --- the Snapper dialog (template SNAP) -------------------------------------------------------------

// Misc > Snapper...: opens the dialog bound to the settings and registers the hotkey for it; shows
// the area frame in Area mode. On a display that cannot be read (not an X11 desktop) the dialog
// does not open and the error says why. COPY serves the Clipboard option.
tk_err snap_open_dialog(View* view, snap_copy_fn copy);
// Closes it when it is open: the hotkey is given up and the area frame hidden.
void snap_close_dialog();
os_hwnd snap_dialog_window();
// Whether the Fill option is on (it is not stored).
bool snap_fill_on();
// The copy function the dialog was opened with (null when it is closed).
snap_copy_fn snap_copy();
// The Type Hotkey dialog's window, or null; its candidate key code.
os_hwnd snap_key_dialog_window();

// --- the area frame ------------------------------------------------------------------------------

// Shows the eight frame windows around the area (making them when needed), or hides them.
tk_err snap_area_show(bool shown);
// The frame window INDEX (0-3 corners: top-left, top-right, bottom-left, bottom-right; 4-7 bars:
// top, bottom, left, right), or null while hidden.
os_hwnd snap_area_window(int32_t index);
// Frame window INDEX was moved so that its top-left corner is at (X, Y) screen pixels, with the
// modifiers of the drag (CTRL, SHIFT): the area follows as the corner or bar says, and the frame
// is placed again around it.
void snap_area_moved(int32_t index, int32_t x, int32_t y, bool ctrl, bool shift);
// Shows the fill window over the area in the fore colour, and removes it.
tk_err snap_fill_show();
void snap_fill_hide();
// The corner size and bar thickness in pixels.
int32_t snap_corner_size();
int32_t snap_bar_size();
