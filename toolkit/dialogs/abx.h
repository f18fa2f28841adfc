// The toolkit's own drawn gadget, class "abx": a child window whose text is a description in a
// small command language (below), drawn by the toolkit, with a press state machine that turns the
// mouse into click, double-click, drag and auto-repeat reports (EV_CLICK of its parent window).
//
// A description is a sequence of commands: a backslash, one command letter and an argument that
// runs to the next backslash that is not doubled (a doubled backslash is one backslash of the
// argument). Text before the first backslash is an "s" command. Letters: s text, a sprite, I and
// i icons (32 and 16 pixels), l image-list picture, E edge, L C R horizontal and T V B vertical
// alignment, t skip pixels, g text colour, k background colour, F fill, u underline, O condition,
// K click letters, P pointer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/os_message.h"
#include "toolkit/base/error.h"

// Gadget state bits (the abx window's four bytes of data).
enum : uint32_t {
    TK_GADGET_FOCUS = 0x1,     // F
    TK_GADGET_PRESSED = 0x2,   // P
    TK_GADGET_SELECTED = 0x4,  // S
    TK_GADGET_M = 0x8,         // M, never set
    TK_GADGET_GREYED = 0x10,   // G
};

// One command of a description: its letter and the raw argument (doubled backslashes kept).
struct tk_abx_command {
    char letter;
    size_t start;    // offset of the argument in the description
    size_t length;   // bytes of the raw argument
};

// Steps through DESCRIPTION: fills OUT with the command at *POS and moves *POS past it. False at
// the end.
bool tk_abx_next(const std::string& description, size_t* pos, tk_abx_command* out);
// The first command of LETTER; false when there is none.
bool tk_abx_find(const std::string& description, char letter, tk_abx_command* out);
// Doubles every backslash of TEXT, and the reverse.
std::string tk_abx_escape(const std::string& text);
std::string tk_abx_unescape(const std::string& raw);
// Replaces the argument of the first LETTER command with TEXT escaped; false (DESCRIPTION left
// alone) when there is no such command.
bool tk_abx_replace(std::string* description, char letter, const std::string& text);
// Whether a condition (the argument of O) mentions G, and its value for the state bits STATE.
bool tk_abx_condition_mentions_grey(const std::string& raw);
bool tk_abx_condition(const std::string& raw, uint32_t state);
// The colour a colour code stands for (0x00BBGGRR); false for a code that changes nothing.
bool tk_abx_colour(uint32_t code, uint32_t* out_colour);

// The state bits of an abx gadget (0 for any other window).
uint32_t tk_abx_state(os_hwnd gadget);
void tk_abx_set_state(os_hwnd gadget, uint32_t set, uint32_t clear);
// The description as stored.
std::string tk_abx_description(os_hwnd gadget);
// Replaces the argument of the LETTER command with TEXT and redraws the gadget at once; nothing
// happens when the description has no such command.
void tk_abx_set_command(os_hwnd gadget, char letter, const char* text);
