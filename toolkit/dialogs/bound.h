// Bound dialogues: dialogues described by static tables. A dialogue is an array of panes (the
// first is its main window); each pane names its template and a gadget table that binds gadgets to
// integer variables and says how each behaves. The toolkit makes the panes, fills the gadgets from
// the variables, turns clicks, keys and typing into variable changes, keeps every gadget bound to
// one variable in step, and on OK parses the text fields back and calls the panes' close handlers.
//
//     int32_t quality = 75, interlace = 0;
//     tk_bound_gadget jpeg_gadgets[] = {
//         {.gadget = 11, .variable = &quality, .kind = TK_BG_TEXT, .parse = parse_quality,
//          .format = tk_bound_format_int},
//         {.gadget = 12, .variable = &quality, .kind = TK_BG_UP, .value = 5, .max = 100, .min = 1},
//         {.gadget = 13, .variable = &quality, .kind = TK_BG_DOWN, .value = 5, .max = 100, .min = 1},
//         {.gadget = 3, .variable = &interlace, .kind = TK_BG_OPTION, .value = 1},
//         {.gadget = 1, .kind = TK_BG_ACTION, .value = TK_ACTION_OK, .key = 13},
//         {.gadget = 2, .kind = TK_BG_ACTION, .value = TK_ACTION_CANCEL, .key = 27},
//         {},  // the end (gadget -1)
//     };
//     tk_pane jpeg_dialogue[] = {{.template_key = 265, .close = jpeg_closed, .gadgets = jpeg_gadgets}};
//     tk_open_dialogue(jpeg_dialogue, 1, parent);
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os_message.h"
#include "toolkit/base/error.h"
#include "toolkit/dialogs/gadgets.h"
#include "toolkit/events/blocks.h"
#include "toolkit/events/handlers.h"

struct tk_pane;
struct tk_bound_gadget;

// Pane types.
enum : int32_t {
    TK_PANE_DIALOGUE = 1,  // a dialogue the toolkit opens, centred
    TK_PANE_EMBEDDED = 2,  // a pane inside another window
};

// Pane flags.
enum : uint32_t {
    TK_PANE_KEEP_GADGETS = 0x2,    // opening it again while open does not refill the gadgets
    TK_PANE_KEEP_CARET = 0x4,      // closing with OK does not restore the caret saved at opening
    TK_PANE_IN_PLACEHOLDER = 0x8,  // placed over the first pane's gadget `placeholder`
    TK_PANE_NO_CARET = 0x10,       // opening focuses the window, not its first text field
    TK_PANE_FOCUS_CHANGES = 0x20,  // a text field that loses the focus is parsed
    TK_PANE_TEXT_CHANGES = 0x40,   // text fields with TK_BG_PARSE_TYPING are parsed as typed
};

// Why a dialogue closes.
enum : int32_t {
    TK_REASON_OK = 1,
    TK_REASON_CANCEL = 2,
    TK_REASON_APPLY = 3,           // the texts are applied and the dialogue stays open
    TK_REASON_FORCED_CANCEL = 4,   // its owner went, or the program closes it
    TK_REASON_FORCED_CLOSE = 5,    // applied as OK, and closed whatever happens
};

// Gadget kinds.
enum : int32_t {
    TK_BG_OPTION = 1,           // toggles the mask `value` in the variable; checked while any bit is set
    TK_BG_RADIO = 2,            // sets the variable to `value`; checked while they are equal
    TK_BG_TEXT = 3,             // a field shown with `format`, read back with `parse`
    TK_BG_ACTION = 4,           // closes the dialogue: `value` is a TK_ACTION_* (Ctrl turns OK into Apply)
    TK_BG_UP = 5,               // adds `value` (x10 with Shift) up to `max`; adjust-click subtracts
    TK_BG_DOWN = 6,             // subtracts `value` (x10 with Shift) down to `min`; adjust-click adds
    TK_BG_SLIDER = 7,           // sets the variable from where it is clicked across its own box
    TK_BG_CUSTOM = 8,           // refreshed by calling `changed` with no mouse block
    TK_BG_DISPLAY = 9,          // a field filled with `format`; read back like TK_BG_TEXT
    TK_BG_THREE_WAY = 16,       // the low two bits cycle 0, 3, 2 (adjust: 0, 2, 3); shown by a sprite
    TK_BG_RADIO_CLEARABLE = 17, // as TK_BG_RADIO, but a click on the checked one sets the variable to 0
    TK_BG_SLIDER_ON_TRACK = 18, // a bar within the track gadget `value`, sized to show the variable
    TK_BG_ALIAS = 19,           // a click acts as a click on gadget `value`
    TK_BG_BIT = 20,             // select: only the bits `value`; adjust: toggles them
    TK_BG_KNOB = 21,            // the bar of the TK_BG_SLIDER of its variable, sized to show it
    TK_BG_TRACK = 22,           // the track of the TK_BG_SLIDER_ON_TRACK gadget `value`
    TK_BG_TWO_BIT = 23,         // toggles bit 0 and sets bit 2; shown by a sprite
    TK_BG_TEXT_RAW = 24,        // as TK_BG_TEXT, but the parsed value is always taken on OK
    TK_BG_COMBO = 25,           // a combo box whose notifications go to `combo`
};

// Gadget flags.
enum : uint32_t {
    TK_BG_SHADED = 0x1,          // greyed: clicks and keys do nothing
    TK_BG_HIDDEN = 0x2,          // unavailable as shaded is, with no visible effect
    TK_BG_READ_ONLY_OPTION = 0x4,// options and bits keep their value; three-way: state 2 is skipped
    TK_BG_READ_ONLY = 0x8,       // clicks change nothing; three-way: states 0 and 1 are skipped
    TK_BG_KEYS_FIRST = 0x40,     // the gadget's keys come to the pane first; Up and Down drive adjusters
    TK_BG_ARROW_KEYS = 0x80,     // Up and Down in the field drive the adjusters of its variable
    TK_BG_PARSE_TYPING = 0x100,  // with TK_PANE_TEXT_CHANGES: parsed on every change
    TK_BG_EXTENDED_COMBO = 0x200,// the combo box's extended keyboard interface
};

// Action button values, and the codes combo box handlers get besides the box's own notifications.
enum : int32_t { TK_ACTION_OK = 1, TK_ACTION_CANCEL = 2, TK_ACTION_APPLY = 3 };
enum : int32_t { TK_COMBO_INIT = 4096, TK_COMBO_REFRESH = 4097 };

// The dialogue is the array of panes it was opened with (its first pane).
// Called on closing with the reason (after every text field was read into its variable unless the
// reason is a cancel). An error keeps the dialogue open (unless the reason is TK_REASON_FORCED_CLOSE)
// and is reported.
using tk_pane_close_fn = tk_err (*)(tk_pane* dialogue, int32_t reason);
// Called on OK, Apply and forced close for every pane before anything is stored: the text fields'
// new values are in their variables only while it runs. An error keeps the dialogue open and
// changes nothing.
using tk_pane_check_fn = tk_err (*)(tk_pane* dialogue, int32_t reason);
using tk_pane_click_fn = tk_err (*)(os_hwnd window, tk_pane* dialogue, const tk_mouse* mouse);
// Claims the key by setting *KEY_CODE to TK_KEY_CLAIMED.
using tk_pane_key_fn = tk_err (*)(os_hwnd window, tk_pane* dialogue, int32_t gadget, int32_t* key_code);
// Asked to show pane INDEX (a field of it failed to parse while it was hidden).
using tk_pane_reveal_fn = tk_err (*)(tk_pane* dialogue, int32_t index);

// Text conversions: PARSE reads TEXT into *VALUE (an error block for a bad text, leaving *VALUE
// alone); FORMAT writes VALUE as text into TEXT (SIZE bytes).
using tk_bound_parse_fn = tk_err (*)(int32_t* value, const char* text);
using tk_bound_format_fn = void (*)(int32_t value, char* text, size_t size);
// A change made by a click (MOUSE null: a custom gadget asked to refresh itself).
using tk_bound_changed_fn = tk_err (*)(os_hwnd window, tk_pane* dialogue, const tk_mouse* mouse);
// The value an adjuster or slider stores for the VALUE it worked out (STEP: the step it took, 0 for
// a slider).
using tk_bound_transform_fn = int32_t (*)(int32_t value, int32_t step);
// A combo box notification CODE (CBN_..., TK_COMBO_INIT, TK_COMBO_REFRESH) for ENTRY in WINDOW.
using tk_bound_combo_fn = tk_err (*)(int32_t code, os_hwnd window, tk_bound_gadget* entry, int32_t* result);

// One gadget of a pane. A table ends with an entry whose gadget is TK_BG_END ({} is one).
struct tk_bound_gadget {
    int32_t gadget = -1;             // its control id in the pane
    int32_t* variable = nullptr;     // the bound variable, or null
    int32_t kind = 0;                // TK_BG_...
    int32_t tag = 0;                 // the group tk_set_gadget_availability works on
    uint32_t flags = 0;              // TK_BG_SHADED ...
    int32_t value = 0;               // the option mask, radio value, adjuster step, action, alias or track
    int32_t key = 0;                 // a key code that clicks it (13 Return, 27 Escape), 0 for none
    int32_t max = 0;                 // adjusters and sliders
    int32_t min = 0;
    int32_t group = 0;               // radios and bits: their group in the pane
    tk_bound_parse_fn parse = nullptr;          // text kinds
    tk_bound_format_fn format = nullptr;        // text kinds
    tk_bound_changed_fn changed = nullptr;      // click kinds: told of each click; custom: refresh
    tk_bound_transform_fn transform = nullptr;  // adjusters and sliders
    tk_bound_combo_fn combo = nullptr;          // combo boxes
};
constexpr int32_t TK_BG_END = -1;

// One pane of a dialogue. The toolkit writes `window`, `extent`, `count` and `caret`.
struct tk_pane {
    os_hwnd window = nullptr;        // null while closed
    int32_t template_key = 0;
    int32_t type = TK_PANE_DIALOGUE;
    uint32_t flags = 0;              // TK_PANE_...
    tk_pane_close_fn close = nullptr;
    tk_pane_click_fn click = nullptr;    // clicks the gadget table does not handle
    tk_pane_key_fn key = nullptr;        // keys the gadget table does not handle
    tk_window_fn redraw = nullptr;       // its EV_REDRAW handler, when it draws
    tk_bound_gadget* gadgets = nullptr;  // null for none
    tk_box extent = {};              // the extent the pane was made with (work-area OS units)
    int32_t count = 0;               // first pane: the number of panes, set on opening
    tk_caret caret = {};             // first pane: where the caret was when the dialogue opened
    tk_help_fn help = nullptr;       // its EV_HELP handler (ref: the template key)
    int32_t placeholder = 0;         // with TK_PANE_IN_PLACEHOLDER: the first pane's gadget it covers
    tk_pane_check_fn check = nullptr;
    tk_pane_reveal_fn reveal = nullptr;  // first pane: shows a hidden pane
};

// Opens the dialogue of COUNT panes owned by PARENT (may be null), or, when it is open, refills its
// gadgets (unless the first pane has TK_PANE_KEEP_GADGETS) and brings it to the top. Every pane is
// made from its template, panes after the first owned by the first; a TK_PANE_DIALOGUE opens
// centred with the caret in its first available text field (its text selected). A pane type other
// than TK_PANE_DIALOGUE and TK_PANE_EMBEDDED, or a template that cannot be made, is an error and
// leaves nothing open.
tk_err tk_open_dialogue(tk_pane* panes, int32_t count, os_hwnd parent);
// Whether the dialogue is open.
bool tk_dialogue_is_open(const tk_pane* panes);

// Closes the dialogue for REASON (TK_REASON_...). Unless the reason is a cancel, every text field
// of every pane is parsed first; a bad text keeps the dialogue open with the error, its field
// holding the caret, and no variable changed. Then the check handlers run, the new values are
// stored, and the close handlers are called (last pane first); an error from a close handler puts
// the text fields' variables back and keeps the dialogue open. A cancel calls the close handlers
// with TK_REASON_CANCEL (or FORCED_CANCEL) and closes. Apply leaves the dialogue open. Closing
// removes the handlers, deletes the windows and restores the caret saved at opening (unless the
// first pane has TK_PANE_KEEP_CARET and the reason is OK). A closed dialogue is left alone.
tk_err tk_close_dialogue(tk_pane* panes, int32_t reason);

// Refills every gadget bound to VARIABLE in the open panes of the dialogue (the _except form leaves
// EXCEPT out).
tk_err tk_refresh_bound(const int32_t* variable, tk_pane* panes);
tk_err tk_refresh_bound_except(const int32_t* variable, tk_pane* panes, const tk_bound_gadget* except);
// Parses the text fields of one open pane into their variables: all or none (the first bad text is
// the error, its field gets the caret).
tk_err tk_apply_texts(tk_pane* pane);
// Fills every gadget of one open pane from its variable.
tk_err tk_fill_gadgets(tk_pane* pane);
// For every gadget tagged TAG in the dialogue: FLAGS 1 shades it, 2 marks it hidden, 4 makes it a
// read-only option (TK_BG_READ_ONLY) and 8 read-only (TK_BG_READ_ONLY_OPTION); 0 makes it available
// again. Text fields are refilled first. When the caret was in a gadget that became unavailable,
// it moves to the first available text field of that pane, or to the pane's window.
tk_err tk_set_gadget_availability(int32_t tag, uint32_t flags, tk_pane* panes);

// The entry for GADGET of pane INDEX (null when the table has none).
tk_bound_gadget* tk_bound_entry(tk_pane* panes, int32_t index, int32_t gadget);
// Acts as a click with BUTTONS (TK_BUTTON_SELECT or TK_BUTTON_ADJUST) on GADGET of pane INDEX, at
// the screen point (X, Y) for sliders: what keys and aliases do, and scripts.
tk_err tk_bound_click(tk_pane* panes, int32_t index, int32_t gadget, int32_t buttons, int32_t x, int32_t y);

// Conversions for integer fields: decimal with an optional sign and spaces round it; anything else
// (or a number beyond 32 bits) is error 6, "Bad integer.".
tk_err tk_bound_parse_int(int32_t* value, const char* text);
void tk_bound_format_int(int32_t value, char* text, size_t size);
