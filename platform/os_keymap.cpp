// Virtual key codes of Qt's keys and X keysyms. Punctuation follows a UK keyboard, as the key
// table of the toolkit does.
#include <Qt>
#include <X11/keysym.h>

#include "platform/os_internal.h"
#include "platform/os_msgids.h"

namespace {

// One row of a table that maps a Qt key to a virtual key code. The same rows are read in both
// directions: by os_virtual_key_from_qt, and backwards by os_qt_key_from_virtual_key.
struct KeyPair {
    int qt_key;
    int virtual_key;
};

// Several Qt keys share one virtual key: Tab and Backtab, Return and Enter, and each punctuation
// key with its shifted form. So the reverse search in os_qt_key_from_virtual_key returns the first
// row listed for a code; VK_OEM_1 gives Qt::Key_Semicolon, never Key_Colon. The shifted-digit rows
// give '1'..'0', the same codes the digit range produces. Rows are only reached after the range
// checks.
const KeyPair named_keys[] = {
    {Qt::Key_Escape, VK_ESCAPE},     {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Backspace, VK_BACK},    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Insert, VK_INSERT},     {Qt::Key_Delete, VK_DELETE},   {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Print, VK_PRINT},       {Qt::Key_SysReq, VK_PRINT},    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Home, VK_HOME},         {Qt::Key_End, VK_END},         {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},             {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_PageUp, VK_PRIOR},      {Qt::Key_PageDown, VK_NEXT},   {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},   {Qt::Key_Meta, VK_LWIN},       {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},      {Qt::Key_Alt, VK_MENU},        {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_CapsLock, VK_CAPITAL},  {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Menu, VK_APPS},         {Qt::Key_Help, VK_HELP},       {Qt::Key_Space, VK_SPACE},
    {Qt::Key_Semicolon, VK_OEM_1},   {Qt::Key_Colon, VK_OEM_1},     {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},     {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},   {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_Apostrophe, VK_OEM_3},  {Qt::Key_At, VK_OEM_3},        {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},   {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_NumberSign, VK_OEM_7},
    {Qt::Key_AsciiTilde, VK_OEM_7},  {Qt::Key_QuoteLeft, VK_OEM_8}, {Qt::Key_notsign, VK_OEM_8},
    // Shifted digits of a UK keyboard.
    {Qt::Key_Exclam, '1'},           {Qt::Key_QuoteDbl, '2'},       {Qt::Key_sterling, '3'},
    {Qt::Key_Dollar, '4'},           {Qt::Key_Percent, '5'},        {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},        {Qt::Key_Asterisk, '8'},       {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// Keypad keys (with the keypad flag).
const KeyPair keypad_keys[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},     {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
    {Qt::Key_Enter, VK_RETURN},      {Qt::Key_Home, VK_HOME},     {Qt::Key_End, VK_END},
    {Qt::Key_Left, VK_LEFT},         {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Up, VK_UP},
    {Qt::Key_Down, VK_DOWN},         {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_Insert, VK_INSERT},     {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Clear, VK_CLEAR},
};

// One row mapping a virtual key to an X keysym, for keys that the arithmetic ranges in
// os_keysym_from_virtual_key do not cover.
struct KeysymPair {
    int virtual_key;
    uint32_t keysym;
};

// Punctuation maps to the unshifted keysym of the UK key, for example VK_OEM_7 to numbersign and
// VK_OEM_3 to apostrophe. VK_PRINT and VK_SNAPSHOT both give XK_Print. Modifiers such as VK_SHIFT,
// VK_CONTROL, VK_MENU and VK_LWIN have no row, so they give 0.
const KeysymPair keysyms[] = {
    {VK_ESCAPE, XK_Escape},      {VK_TAB, XK_Tab},           {VK_BACK, XK_BackSpace},
    {VK_RETURN, XK_Return},      {VK_INSERT, XK_Insert},     {VK_DELETE, XK_Delete},
    {VK_PAUSE, XK_Pause},        {VK_PRINT, XK_Print},       {VK_SNAPSHOT, XK_Print},
    {VK_HOME, XK_Home},          {VK_END, XK_End},           {VK_LEFT, XK_Left},
    {VK_UP, XK_Up},              {VK_RIGHT, XK_Right},       {VK_DOWN, XK_Down},
    {VK_PRIOR, XK_Prior},        {VK_NEXT, XK_Next},         {VK_SPACE, XK_space},
    {VK_NUMLOCK, XK_Num_Lock},   {VK_SCROLL, XK_Scroll_Lock}, {VK_HELP, XK_Help},
    {VK_MULTIPLY, XK_KP_Multiply}, {VK_ADD, XK_KP_Add},      {VK_SUBTRACT, XK_KP_Subtract},
    {VK_DECIMAL, XK_KP_Decimal}, {VK_DIVIDE, XK_KP_Divide},  {VK_SEPARATOR, XK_KP_Separator},
    {VK_OEM_1, XK_semicolon},    {VK_OEM_PLUS, XK_equal},    {VK_OEM_COMMA, XK_comma},
    {VK_OEM_MINUS, XK_minus},    {VK_OEM_PERIOD, XK_period}, {VK_OEM_2, XK_slash},
    {VK_OEM_3, XK_apostrophe},   {VK_OEM_4, XK_bracketleft}, {VK_OEM_5, XK_backslash},
    {VK_OEM_6, XK_bracketright}, {VK_OEM_7, XK_numbersign},  {VK_OEM_8, XK_grave},
};

}  // namespace

// The keypad flag is tested first, so a keypad key gets its keypad code rather than the
// main-keyboard one. For example, keypad Key_Asterisk gives VK_MULTIPLY instead of '8'. A flagged
// key missing from keypad_keys falls through to the ordinary mapping.
int os_virtual_key_from_qt(int qt_key, bool keypad, uint32_t character)
{
    if (keypad) {
        // Example: keypad Qt::Key_7 gives VK_NUMPAD0 + 7.
        if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return VK_NUMPAD0 + (qt_key - Qt::Key_0);
        for (const KeyPair& pair : keypad_keys)
            if (pair.qt_key == qt_key) return pair.virtual_key;
    }
    // Qt's digit and letter keys are consecutive, and so are the codes '0'..'9' and 'A'..'Z', so
    // an offset is enough. Example: Key_C gives 'A' + 2 = 'C'.
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return '0' + (qt_key - Qt::Key_0);
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return 'A' + (qt_key - Qt::Key_A);
    // F1..F24 are consecutive on both sides as well, so Key_F3 gives VK_F1 + 2.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return VK_F1 + (qt_key - Qt::Key_F1);
    // Searched only after the ranges. Of rows that share a Qt key, the first listed wins.
    for (const KeyPair& pair : named_keys)
        if (pair.qt_key == qt_key) return pair.virtual_key;
    // Letters typed with Ctrl arrive as control characters on some systems.
    if (character >= 1 && character <= 26) return 'A' + static_cast<int>(character) - 1;
    // Reached only when the key is unknown and CHARACTER is 0 or above 26. For a known case,
    // Ctrl+C arriving with character 3 and no known key is caught just above and gives 'A' + 3 - 1
    // = 'C'.
    return 0;
}

uint32_t os_keysym_from_virtual_key(int virtual_key)
{
    // Virtual letter codes are upper case, but the letter comes out as its lower-case keysym, the
    // unshifted one. Example: 'C' gives XK_a + 2, that is XK_c.
    if (virtual_key >= '0' && virtual_key <= '9') return XK_0 + static_cast<uint32_t>(virtual_key - '0');
    if (virtual_key >= 'A' && virtual_key <= 'Z') return XK_a + static_cast<uint32_t>(virtual_key - 'A');
    if (virtual_key >= VK_F1 && virtual_key <= VK_F24) return XK_F1 + static_cast<uint32_t>(virtual_key - VK_F1);
    // The ten keypad digits map one to one onto XK_KP_0..XK_KP_9.
    if (virtual_key >= VK_NUMPAD0 && virtual_key <= VK_NUMPAD0 + 9)
        return XK_KP_0 + static_cast<uint32_t>(virtual_key - VK_NUMPAD0);
    for (const KeysymPair& pair : keysyms)
        if (pair.virtual_key == virtual_key) return pair.keysym;
    return 0;
}

// Digits are tested before the table, so '1' gives Key_1 and never the shifted Key_Exclam row.
// Keypad-only codes such as VK_MULTIPLY or VK_NUMPAD0 have no row in named_keys and give 0.
int os_qt_key_from_virtual_key(int virtual_key)
{
    if (virtual_key >= '0' && virtual_key <= '9') return Qt::Key_0 + (virtual_key - '0');
    if (virtual_key >= 'A' && virtual_key <= 'Z') return Qt::Key_A + (virtual_key - 'A');
    if (virtual_key >= VK_F1 && virtual_key <= VK_F24) return Qt::Key_F1 + (virtual_key - VK_F1);
    for (const KeyPair& pair : named_keys)
        if (pair.virtual_key == virtual_key) return pair.qt_key;
    return 0;
}
