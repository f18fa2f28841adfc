// The test-pattern source: pictures computed from their coordinates, in every pixel type the
// protocol carries, with no device behind them.
#pragma once
#include <cstdint>
#include <string>

#include "platform/twain/source/ds_core.h"

// What the next scan makes.
struct PatternSettings {
    int16_t pixel_type = TWPT_RGB;  // TWPT_BW, TWPT_GRAY, TWPT_RGB or TWPT_PALETTE
    int32_t width = 96;
    int32_t height = 64;
    int32_t dpi = 100;
    bool planar = false;  // RGB only
    int32_t pages = 1;
};

// The page numbered PAGE (from 0) of SETTINGS.
DsPage pattern_page(const PatternSettings& settings, int32_t page);

// Reads a script of "key=value" words: the settings (type=bw|gray|rgb|palette, width, height,
// dpi, planar, pages) and the misbehaviours (extra_rows, short_buffer, colors, length, bpp,
// preferred, extra_planes, units, no_flavor) and press=1, which scans as soon as the window
// shows. Unknown words are ignored.
void pattern_parse_script(const std::string& script, PatternSettings* settings, DsMisbehaviour* misbehaviour,
                          bool* press);

// The source's window (modeless): shows the settings, Scan makes a page, Cancel asks to close.
struct PatternDialog;
PatternDialog* pattern_dialog_show(PatternSettings* settings, void (*scan)(), void (*cancel)());
void pattern_dialog_hide(PatternDialog* dialog);
