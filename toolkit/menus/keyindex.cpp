// The key table (a RISC OS keyboard laid over a UK PC keyboard) and key index conversions.
#include "toolkit/menus/keyindex.h"

#include <cstdio>
#include <cstring>

#include "toolkit/events/keys.h"

namespace {

struct KeyRow {
    int32_t virtual_key;
    const char* name;
};

// A key's row is its position in this table, and key indexes store that row, so inserting or
// reordering rows changes the meaning of every stored index.
const KeyRow rows[] = {
    {0x1B, "Escape"}, {0x70, "F1"},     {0x71, "F2"},      {0x72, "F3"},     {0x73, "F4"},     {0x74, "F5"},
    {0x75, "F6"},     {0x76, "F7"},     {0x77, "F8"},      {0x78, "F9"},     {0x79, "F10"},    {0x7A, "F11"},
    {0x7B, "F12"},    {0x2A, "Print"},  {0x91, "SLock"},   {0x13, "Break"},  {0xDF, "`"},      {0x31, "1"},
    {0x32, "2"},      {0x33, "3"},      {0x34, "4"},       {0x35, "5"},      {0x36, "6"},      {0x37, "7"},
    {0x38, "8"},      {0x39, "9"},      {0x30, "0"},       {0xBD, "-"},      {0xBB, "="},      {0xDE, "#"},
    {0x08, "BS"},     {0x2D, "Insert"}, {0x24, "Home"},    {0x21, "PageUp"}, {0x90, "NLock"},  {0x6F, "K/"},
    {0x6A, "K*"},     {0x6C, "K#"},     {0x09, "Tab"},     {0x51, "Q"},      {0x57, "W"},      {0x45, "E"},
    {0x52, "R"},      {0x54, "T"},      {0x59, "Y"},       {0x55, "U"},      {0x49, "I"},      {0x4F, "O"},
    {0x50, "P"},      {0xDB, "["},      {0xDD, "]"},       {0xDC, "\\"},     {0x2E, "Delete"}, {0x23, "Copy"},
    {0x22, "PageDown"}, {0x67, "K7"},   {0x68, "K8"},      {0x69, "K9"},     {0x6D, "K-"},     {0x41, "A"},
    {0x53, "S"},      {0x44, "D"},      {0x46, "F"},       {0x47, "G"},      {0x48, "H"},      {0x4A, "J"},
    {0x4B, "K"},      {0x4C, "L"},      {0xBA, ";"},       {0xC0, "'"},      {0x0D, "Return"}, {0x64, "K4"},
    {0x65, "K5"},     {0x66, "K6"},     {0x6B, "K+"},      {0x5A, "Z"},      {0x58, "X"},      {0x43, "C"},
    {0x56, "V"},      {0x42, "B"},      {0x4E, "N"},       {0x4D, "M"},      {0xBC, ","},      {0xBE, "."},
    {0xBF, "/"},      {0x26, "CUp"},    {0x61, "K1"},      {0x62, "K2"},     {0x63, "K3"},     {0x20, "Space"},
    {0x25, "CLeft"},  {0x27, "CRight"}, {0x28, "CDown"},   {0x60, "K0"},     {0x6E, "K."},     {0x0D, "Enter"},
    {0x2F, "Help"},   {0x7C, "F13"},    {0x7D, "F14"},     {0x7E, "F15"},    {0x7F, "F16"},    {0x80, "F17"},
    {0x81, "F18"},    {0x82, "F19"},    {0x83, "F20"},     {0x84, "F21"},    {0x85, "F22"},    {0x86, "F23"},
    {0x87, "F24"},
};
// Rows go into the 8 low bits of an index, so the table may hold at most 256 rows.
constexpr int row_count = sizeof rows / sizeof rows[0];
static_assert(row_count == 109);

// Modifier bits of each combination.
constexpr int32_t combination_bits[8] = {
    0,
    TK_KEY_SHIFT,
    TK_KEY_CTRL,
    TK_KEY_ALT,
    TK_KEY_CTRL | TK_KEY_SHIFT,
    TK_KEY_SHIFT | TK_KEY_ALT,
    TK_KEY_CTRL | TK_KEY_ALT,
    TK_KEY_CTRL | TK_KEY_SHIFT | TK_KEY_ALT,
};

// Indexed by bits 8-11, the combination plus the Windows bit worth 8: Ctrl (2) with the Windows
// key gives 10, "Win+Ctrl".
const char* const prefixes[16] = {
    "",    "Shift",     "Ctrl",      "Alt",      "Ctrl+Shift",     "Alt+Shift",     "Alt+Ctrl",
    "Alt+Ctrl+Shift",   "Win",       "Win+Shift", "Win+Ctrl",      "Win+Alt",       "Win+Ctrl+Shift",
    "Win+Alt+Shift",    "Win+Alt+Ctrl", "Win+Alt+Ctrl+Shift",
};

// The inverse of combination_bits: the set of Shift, Ctrl and Alt bits that are present picks its
// combination number; other bits are ignored.
int32_t combination_of(int32_t code)
{
    bool shift = code & TK_KEY_SHIFT;
    bool ctrl = code & TK_KEY_CTRL;
    bool alt = code & TK_KEY_ALT;
    if (shift && ctrl && alt) return 7;
    if (shift && alt) return 5;
    if (shift && ctrl) return 4;
    if (ctrl && alt) return 6;
    if (alt) return 3;
    if (ctrl) return 2;
    if (shift) return 1;
    return 0;
}

}  // namespace

int tk_key_table_rows() { return row_count; }

// Only the low byte and the modifier bits are read. The first row with that virtual key wins, so
// 0x0D always gives Return and never Enter. Ctrl+F7: F7 is row 7 and Ctrl is combination 2, giving
// 7 + (2 << 8) = 519.
int32_t tk_key_index(int32_t key_code)
{
    int32_t key = key_code & 0xFF;
    for (int32_t row = 0; row < row_count; ++row) {
        if (rows[row].virtual_key != key) continue;
        int32_t index = row + (combination_of(key_code) << 8);
        if (key_code & TK_KEY_WIN) index += TK_KEY_INDEX_WIN;
        return index;
    }
    return -1;
}

int32_t tk_key_code(int32_t key_index)
{
    int32_t row = key_index & 0xFF;
    // A row past the table falls back to row 0, Escape.
    if (row >= row_count) row = 0;
    // Only bits 8-10 choose the modifiers; bit 11 adds the Windows key below.
    int32_t code = rows[row].virtual_key + TK_KEY_VIRTUAL + combination_bits[(key_index >> 8) & 7];
    if (key_index & TK_KEY_INDEX_WIN) code += TK_KEY_WIN;
    return code;
}

const char* tk_key_name(int32_t key_index)
{
    // A single static buffer: each call overwrites the previous name, so a caller that keeps a
    // name must copy it.
    static char name[64];
    name[0] = '\0';
    // Index 0 is Escape with no modifiers, so under this rule it has an empty name.
    if (key_index <= 0) return name;
    int32_t row = key_index & 0xFF;
    if (row >= row_count) return name;
    const char* prefix = prefixes[(key_index >> 8) & 15];
    const char* key = rows[row].name;
    // Keypad names are "K" followed by at least one character; the lone letter "K" is not one. So
    // 519 prints "Ctrl+F7", and K7 with Shift prints "Shift+Keypad 7".
    bool keypad = key[0] == 'K' && std::strlen(key) >= 2;
    // The longest result, "Win+Alt+Ctrl+Shift+Keypad " plus the longest key name, fits well inside
    // 64 bytes.
    std::snprintf(name, sizeof name, "%s%s%s%s", prefix, prefix[0] ? "+" : "", keypad ? "Keypad " : "",
                  keypad ? key + 1 : key);
    return name;
}
