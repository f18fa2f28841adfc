// Key indexes: a compact number for a key and its modifiers, with a printable name, used for
// system-wide hotkeys.
//
// Bits 0-7 are the row of the key table, bits 8-10 the modifier combination (0 none, 1 Shift,
// 2 Ctrl, 3 Alt, 4 Ctrl+Shift, 5 Shift+Alt, 6 Ctrl+Alt, 7 Ctrl+Shift+Alt), bit 11 a Windows key.
#pragma once
#include <cstdint>

constexpr int32_t TK_KEY_INDEX_WIN = 2048;

// The key index of a key code (virtual key + TK_KEY_VIRTUAL + modifier bits), or -1 when the key
// is not in the table.
int32_t tk_key_index(int32_t key_code);
// The key code of a key index.
int32_t tk_key_code(int32_t key_index);
// The name ("Ctrl+F7", "Shift+Keypad 7"), "" for 0 or less; in a buffer overwritten by each call.
const char* tk_key_name(int32_t key_index);
// The number of rows of the key table.
int tk_key_table_rows();
